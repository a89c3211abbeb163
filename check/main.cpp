// keymap-check: what each entry of keyboard.ini means to keymap-demo, and why a shortcut
// does not work.

#include "actions/KeyboardActions.h"
#include "check/Console.h"
#include "check/KeymapCheck.h"
#include "check/LayoutReport.h"
#include "check/System.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr std::string_view Usage =
    "usage: keymap-check [--json] [--layout LAYOUT[,VARIANT]] [--] [FILE]\n"
    "       keymap-check [--json] [--layout LAYOUT[,VARIANT]] --text [--] TEXT...\n"
    "       keymap-check [--json] [--layout LAYOUT[,VARIANT]] --keys\n"
    "       keymap-check -h | --help | --version\n"
    "\n"
    "Reads the [KeyboardMap] section of FILE (default: the keyboard.ini beside this program,\n"
    "where keymap-demo looks; - reads standard input) and shows what each entry means and\n"
    "what will not work. With --text, shows what each TEXT would mean as an entry's value.\n"
    "With --keys, lists every key name that may be written. Keys are named by the keyboard\n"
    "layout LAYOUT (XKB names: de, fr, us,dvorak); by default the desktop's, else the\n"
    "system's keyboard setting, else us.\n"
    "Exit status: 0 all well, 1 warnings (with --text: a TEXT that names no key or never\n"
    "fires), 2 the file cannot be read, bad usage, or the output cannot be written.\n";

// One line on standard error; whatever came from the arguments is shown escaped.
void Complain(std::string_view Message) {
    std::fprintf(stderr, "keymap-check: %.*s\n", static_cast<int>(Message.size()), Message.data());
}

// Standard output, checked at every write: a report that was lost is no success.
class TStandardOutput final : public keymap::check::TOutput {
public:
    void Write(std::string_view Text) override {
        errno = 0;
        if (std::fwrite(Text.data(), 1, Text.size(), stdout) != Text.size() ||
            std::ferror(stdout)) {
            Fail();
        }
    }
    void Finish() {
        errno = 0;
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
            Fail();
        }
    }

private:
    [[noreturn]] static void Fail() {
        throw keymap::check::TOutputError(std::string("cannot write the output: ") +
                                          (errno != 0 ? std::strerror(errno) : "write error"));
    }
};

// Writes a report made whole, and says how it went.
int WriteAll(std::string_view Out, int Status) {
    TStandardOutput Output;
    Output.Write(Out);
    Output.Finish();
    return Status;
}

struct TUsageError {
    std::string Message;
};

struct TArguments {
    bool AsJson = false;
    bool Texts = false;
    bool Keys = false;
    std::optional<std::string> Layout;
    std::string LayoutWarning;
    std::vector<std::string> Operands;
};

// The options and operands; an exit status instead when they already decide it (help,
// version). Bad usage throws.
std::optional<int> ReadArguments(const std::vector<std::string>& Words, TArguments& Arguments) {
    bool Options = true;
    for (std::size_t I = 1; I < Words.size(); ++I) {
        const std::string_view Argument = Words[I];
        if (!Options || Argument == "-" || !Argument.starts_with("-")) {
            Arguments.Operands.emplace_back(Argument);
        } else if (Argument == "--layout") {
            if (I + 1 == Words.size()) {
                throw TUsageError{"--layout needs LAYOUT[,VARIANT]"};
            }
            Arguments.Layout = Words[++I];
        } else if (Argument == "--keys") {
            Arguments.Keys = true;
        } else if (Argument == "--") {
            Options = false;
        } else if (Argument == "--help" || Argument == "-h") {
            return WriteAll(Usage, 0);
        } else if (Argument == "--version") {
            return WriteAll("keymap-check " KEYMAP_VERSION "\n", 0);
        } else if (Argument == "--json") {
            Arguments.AsJson = true;
        } else if (Argument == "--text") {
            if (!Arguments.Operands.empty()) {
                // Otherwise the FILE before it would quietly be read as a TEXT.
                throw TUsageError{"--text comes before the TEXTs, and takes no FILE"};
            }
            Arguments.Texts = true;
        } else {
            throw TUsageError{"unknown option " + keymap::check::Visible(Argument)};
        }
    }
    return std::nullopt;
}

// Puts the layout that names the keys in use: the one asked for, else the default.
void ChooseLayout(TArguments& Arguments) {
    using namespace keymap::check;
    if (!Arguments.Layout) {
        UseDefaultLayout();
    } else if (auto Error = UseLayoutArgument(*Arguments.Layout, Arguments.LayoutWarning)) {
        throw TUsageError{std::move(*Error)};
    }
}

int RunKeys(const TArguments& Arguments) {
    if (Arguments.Texts || !Arguments.Operands.empty()) {
        throw TUsageError{"--keys takes no FILE and no TEXT"};
    }
    return WriteAll(keymap::check::FormatKeys(Arguments.AsJson), 0);
}

int RunTexts(const TArguments& Arguments) {
    using namespace keymap::check;
    if (Arguments.Operands.empty()) {
        throw TUsageError{"--text needs at least one TEXT"};
    }
    std::vector<TTextRow> Rows;
    bool AllWork = true;
    for (const std::string& Text : Arguments.Operands) {
        Rows.push_back(CheckText(Text));
        AllWork = AllWork && Rows.back().Reason.empty();
    }
    return WriteAll(WithLayout(Arguments.AsJson ? FormatJson(Rows) : FormatText(Rows),
                               Arguments.AsJson, Arguments.LayoutWarning),
                    AllWork ? 0 : 1);
}

// What the report calls the file being read, for a message when memory runs out.
std::string Reading;

// The report is written as the file is read, so that no file, however long, makes the
// checker hold more than the program does.
int RunFile(const TArguments& Arguments) {
    using namespace keymap::check;
    if (Arguments.Operands.size() > 1) {
        throw TUsageError{"one FILE at most"};
    }
    const auto File = Arguments.Operands.empty()
                          ? keymap::BesideExecutable(keymap::KeyboardMapFileName)
                          : Arguments.Operands.front();
    if (!File) {
        throw TUsageError{"the folder of this program cannot be found: name the FILE"};
    }
    const bool StandardInput = *File == "-";
    Reading = StandardInput ? "standard input" : Visible(*File);
    // The JSON names the file as it was given; the text says where it came from.
    TStandardOutput Out;
    const std::string Head = LayoutHead(Arguments.AsJson, Arguments.LayoutWarning);
    const std::unique_ptr<TReportSink> Report =
        Arguments.AsJson ? JsonReport(Out, *File, Head)
                         : TextReport(Out, StandardInput ? "standard input" : *File, Head);
    const TSummary Summary = StandardInput ? CheckStream(system::BinaryStandardInput(), *Report)
                                           : CheckFile(*File, *Report);
    Out.Finish();
    return Summary.ExitStatus();
}

int Run(int argc, char** argv) {
    TArguments Arguments;
    if (const std::optional<int> Decided =
            ReadArguments(keymap::check::system::Arguments(argc, argv), Arguments)) {
        return *Decided;
    }
    ChooseLayout(Arguments);
    if (Arguments.Keys) {
        return RunKeys(Arguments);
    }
    return Arguments.Texts ? RunTexts(Arguments) : RunFile(Arguments);
}

int Main(int argc, char** argv) {
    try {
        return Run(argc, argv);
    } catch (const TUsageError& Error) {
        Complain(Error.Message);
        std::fprintf(stderr, "%.*s", static_cast<int>(Usage.size()), Usage.data());
    } catch (const keymap::check::TOutputError& Error) {
        Complain(keymap::check::Visible(Error.what()));
    } catch (const std::bad_alloc&) {
        Complain(Reading.empty() ? std::string("out of memory")
                                 : Reading + " could not be read: the memory ran out");
    } catch (const std::exception& Error) {
        Complain(keymap::check::Visible(Error.what()));
    }
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    const int Status = Main(argc, argv);
    keymap::check::WaitForEnterOnOwnConsole();
    return Status;
}
