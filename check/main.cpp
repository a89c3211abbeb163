// keymap-check: what each entry of keyboard.ini means to keymap-demo, and why a shortcut
// does not work.

#include "actions/KeyboardActions.h"
#include "check/KeymapCheck.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view Usage =
    "usage: keymap-check [--json] [--] [FILE]\n"
    "       keymap-check [--json] --text [--] TEXT...\n"
    "\n"
    "Reads the [KeyboardMap] section of FILE (default: the keyboard.ini beside this program,\n"
    "where keymap-demo looks) and shows what each entry means and what will not work.\n"
    "With --text, shows what each TEXT would mean as an entry's value.\n"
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

TOutcome Run(int argc, char** argv) {
    using namespace keymap::check;
    bool AsJson = false;
    bool Texts = false;
    bool Options = true;
    std::vector<std::string> Operands;
    for (int I = 1; I < argc; ++I) {
        const std::string_view Argument = argv[I];
        if (!Options || Argument == "-" || !Argument.starts_with("-")) {
            Operands.emplace_back(Argument);
        } else if (Argument == "--") {
            Options = false;
        } else if (Argument == "--help" || Argument == "-h") {
            return {std::string(Usage), 0, {}};
        } else if (Argument == "--json") {
            AsJson = true;
        } else if (Argument == "--text") {
            if (!Operands.empty()) {
                // Otherwise the FILE before it would quietly be read as a TEXT.
                return {{}, 2, "--text comes before the TEXTs, and takes no FILE"};
            }
            Texts = true;
        } else {
            return {{}, 2, "unknown option " + Visible(Argument)};
        }
    }
    if (Texts) {
        if (Operands.empty()) {
            return {{}, 2, "--text needs at least one TEXT"};
        }
        std::vector<TTextRow> Rows;
        bool AllWork = true;
        for (const std::string& Text : Operands) {
            Rows.push_back(CheckText(Text));
            AllWork = AllWork && Rows.back().Reason.empty();
        }
        return {AsJson ? FormatJson(Rows) : FormatText(Rows), AllWork ? 0 : 1, {}};
    }
    if (Operands.size() > 1) {
        return {{}, 2, "one FILE at most"};
    }
    const auto File =
        Operands.empty() ? keymap::BesideExecutable(keymap::KeyboardMapFileName) : Operands.front();
    if (!File) {
        return {{}, 2, "the folder of this program cannot be found: name the FILE"};
    }
    const TReport Report = CheckFile(*File);
    return {AsJson ? FormatJson(Report) : FormatText(Report), Report.ExitStatus(), {}};
}

// Writes Out to standard output and makes sure it arrived: a report that was lost is no
// success.
bool Write(std::string_view Out) {
    errno = 0;
    const bool Written = std::fwrite(Out.data(), 1, Out.size(), stdout) == Out.size();
    return std::fflush(stdout) == 0 && Written && !std::ferror(stdout);
}

} // namespace

int main(int argc, char** argv) {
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
