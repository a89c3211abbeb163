// The checker's output at the edges of its rules: where each UTF-8 range and each escaped
// range begins and ends, column widths with text that is not ASCII, and the order and form of
// warnings, in both the text and the JSON report.

#include "check/KeymapCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace keymap::check {
namespace {

// The JSON report's "input" field for Text, through to the field after it.
std::string JsonInput(std::string_view Text) {
    TTextRow Row;
    Row.Text = std::string(Text);
    const std::string Out = FormatJson(std::vector<TTextRow>{Row});
    const std::string Start = "[\n  {\"input\": ";
    const std::size_t End = Out.find(", \"shortcut\"");
    if (Out.compare(0, Start.size(), Start) != 0 || End == std::string::npos) {
        return "unexpected: " + Out;
    }
    return Out.substr(Start.size(), End - Start.size());
}

TEST(CheckFormat, ShowsEachCharacterByItsRangeInTextAndJson) {
    struct TCase {
        std::string_view Input;
        std::string_view Text; // as the text report shows it
        std::string_view Json; // the JSON field, and its bytes in hex when they are not UTF-8
    };
    using namespace std::string_view_literals;
    const TCase Cases[] = {
        // the first and last of each length of UTF-8, and what lies just outside
        {"\xc1\xbf", "\\xc1\\xbf", R"("\ufffd\ufffd", "inputHex": "c1bf")"},
        {"\xc2\xbf", "\xc2\xbf", "\"\xc2\xbf\""},
        {"\xdf\xbf", "\xdf\xbf", "\"\xdf\xbf\""},
        {"\xe0\x9f\xbf", "\\xe0\\x9f\\xbf", R"("\ufffd\ufffd\ufffd", "inputHex": "e09fbf")"},
        {"\xe0\xa0\x80", "\xe0\xa0\x80", "\"\xe0\xa0\x80\""},
        {"\xe1\x80\x80", "\xe1\x80\x80", "\"\xe1\x80\x80\""},
        {"\xed\x9f\xbf", "\xed\x9f\xbf", "\"\xed\x9f\xbf\""},
        {"\xed\xa0\x80", "\\xed\\xa0\\x80", R"("\ufffd\ufffd\ufffd", "inputHex": "eda080")"},
        {"\xef\xbf\xbf", "\xef\xbf\xbf", "\"\xef\xbf\xbf\""},
        {"\xf0\x8f\xbf\xbf", "\\xf0\\x8f\\xbf\\xbf",
         R"("\ufffd\ufffd\ufffd\ufffd", "inputHex": "f08fbfbf")"},
        {"\xf0\x90\x80\x80", "\xf0\x90\x80\x80", "\"\xf0\x90\x80\x80\""},
        {"\xf1\x80\x80\x80", "\xf1\x80\x80\x80", "\"\xf1\x80\x80\x80\""},
        {"\xf3\xbf\xbf\xbf", "\xf3\xbf\xbf\xbf", "\"\xf3\xbf\xbf\xbf\""},
        {"\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf", "\"\xf4\x8f\xbf\xbf\""},
        {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80",
         R"("\ufffd\ufffd\ufffd\ufffd", "inputHex": "f4908080")"},
        {"\xf5\x80\x80\x80", "\\xf5\\x80\\x80\\x80",
         R"("\ufffd\ufffd\ufffd\ufffd", "inputHex": "f5808080")"},
        // a character cut in half
        {"\xe2\x82", "\\xe2\\x82", R"("\ufffd\ufffd", "inputHex": "e282")"},
        // C0 controls, DEL and the C1 controls, and their neighbours
        {"\0"sv, "\\x00", R"("\u0000")"},
        {"\x1f", "\\x1f", R"("\u001f")"},
        {"a\tb", "a\\x09b", R"("a\u0009b")"},
        {" ~", " ~", R"(" ~")"},
        {"\x7f", "\\x7f", R"("\u007f")"},
        {"\xc2\x80", "\\u0080", R"("\u0080")"},
        {"\xc2\x9f", "\\u009f", R"("\u009f")"},
        {"\xc2\xa0", "\xc2\xa0", "\"\xc2\xa0\""},
        {"\x01\xff", "\\x01\\xff", R"("\u0001\ufffd", "inputHex": "01ff")"},
        // the bidirectional controls and the separators, and their neighbours
        {"\xd8\x9b", "\xd8\x9b", "\"\xd8\x9b\""},
        {"\xd8\x9c", "\\u061c", R"("\u061c")"},
        {"\xd8\x9d", "\xd8\x9d", "\"\xd8\x9d\""},
        {"\xe2\x80\x8d", "\xe2\x80\x8d", "\"\xe2\x80\x8d\""},
        {"\xe2\x80\x8e", "\\u200e", R"("\u200e")"},
        {"\xe2\x80\x8f", "\\u200f", R"("\u200f")"},
        {"\xe2\x80\x90", "\xe2\x80\x90", "\"\xe2\x80\x90\""},
        {"\xe2\x80\xa7", "\xe2\x80\xa7", "\"\xe2\x80\xa7\""},
        {"\xe2\x80\xa8", "\\u2028", R"("\u2028")"},
        {"\xe2\x80\xae", "\\u202e", R"("\u202e")"},
        {"\xe2\x80\xaf", "\xe2\x80\xaf", "\"\xe2\x80\xaf\""},
        {"\xe2\x81\xa5", "\xe2\x81\xa5", "\"\xe2\x81\xa5\""},
        {"\xe2\x81\xa6", "\\u2066", R"("\u2066")"},
        {"\xe2\x81\xa9", "\\u2069", R"("\u2069")"},
        {"\xe2\x81\xaa", "\xe2\x81\xaa", "\"\xe2\x81\xaa\""},
        // what JSON itself escapes
        {"\\\"", "\\\\\"", R"("\\\"")"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(Case.Input)));
        EXPECT_EQ(Visible(Case.Input), Case.Text);
        EXPECT_EQ(JsonInput(Case.Input), Case.Json);
    }
}

TEST(CheckFormat, LinesUpColumnsByCharactersNotBytes) {
    const std::vector<TTextRow> Rows = {
        {"\xc3\xa9\xc3\xa9", 0x4055, "Ctrl+U", ""},
        {"a", 0, "", "it names no key"},
        {"VK_F5", 0x74, "VK_F5", ""},
        {"vk_up", 0, "", "the marker VK_ must be written in capitals"},
    };
    EXPECT_EQ(FormatText(Rows), "text   shortcut  canonical\n"
                                "\xc3\xa9\xc3\xa9     0x4055    Ctrl+U\n"
                                "a      0x0000    -          it names no key\n"
                                "VK_F5  0x0074    VK_F5\n"
                                "vk_up  0x0000    -          the marker VK_ must be written in "
                                "capitals\n");
}

TEST(CheckFormat, ShowsTheActionsOnlyForASectionThatWasRead) {
    struct TCase {
        const char* Name;
        bool Readable;
        bool SectionFound;
        std::string_view Text;
    };
    const TCase Cases[] = {
        {"read, with the section", true, true,
         "map.ini, section [KeyboardMap]\n\nMoveUp  0x0055  U\nClose   0x201B  Shift+Esc\n"},
        {"read, without the section", true, false, "map.ini, section [KeyboardMap]\n"},
        {"not read", false, false, "map.ini, section [KeyboardMap]\n"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TReport Report;
        Report.File = "map.ini";
        Report.Readable = Case.Readable;
        Report.SectionFound = Case.SectionFound;
        Report.MoveUp = 0x55;
        Report.Close = 0x201B;
        EXPECT_EQ(FormatText(Report), Case.Text);
    }
}

TEST(CheckFormat, GivesEveryWarningInOrderWithItsLine) {
    TReport Report;
    Report.File = "map.ini";
    Report.Warnings = {{0, 0, "about the whole file"},
                       {1, 0, "on the first line"},
                       {12, 0, "on line \x1b[31m twelve"},
                       {14, 3, "at a place in line fourteen"}};
    const std::string Text = FormatText(Report);
    EXPECT_NE(Text.find("\nwarnings:\n"
                        "  about the whole file\n"
                        "  line 1: on the first line\n"
                        "  line 12: on line \\x1b[31m twelve\n"
                        "  line 14, column 3: at a place in line fourteen\n"),
              std::string::npos)
        << Text;
    const std::string Json = FormatJson(Report);
    EXPECT_NE(Json.find("\"warnings\": [\n"
                        "    {\"line\": null, \"column\": null, \"message\": \"about the whole "
                        "file\"},\n"
                        "    {\"line\": 1, \"column\": null, \"message\": \"on the first line\"},\n"
                        "    {\"line\": 12, \"column\": null, \"message\": \"on line \\u001b[31m "
                        "twelve\"},\n"
                        "    {\"line\": 14, \"column\": 3, \"message\": \"at a place in line "
                        "fourteen\"}\n"
                        "  ],"),
              std::string::npos)
        << Json;
}

// Keeps what a report writes, and the longest single write.
class TKeptOutput final : public TOutput {
public:
    void Write(std::string_view Text) override {
        FText.append(Text);
        FLongest = std::max(FLongest, Text.size());
    }
    std::string FText;
    std::size_t FLongest = 0;
};

// Where two long texts first differ, for a message shorter than they are.
std::string FirstDifference(const std::string& Got, const std::string& Expected) {
    const auto At = std::mismatch(Got.begin(), Got.end(), Expected.begin(), Expected.end());
    const auto Offset = static_cast<std::size_t>(At.first - Got.begin());
    return "at byte " + std::to_string(Offset) + " of " + std::to_string(Got.size()) + ": \"" +
           Visible(Got.substr(Offset, 40)) + "\" for \"" + Visible(Expected.substr(Offset, 40)) +
           "\"";
}

std::string Repeated(std::string_view Text, std::size_t Times) {
    std::string Out;
    for (std::size_t I = 0; I < Times; ++I) {
        Out += Text;
    }
    return Out;
}

// A field as long as a file may hold reaches the output whole, in writes of a bounded size;
// the hex of a field that is not UTF-8 too.
TEST(CheckFormat, LongFieldsAreWrittenWholeInBoundedWrites) {
    const std::string Key(1'000'000, 'k');
    const std::string Value = Repeated("a", 2999) + "\xff";
    TKeptOutput Out;
    const auto Sink = JsonReport(Out, "map.ini");
    Sink->Entry({2, Key, Value, 0, "", "", 0, true});
    Sink->Finish({});
    EXPECT_LE(Out.FLongest, 80u * 1024);
    EXPECT_NE(Out.FText.find("{\"line\": 2, \"key\": \"" + Key + "\", \"value\": \"" +
                             Repeated("a", 2999) + "\\ufffd\", \"valueHex\": \"" +
                             Repeated("61", 2999) + "ff\", \"shortcut\": 0, "),
              std::string::npos);
}

// A row's key and value are views of the line, which goes on past them (a value cut to the
// 2,047 bytes the program reads): what begins right after one, a character's first byte or
// a byte that goes on one, is no part of it, and the field is UTF-8 whole.
TEST(CheckFormat, AFieldIsOnlyTheBytesOfItsView) {
    const std::string Line = "MoveUp\xc3\xa9=" + Repeated("a", 2047) + "\x80";
    const std::string_view Whole = Line;
    TKeptOutput Out;
    const auto Sink = JsonReport(Out, "map.ini");
    Sink->Entry({2, Whole.substr(0, 6), Whole.substr(9, 2047), 0, "", "", 0, true});
    Sink->Finish({});
    EXPECT_NE(Out.FText.find("{\"line\": 2, \"key\": \"MoveUp\", \"value\": \"" +
                             Repeated("a", 2047) + "\", \"shortcut\": 0, "),
              std::string::npos)
        << Out.FText.substr(0, 200);
}

// Past a megabyte the warnings wait in a temporary file: they come out whole and in order.
TEST(CheckFormat, AMegabyteOfWarningsComesOutWholeAndInOrder) {
    const std::string Message(65'000, 'w');
    std::string Text = "map.ini, section [KeyboardMap]\n\nwarnings:\n";
    std::string Json =
        "{\n  \"file\": \"map.ini\",\n  \"section\": \"KeyboardMap\",\n  "
        "\"entries\": [],\n  \"readable\": false,\n  \"sectionFound\": false,\n  "
        "\"actions\": {\"MoveUp\": {\"shortcut\": 0, \"hex\": \"0x0000\", \"text\": "
        "\"\"}, \"Close\": {\"shortcut\": 0, \"hex\": \"0x0000\", \"text\": \"\"}},\n  "
        "\"warnings\": [";
    for (int Line = 1; Line <= 20; ++Line) {
        Text += "  line " + std::to_string(Line) + ": " + Message + "\n";
        Json += std::string(Line == 1 ? "\n" : ",\n") + "    {\"line\": " + std::to_string(Line) +
                ", \"column\": null, \"message\": \"" + Message + "\"}";
    }
    Json += "\n  ],\n  \"status\": 2\n}\n";
    for (const auto Make : {&TextReport, &JsonReport}) {
        TKeptOutput Out;
        const auto Sink = Make(Out, "map.ini", {});
        for (std::size_t Line = 1; Line <= 20; ++Line) {
            Sink->Warning({Line, 0, Message});
        }
        Sink->Finish({});
        const std::string& Expected = Make == &TextReport ? Text : Json;
        EXPECT_TRUE(Out.FText == Expected) << FirstDifference(Out.FText, Expected);
    }
}

} // namespace
} // namespace keymap::check
