// What the checker says an entry reads as under the Windows reader, by the file's encoding.

#include "check/ReaderDifferences.h"

#include <gtest/gtest.h>

#include <string>

namespace keymap::check {
namespace {

constexpr const char* CodePageNote =
    "characters outside ASCII in a file with a byte-order mark: Windows reads them in its ANSI "
    "code page, where one it lacks becomes the nearest it has (a dotless i an i), so there the "
    "entry may name another key or action";

TEST(ReaderDifferences, EntriesByTheFilesEncoding) {
    const TFileForm Ansi{};
    const TFileForm Utf8{.Utf8Mark = true};
    const TFileForm Utf16{.Utf16 = true};
    struct TCase {
        const char* Name;
        std::string Key;
        std::string Value;
        TFileForm Form;
        std::string Expected;
    };
    const TCase Cases[] = {
        {"plain ASCII", "MoveUp", "Up", Utf8, ""},
        {"DEL is still ASCII", "MoveUp", "Up\x7f", Utf8, ""},
        {"0x80, the first byte past ASCII", "MoveUp", "\x80", Utf8, CodePageNote},
        {"a letter after a UTF-16 mark", "MoveUp", "\xC3\xBC", Utf16, CodePageNote},
        // "í" ends in the byte 0xAD, the soft hyphen's own byte in an ANSI file: in a decoded
        // file it is a letter, not a soft hyphen.
        {"i acute in UTF-8 is no soft hyphen", "\xC3\xAD", "Up", Utf8, CodePageNote},
        {"i acute after a UTF-16 mark", "Move\xC3\xAD", "Up", Utf16, CodePageNote},
        {"non-ASCII without a mark reads the same", "MoveUp", "\xC3\xBC", Ansi, ""},
        {"soft hyphen of UTF-8 in the value", "MoveUp", "U\xC2\xADp", Utf8,
         "the value holds a soft hyphen, which Windows' text comparison ignores: there it reads "
         "as \"Up\""},
        {"soft hyphen of ANSI in the name", "Move\xADUp", "Up", Ansi,
         "the name holds a soft hyphen, which Windows' text comparison ignores: there it reads "
         "as \"MoveUp\""},
    };
    for (const TCase& Case : Cases) {
        EXPECT_EQ(EntryDifference(Case.Key, Case.Value, Case.Form), Case.Expected) << Case.Name;
    }
}

} // namespace
} // namespace keymap::check
