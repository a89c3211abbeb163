// keymap-check: what each entry of keyboard.ini means to keymap-demo, and why a shortcut
// does not work.

#include "actions/KeyboardActions.h"
#include "check/Console.h"
#include "check/KeymapCheck.h"
#include "check/LayoutReport.h"
#include "check/StandardInput.h"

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

struct TOutcome {
    std::string Out;
    int Status = 0;
    std::optional<std::string> UsageError;
};

struct TArguments {
    bool AsJson = false;
    bool Texts = false;
    bool Keys = false;
    std::optional<std::string> Layout;
    std::string LayoutWarning;
    std::vector<std::string> Operands;
};

// The options and operands; an outcome instead when they already decide it (help, bad usage).
std::optional<TOutcome> ReadArguments(int argc, char** argv, TArguments& Arguments) {
    bool Options = true;
    for (int I = 1; I < argc; ++I) {
        const std::string_view Argument = argv[I];
        if (!Options || Argument == "-" || !Argument.starts_with("-")) {
            Arguments.Operands.emplace_back(Argument);
        } else if (Argument == "--layout") {
            if (I + 1 == argc) {
                return TOutcome{{}, 2, "--layout needs LAYOUT[,VARIANT]"};
            }
            Arguments.Layout = argv[++I];
        } else if (Argument == "--keys") {
            Arguments.Keys = true;
        } else if (Argument == "--") {
            Options = false;
        } else if (Argument == "--help" || Argument == "-h") {
            return TOutcome{std::string(Usage), 0, {}};
        } else if (Argument == "--version") {
            return TOutcome{"keymap-check " KEYMAP_VERSION "\n", 0, {}};
        } else if (Argument == "--json") {
            Arguments.AsJson = true;
        } else if (Argument == "--text") {
            if (!Arguments.Operands.empty()) {
                // Otherwise the FILE before it would quietly be read as a TEXT.
                return TOutcome{{}, 2, "--text comes before the TEXTs, and takes no FILE"};
            }
            Arguments.Texts = true;
        } else {
            return TOutcome{{}, 2, "unknown option " + keymap::check::Visible(Argument)};
        }
    }
    return std::nullopt;
}

// Puts the layout that names the keys in use: the one asked for, else the default.
std::optional<TOutcome> ChooseLayout(TArguments& Arguments) {
    using namespace keymap::check;
    if (!Arguments.Layout) {
        UseDefaultLayout();
    } else if (auto Error = UseLayoutArgument(*Arguments.Layout, Arguments.LayoutWarning)) {
        return TOutcome{{}, 2, std::move(*Error)};
    }
    return std::nullopt;
}

TOutcome RunKeys(const TArguments& Arguments) {
    if (Arguments.Texts || !Arguments.Operands.empty()) {
        return {{}, 2, "--keys takes no FILE and no TEXT"};
    }
    return {keymap::check::FormatKeys(Arguments.AsJson), 0, {}};
}

TOutcome RunTexts(const TArguments& Arguments) {
    using namespace keymap::check;
    if (Arguments.Operands.empty()) {
        return {{}, 2, "--text needs at least one TEXT"};
    }
    std::vector<TTextRow> Rows;
    bool AllWork = true;
    for (const std::string& Text : Arguments.Operands) {
        Rows.push_back(CheckText(Text));
        AllWork = AllWork && Rows.back().Reason.empty();
    }
    return {WithLayout(Arguments.AsJson ? FormatJson(Rows) : FormatText(Rows), Arguments.AsJson,
                       Arguments.LayoutWarning),
            AllWork ? 0 : 1,
            {}};
}

TOutcome RunFile(const TArguments& Arguments) {
    using namespace keymap::check;
    if (Arguments.Operands.size() > 1) {
        return {{}, 2, "one FILE at most"};
    }
    const auto File = Arguments.Operands.empty()
                          ? keymap::BesideExecutable(keymap::KeyboardMapFileName)
                          : Arguments.Operands.front();
    if (!File) {
        return {{}, 2, "the folder of this program cannot be found: name the FILE"};
    }
    const TReport Report = *File == "-" ? CheckStandardInput() : CheckFile(*File);
    return {WithLayout(Arguments.AsJson ? FormatJson(Report) : FormatText(Report), Arguments.AsJson,
                       Arguments.LayoutWarning),
            Report.ExitStatus(),
            {}};
}

TOutcome Run(int argc, char** argv) {
    TArguments Arguments;
    if (std::optional<TOutcome> Decided = ReadArguments(argc, argv, Arguments)) {
        return std::move(*Decided);
    }
    if (std::optional<TOutcome> Decided = ChooseLayout(Arguments)) {
        return std::move(*Decided);
    }
    if (Arguments.Keys) {
        return RunKeys(Arguments);
    }
    return Arguments.Texts ? RunTexts(Arguments) : RunFile(Arguments);
}

// Writes Out to standard output and makes sure it arrived: a report that was lost is no
// success.
bool Write(std::string_view Out) {
    errno = 0;
    const bool Written = std::fwrite(Out.data(), 1, Out.size(), stdout) == Out.size();
    return std::fflush(stdout) == 0 && Written && !std::ferror(stdout);
}

int Main(int argc, char** argv) {
    try {
        const TOutcome Outcome = Run(argc, argv);
        if (Outcome.UsageError) {
            Complain(*Outcome.UsageError);
            std::fprintf(stderr, "%.*s", static_cast<int>(Usage.size()), Usage.data());
            return 2;
        }
        if (!Write(Outcome.Out)) {
            Complain(std::string("cannot write the output: ") +
                     (errno != 0 ? std::strerror(errno) : "write error"));
            return 2;
        }
        return Outcome.Status;
    } catch (const std::bad_alloc&) {
        Complain("out of memory");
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
