/*
 * Finds where Windows would read a key map file otherwise than the portable reader and words the
 * difference for the user. FileFormOf looks at the file's first bytes and size, and the form it
 * returns steers the rest: WarnOfFileForm speaks of the file as a whole, EntryDifference of one
 * name and value. The form also settles whether text is searched as UTF-8 or as single ANSI bytes,
 * so it must come from the same file as the text.
 */
#include "check/ReaderDifferences.h"

#include <filesystem>
#include <fstream>
#include <string_view>

namespace keymap::check {
namespace {

// The soft hyphen as the portable reader returns it: UTF-8, or the byte of an ANSI file.
constexpr std::string_view SoftHyphenUtf8 = "\xC2\xAD";
constexpr char SoftHyphenAnsi = '\xAD';

// The lone byte is sought only in a file without a mark: in UTF-8 it also ends other characters,
// such as í (C3 AD).
bool HoldsSoftHyphen(std::string_view Text, const TFileForm& Form) {
    const bool Decoded = Form.Utf8Mark || Form.Utf16;
    return Decoded ? Text.find(SoftHyphenUtf8) != std::string_view::npos
                   : Text.find(SoftHyphenAnsi) != std::string_view::npos;
}

std::string WithoutSoftHyphens(std::string_view Text, const TFileForm& Form) {
    std::string Out;
    const bool Decoded = Form.Utf8Mark || Form.Utf16;
    for (std::size_t I = 0; I < Text.size(); ++I) {
        if (Decoded && Text.substr(I).starts_with(SoftHyphenUtf8)) {
            // Steps over the second byte of the pair; the loop's own step passes the first.
            ++I;
        } else if (Decoded || Text[I] != SoftHyphenAnsi) {
            Out += Text[I];
        }
    }
    return Out;
}

bool OutsideAscii(std::string_view Text) {
    for (const char C : Text) {
        if (static_cast<unsigned char>(C) >= 0x80) {
            return true;
        }
    }
    return false;
}

} // namespace

std::filesystem::path PathOf(std::string_view File) {
    return std::filesystem::path(std::u8string(File.begin(), File.end()));
}

TFileForm FileFormOf(const std::string& File) {
    TFileForm Form;
    std::ifstream In(PathOf(File), std::ios::binary);
    char Start[3] = {};
    In.read(Start, sizeof Start);
    // A file that is missing or shorter than a mark gives a shorter view, which matches no mark.
    const std::string_view Read(Start, static_cast<std::size_t>(In.gcount()));
    Form.Utf8Mark = Read.starts_with("\xEF\xBB\xBF");
    Form.Utf16 = Read.starts_with("\xFF\xFE") || Read.starts_with("\xFE\xFF");
    std::error_code Error;
    const auto Size = std::filesystem::file_size(PathOf(File), Error);
    // On failure file_size returns the largest uintmax_t, an odd number, so Error must be tested
    // too.
    Form.OddSize = Form.Utf16 && !Error && Size % 2 != 0;
    return Form;
}

void WarnOfFileForm(const TFileForm& Form,
                    TFunctionRef<void(std::size_t Line, std::string Message)> Warn) {
    if (Form.Utf8Mark) {
        Warn(1, "a UTF-8 byte-order mark: Windows reads this file's first line as part of its "
                "section name; save it without the mark");
    }
    if (Form.OddSize) {
        Warn(0, "the file ends in half a UTF-16 character: Wine reads past the end into the last "
                "line; remove the last byte");
    }
}

std::string EntryDifference(std::string_view Key, std::string_view Value, const TFileForm& Form) {
    // Tested before the ASCII check, which in a marked file would also catch a soft hyphen and
    // give the vaguer reason.
    if (HoldsSoftHyphen(Key, Form) || HoldsSoftHyphen(Value, Form)) {
        const bool InKey = HoldsSoftHyphen(Key, Form);
        return std::string(InKey ? "the name" : "the value") +
               " holds a soft hyphen, which Windows' text comparison ignores: there it reads as "
               "\"" +
               WithoutSoftHyphens(InKey ? Key : Value, Form) + "\"";
    }
    if ((Form.Utf8Mark || Form.Utf16) && (OutsideAscii(Key) || OutsideAscii(Value))) {
        return "characters outside ASCII in a file with a byte-order mark: Windows reads them in "
               "its ANSI code page, where one it lacks becomes the nearest it has (a dotless i an "
               "i), so there the entry may name another key or action";
    }
    return {};
}

} // namespace keymap::check
