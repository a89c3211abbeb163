// keymap-check's whole path over arbitrary bytes, as a file and as --text arguments: the text
// report may go to a terminal (no control byte but newline and tab, strict UTF-8), the JSON
// report is strict UTF-8 and parses, and neither outgrows the input by more than a fixed
// factor and a constant.

#include "PrivateFile.h"

#include "check/KeymapCheck.h"
#include "check/tests/OutputChecks.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Each entry line of a few bytes gives a table row and a warning of about a hundred bytes.
constexpr std::size_t BytesPerInputByte = 160;
constexpr std::size_t FixedBytes = 4096;

void Require(bool Condition, const char* What, const std::string& Detail) {
    if (!Condition) {
        std::fprintf(stderr, "%s: %s\n", What, Detail.c_str());
        std::abort();
    }
}

void RequireSafe(const std::string& Text, const std::string& Json, std::size_t Size) {
    Require(keymap::testing::TerminalTextError(Text).empty(), "text output unsafe",
            keymap::testing::TerminalTextError(Text));
    const std::string JsonError = keymap::testing::StrictJsonError(Json);
    Require(JsonError.empty(), "JSON output invalid", JsonError);
    const std::size_t Bound = BytesPerInputByte * Size + FixedBytes;
    Require(Text.size() <= Bound, "text output too long", std::to_string(Text.size()));
    Require(Json.size() <= Bound, "JSON output too long", std::to_string(Json.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    using namespace keymap::check;
    std::string Text;
    std::string Json;
    {
        // Removed before anything can abort, so that a fault leaves no file behind.
        const keymap::fuzz::TPrivateFile File(Data, Size);
        const TReport Report = CheckFile(File.Path());
        Text = FormatText(Report);
        Json = FormatJson(Report);
    }
    RequireSafe(Text, Json, Size);
    // The same bytes as arguments, one per line; an argument holds no NUL.
    const std::string_view Bytes(reinterpret_cast<const char*>(Data), Size);
    std::vector<TTextRow> Rows;
    for (std::size_t Begin = 0; Begin <= Bytes.size();) {
        std::size_t End = Bytes.find_first_of(std::string_view("\n\0", 2), Begin);
        End = End == std::string_view::npos ? Bytes.size() : End;
        Rows.push_back(CheckText(Bytes.substr(Begin, End - Begin)));
        Begin = End + 1;
    }
    RequireSafe(FormatText(Rows), FormatJson(Rows), Size);
    return 0;
}
