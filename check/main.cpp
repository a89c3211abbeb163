// keymap-check: what each entry of keyboard.ini means to keymap-demo, and why a shortcut
// does not work.

#include "actions/KeyboardActions.h"
#include "check/KeymapCheck.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view Usage =
    "usage: keymap-check [--json] [FILE]\n"
    "       keymap-check [--json] --text TEXT...\n"
    "\n"
    "Reads the [KeyboardMap] section of FILE (default: the keyboard.ini beside this program,\n"
    "where keymap-demo looks) and shows what each entry means and what will not work.\n"
    "With --text, shows what each TEXT would mean as an entry's value.\n"
    "Exit status: 0 all well, 1 warnings, 2 the file cannot be read or bad usage.\n";

int Fail(std::string_view Message) {
    std::fprintf(stderr, "keymap-check: %.*s\n%.*s", static_cast<int>(Message.size()),
                 Message.data(), static_cast<int>(Usage.size()), Usage.data());
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    bool AsJson = false;
    bool Texts = false;
    std::vector<std::string> Arguments;
    for (int I = 1; I < argc; ++I) {
        const std::string_view Argument = argv[I];
        if (!Texts && (Argument == "--help" || Argument == "-h")) {
            std::fwrite(Usage.data(), 1, Usage.size(), stdout);
            return 0;
        }
        if (!Texts && Argument == "--json") {
            AsJson = true;
        } else if (!Texts && Argument == "--text") {
            Texts = true;
        } else if (!Texts && Argument.starts_with("--")) {
            return Fail("unknown option " + std::string(Argument));
        } else {
            Arguments.emplace_back(Argument);
        }
    }
    using namespace keymap::check;
    if (Texts) {
        if (Arguments.empty()) {
            return Fail("--text needs at least one TEXT");
        }
        std::vector<TTextRow> Rows;
        bool AllName = true;
        for (const std::string& Text : Arguments) {
            Rows.push_back(CheckText(Text));
            AllName = AllName && Rows.back().ShortCut != 0;
        }
        const std::string Out = AsJson ? FormatJson(Rows) : FormatText(Rows);
        std::fwrite(Out.data(), 1, Out.size(), stdout);
        return AllName ? 0 : 1;
    }
    if (Arguments.size() > 1) {
        return Fail("one FILE at most");
    }
    const auto File = Arguments.empty() ? keymap::BesideExecutable(keymap::KeyboardMapFileName)
                                        : Arguments.front();
    if (!File) {
        return Fail("the folder of this program cannot be found: name the FILE");
    }
    const TReport Report = CheckFile(*File);
    const std::string Out = AsJson ? FormatJson(Report) : FormatText(Report);
    std::fwrite(Out.data(), 1, Out.size(), stdout);
    return Report.ExitStatus();
}
