#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace keymap {

// A shortcut value: low byte a virtual-key code, 0x2000 Shift, 0x4000 Ctrl, 0x8000 Alt.
// 0 means "no shortcut".
using TShortCut = std::uint16_t;

inline constexpr TShortCut ShortCutShift = 0x2000;
inline constexpr TShortCut ShortCutCtrl = 0x4000;
inline constexpr TShortCut ShortCutAlt = 0x8000;

enum class TShiftFlag : std::uint8_t { Shift, Alt, Ctrl, Left, Right, Middle, Double };

// The modifier set that comes with a key event. Only Shift, Alt and Ctrl matter to the
// conversions; the mouse buttons and double click are carried but ignored.
class TShiftState {
public:
    constexpr TShiftState() = default;
    constexpr TShiftState(TShiftFlag Flag) : FBits(Bit(Flag)) {}

    [[nodiscard]] constexpr bool Contains(TShiftFlag Flag) const {
        return (FBits & Bit(Flag)) != 0;
    }
    [[nodiscard]] constexpr bool Empty() const { return FBits == 0; }

    constexpr TShiftState& operator|=(TShiftState Other) {
        FBits |= Other.FBits;
        return *this;
    }
    friend constexpr TShiftState operator|(TShiftState A, TShiftState B) { return A |= B; }
    friend constexpr bool operator==(TShiftState, TShiftState) = default;

private:
    static constexpr std::uint8_t Bit(TShiftFlag Flag) {
        return static_cast<std::uint8_t>(1u << static_cast<unsigned>(Flag));
    }
    std::uint8_t FBits = 0;
};

constexpr TShiftState operator|(TShiftFlag A, TShiftFlag B) {
    return TShiftState(A) | TShiftState(B);
}

// The shortcut of a key press: 0 when Key does not fit in a byte, otherwise Key plus the bits
// of Shift, Ctrl and Alt held in Shift.
[[nodiscard]] TShortCut ShortCutFromKey(std::uint16_t Key, TShiftState Shift);

// Reads shortcut text such as "Ctrl+U", "^U", "Shift+Alt+F5" or "Esc". Never fails: text that
// names no key (including modifiers alone and any stray space) gives 0.
[[nodiscard]] TShortCut ShortCutFromText(std::string_view Text);

// The text that names a shortcut, modifiers first ("Shift+Ctrl+Alt+Del"); empty when the key
// has no name, whatever modifiers are set.
[[nodiscard]] std::string KeyText(TShortCut ShortCut);

} // namespace keymap
