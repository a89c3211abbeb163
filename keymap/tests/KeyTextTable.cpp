// The text of every key code 0x08-0xFF against a reference table, one "0xNN<TAB>text" a line:
// the names the Windows build gives on a US layout. Each difference is listed; it fails the
// run unless the file of known differences (lines "0xNN<TAB>why") names its code. Without
// arguments, prints this build's table in the same form.
//   key-text-table [REFERENCE [KNOWN-DIFFERENCES]]

#include "keymap/ShortCut.h"

#include <cstdio>
#include <fstream>
#include <map>
#include <string>

namespace {

// "0xNN<TAB>rest" lines by code; other lines (comments, blanks) are skipped.
std::map<unsigned, std::string> ReadTable(const char* Path, bool& Read) {
    std::map<unsigned, std::string> Table;
    std::ifstream File(Path);
    Read = static_cast<bool>(File);
    for (std::string Line; std::getline(File, Line);) {
        if (!Line.empty() && Line.back() == '\r') {
            Line.pop_back();
        }
        const std::size_t Tab = Line.find('\t');
        if (Line.starts_with("0x") && Tab == 4) {
            Table[std::stoul(Line.substr(2, 2), nullptr, 16)] = Line.substr(Tab + 1);
        }
    }
    return Table;
}

} // namespace

int main(int argc, char** argv) {
    std::map<unsigned, std::string> Ours;
    for (unsigned Code = 0x08; Code <= 0xFF; ++Code) {
        Ours[Code] = keymap::KeyText(static_cast<keymap::TShortCut>(Code));
    }
    if (argc < 2) {
        for (const auto& [Code, Text] : Ours) {
            std::printf("0x%02X\t%s\n", Code, Text.c_str());
        }
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    bool Read = false;
    const auto Reference = ReadTable(argv[1], Read);
    if (!Read || Reference.size() != Ours.size()) {
        std::printf("the reference %s does not hold one line for each code\n", argv[1]);
        return 1;
    }
    const auto Known = argc > 2 ? ReadTable(argv[2], Read) : std::map<unsigned, std::string>{};
    int Unexplained = 0;
    for (const auto& [Code, Text] : Ours) {
        const std::string& Expected = Reference.at(Code);
        if (Text == Expected) {
            continue;
        }
        const auto Why = Known.find(Code);
        std::printf("0x%02X: \"%s\" here, \"%s\" in the reference: %s\n", Code, Text.c_str(),
                    Expected.c_str(), Why != Known.end() ? Why->second.c_str() : "not explained");
        Unexplained += Why == Known.end() ? 1 : 0;
    }
    std::printf("%d differences not explained\n", Unexplained);
    return Unexplained == 0 ? 0 : 1;
}
