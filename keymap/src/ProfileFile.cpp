#include "keymap/ProfileFile.h"

#include "Platform.h"
#include "ProfileText.h"
#include "RegularFile.h"

namespace keymap {

TProfileFileResult ReadRegularFile(const std::string& FileName, std::string& Bytes) {
    Bytes.clear();
    TRegularFile File(FileName);
    if (File.Result().Status != TProfileFileStatus::Read) {
        return File.Result();
    }
    constexpr std::size_t BlockSize = 64 * 1024;
    for (;;) {
        const std::size_t Done = Bytes.size();
        Bytes.resize(Done + BlockSize);
        const std::size_t Got = File.Read(Bytes.data() + Done, BlockSize);
        Bytes.resize(Done + Got);
        if (Got == 0) {
            break;
        }
    }
    if (File.Result().Status != TProfileFileStatus::Read) {
        Bytes.clear();
    }
    return File.Result();
}

std::string ProfileNameKey(std::string_view Name) {
    return platform::CaseKey(Name);
}

std::string_view UnquoteProfileValue(std::string_view Value) {
    if (Value.size() >= 2 && (Value.front() == '"' || Value.front() == '\'') &&
        Value.back() == Value.front()) {
        return Value.substr(1, Value.size() - 2);
    }
    return Value;
}

TProfileFileResult ScanProfileFile(const std::string& FileName, TProfileLineVisitor Visit,
                                   void* Context) {
    std::string Bytes;
    const TProfileFileResult Result = ReadRegularFile(FileName, Bytes);
    if (Result.Status == TProfileFileStatus::Read) {
        TProfileText(std::move(Bytes)).ScanLines([&](const TProfileLine& Line) {
            Visit(Context, Line);
        });
    }
    return Result;
}

} // namespace keymap
