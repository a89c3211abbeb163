// The conversions over arbitrary text: ShortCutFromText never fails, and the text of any
// value with a name reads back as a key of that same text.

#include "keymap/ShortCut.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    const std::string_view Text(reinterpret_cast<const char*>(Data), Size);
    const keymap::TShortCut Read = keymap::ShortCutFromText(Text);
    if (Read != 0 && (Read & 0xFF) < 0x08) {
        std::abort();
    }
    if (Size >= 2) {
        const auto Value = static_cast<keymap::TShortCut>(Data[0] | (Data[1] << 8));
        const std::string Name = keymap::KeyText(Value);
        if (!Name.empty() && (Value & 0xFF) >= 0x08 &&
            keymap::KeyText(keymap::ShortCutFromText(Name)) != Name) {
            std::abort();
        }
    }
    return 0;
}
