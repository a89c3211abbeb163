/*
 * Hands every line of a profile file to a visitor, and holds the name comparison and quote
 * stripping that go with it.
 */
#include "keymap/ProfileFile.h"

#include "Platform.h"
#include "ProfileReader.h"
#include "RegularFile.h"

namespace keymap {
std::string ProfileNameKey(std::string_view Name) {
    return platform::CaseKey(Name);
}

bool SameProfileName(std::string_view A, std::string_view B) {
    return platform::SameText(A, B);
}

std::string_view UnquoteProfileValue(std::string_view Value) {
    // The size check keeps a lone quote from counting as both ends; only one pair goes, so ''a''
    // gives 'a'.
    if (Value.size() >= 2 && (Value.front() == '"' || Value.front() == '\'') &&
        Value.back() == Value.front()) {
        return Value.substr(1, Value.size() - 2);
    }
    return Value;
}

TProfileFileResult ScanProfileFile(const std::string& FileName, TProfileLineVisitor Visit) {
    TRegularFile File(FileName);
    if (File.Result().Status != TProfileFileStatus::Read) {
        return File.Result();
    }
    const TProfileEncoding Encoding = ReadProfile(File, {std::nullopt, nullptr, Visit, true});
    // Asked again after the reading, which may have failed midway.
    TProfileFileResult Result = File.Result();
    Result.Encoding = Encoding;
    return Result;
}

} // namespace keymap
