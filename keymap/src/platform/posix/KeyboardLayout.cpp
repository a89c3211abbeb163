// The keyboard layout as an XKB keymap gives it: for each key that types punctuation or a
// letter outside A-Z, the virtual-key code and the name that Windows gives it on that layout.

#include "keymap/KeyboardLayout.h"

#include "LayoutModel.h"
#include "Platform.h"

#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cwctype>
#include <fstream>
#include <iterator>
#include <locale.h>
#include <memory>
#include <optional>
#include <string>

namespace keymap {
namespace platform {
namespace {

// The X11 key codes (evdev + 8) of the letter keys. The digit row goes by position whatever
// it types (the French layout's "&" key is 1), and is no layout's to decide.
constexpr auto LetterKeyCodes = std::to_array<std::uint32_t>({
    24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 38, 39, 40,
    41, 42, 43, 44, 45, 46, 52, 53, 54, 55, 56, 57, 58,
});

struct TPositionCode {
    std::uint32_t KeyCode;
    std::uint8_t Code;
};

// The keys of the main block that a layout may give a code by what they type, and the code
// the US layout gives each, which a key whose character says nothing falls back on.
constexpr auto UsPositions = std::to_array<TPositionCode>({
    {20, 0xBD}, {21, 0xBB}, {34, 0xDB}, {35, 0xDD}, {47, 0xBA}, {48, 0xDE}, {49, 0xC0}, {51, 0xDC},
    {59, 0xBC}, {60, 0xBE}, {61, 0xBF}, {94, 0xE2}, {24, 'Q'},  {25, 'W'},  {26, 'E'},  {27, 'R'},
    {28, 'T'},  {29, 'Y'},  {30, 'U'},  {31, 'I'},  {32, 'O'},  {33, 'P'},  {38, 'A'},  {39, 'S'},
    {40, 'D'},  {41, 'F'},  {42, 'G'},  {43, 'H'},  {44, 'J'},  {45, 'K'},  {46, 'L'},  {52, 'Z'},
    {53, 'X'},  {54, 'C'},  {55, 'V'},  {56, 'B'},  {57, 'N'},  {58, 'M'},
});

struct TCharacterCode {
    char32_t Unshifted;
    char32_t Shifted; // 0: whatever the key types with Shift
    std::uint8_t Code;
};

// The codes the Windows layouts give keys by what they type, first match first: the US
// layout's punctuation wherever it lies (Dvorak too), then what the German and French layouts
// add. The two qualified entries tell the French keys from keys of the same character.
constexpr auto CharacterCodes = std::to_array<TCharacterCode>({
    {U';', U'.', 0xBE},      // French: the key of ";" and "." is the period key
    {U'^', U'\u00A8', 0xDD}, // French: circumflex over diaeresis
    {U';', 0, 0xBA},         {U'=', 0, 0xBB},      {U',', 0, 0xBC},      {U'-', 0, 0xBD},
    {U'.', 0, 0xBE},         {U'/', 0, 0xBF},      {U'`', 0, 0xC0},      {U'[', 0, 0xDB},
    {U'\\', 0, 0xDC},        {U']', 0, 0xDD},      {U'\'', 0, 0xDE},     {U'+', 0, 0xBB},
    {U'\u00FC', 0, 0xBA},    {U'#', 0, 0xBF},      {U'\u00F6', 0, 0xC0}, {U'\u00DF', 0, 0xDB},
    {U'^', 0, 0xDC},         {U'\u00B4', 0, 0xDD}, {U'\u00E4', 0, 0xDE}, {U'$', 0, 0xBA},
    {U':', 0, 0xBF},         {U'\u00F9', 0, 0xC0}, {U')', 0, 0xDB},      {U'*', 0, 0xDC},
    {U'\u00B2', 0, 0xDE},    {U'!', 0, 0xDF},      {U'<', 0, 0xE2},
});

// The codes handed out to keys that neither their character nor their place decides.
constexpr auto SpareCodes = std::to_array<std::uint8_t>({
    0xBA,
    0xBB,
    0xBC,
    0xBD,
    0xBE,
    0xBF,
    0xC0,
    0xDB,
    0xDC,
    0xDD,
    0xDE,
    0xDF,
    0xE2,
    0xE1,
    0xE3,
    0xE4,
});

// The character a dead key puts down when followed by a space, which names it.
constexpr auto DeadKeyCharacters = std::to_array<std::pair<xkb_keysym_t, char32_t>>({
    {0xFE50, U'`'},
    {0xFE51, U'\u00B4'},
    {0xFE52, U'^'},
    {0xFE53, U'~'},
    {0xFE54, U'\u00AF'},
    {0xFE55, U'\u02D8'},
    {0xFE56, U'\u02D9'},
    {0xFE57, U'\u00A8'},
    {0xFE58, U'\u00B0'},
    {0xFE59, U'\u02DD'},
    {0xFE5A, U'\u02C7'},
    {0xFE5B, U'\u00B8'},
    {0xFE5C, U'\u02DB'},
});

// Case mapping by the Unicode tables alone, whatever the user's locale.
locale_t UnicodeLocale() {
    static const locale_t Locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
    return Locale;
}

char32_t Upper(char32_t C) {
    const locale_t Locale = UnicodeLocale();
    return Locale != locale_t{} ? static_cast<char32_t>(towupper_l(static_cast<wint_t>(C), Locale))
                                : (C >= U'a' && C <= U'z' ? C - 32 : C);
}

char32_t Lower(char32_t C) {
    const locale_t Locale = UnicodeLocale();
    return Locale != locale_t{} ? static_cast<char32_t>(towlower_l(static_cast<wint_t>(C), Locale))
                                : (C >= U'A' && C <= U'Z' ? C + 32 : C);
}

void AppendUtf8(std::string& Out, char32_t C) {
    if (C < 0x80) {
        Out += static_cast<char>(C);
    } else if (C < 0x800) {
        Out += static_cast<char>(0xC0 | (C >> 6));
        Out += static_cast<char>(0x80 | (C & 0x3F));
    } else if (C < 0x10000) {
        Out += static_cast<char>(0xE0 | (C >> 12));
        Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (C & 0x3F));
    } else {
        Out += static_cast<char>(0xF0 | (C >> 18));
        Out += static_cast<char>(0x80 | ((C >> 12) & 0x3F));
        Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (C & 0x3F));
    }
}

// The next character of Text from At, moving At past it; a byte that starts no valid UTF-8
// character stands for itself, above the range of characters, so it only equals itself.
char32_t NextCharacter(std::string_view Text, std::size_t& At) {
    const auto Byte = [&](std::size_t I) { return static_cast<unsigned char>(Text[I]); };
    const unsigned char Lead = Byte(At);
    const std::size_t Length = Lead < 0x80                   ? 1
                               : Lead >= 0xC2 && Lead < 0xE0 ? 2
                               : Lead >= 0xE0 && Lead < 0xF0 ? 3
                               : Lead >= 0xF0 && Lead < 0xF5 ? 4
                                                             : 0;
    if (Length == 1) {
        ++At;
        return Lead;
    }
    if (Length != 0 && At + Length <= Text.size()) {
        char32_t C = Lead & (0x7F >> Length);
        bool Valid = true;
        for (std::size_t I = 1; I < Length; ++I) {
            Valid = Valid && (Byte(At + I) & 0xC0) == 0x80;
            C = (C << 6) | (Byte(At + I) & 0x3F);
        }
        const char32_t Least = Length == 2 ? 0x80 : Length == 3 ? 0x800 : 0x10000;
        if (Valid && C >= Least && C <= 0x10FFFF && (C < 0xD800 || C > 0xDFFF)) {
            At += Length;
            return C;
        }
    }
    ++At;
    return 0x110000 + Lead;
}

struct TContextDeleter {
    void operator()(xkb_context* Context) const { xkb_context_unref(Context); }
};
struct TKeymapDeleter {
    void operator()(xkb_keymap* Keymap) const { xkb_keymap_unref(Keymap); }
};
using TContext = std::unique_ptr<xkb_context, TContextDeleter>;
using TKeymap = std::unique_ptr<xkb_keymap, TKeymapDeleter>;

void Quiet(xkb_context*, xkb_log_level, const char*, va_list) {}

TContext NewContext() {
    TContext Context(xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES));
    if (Context) {
        // A layout that does not compile is told by the caller, in its own words.
        xkb_context_set_log_fn(Context.get(), Quiet);
    }
    return Context;
}

// What a key types at one level of the first layout: its character (a dead key's spacing
// form), 0 when none.
char32_t CharacterAt(xkb_keymap* Keymap, std::uint32_t KeyCode, unsigned Level) {
    const xkb_keysym_t* Symbols = nullptr;
    if (xkb_keymap_key_get_syms_by_level(Keymap, KeyCode, 0, Level, &Symbols) != 1) {
        return 0;
    }
    for (const auto& [Dead, Spacing] : DeadKeyCharacters) {
        if (Symbols[0] == Dead) {
            return Spacing;
        }
    }
    // The keypad's symbols have characters of their own, but the keypad goes by its keysym.
    if (Symbols[0] >= 0xFF80 && Symbols[0] <= 0xFFBD) {
        return 0;
    }
    const char32_t C = xkb_keysym_to_utf32(Symbols[0]);
    return C > U' ' && C != 0x7F ? C : 0;
}

bool AsciiLetter(char32_t C) {
    return (C >= U'a' && C <= U'z') || (C >= U'A' && C <= U'Z');
}

// A key of the main block that types something other than a digit or an ASCII letter, and
// the code it gets (0 until one is found).
struct TCandidate {
    std::uint32_t KeyCode;
    char32_t Unshifted;
    char32_t Shifted;
    std::uint8_t Code = 0;
};

// The codes already given, to ASCII letters or to keys.
using TTakenCodes = std::array<bool, 256>;

// A layout whose letter keys type other letters (Cyrillic, Greek) keeps the Latin letters'
// codes on them, and gives its other keys the codes of their places, as Windows does.
bool IsLatinLayout(xkb_keymap* Keymap) {
    std::size_t LatinLetters = 0;
    for (const std::uint32_t KeyCode : LetterKeyCodes) {
        LatinLetters += AsciiLetter(CharacterAt(Keymap, KeyCode, 0)) ? 1 : 0;
    }
    return LatinLetters * 2 >= LetterKeyCodes.size();
}

// The keys that want a code; the letters' codes marked in Taken. The keys of the main block
// only: elsewhere a character (the keypad's parentheses, say) gives no key a code.
std::vector<TCandidate> CandidatesOf(xkb_keymap* Keymap, bool LatinLayout, TTakenCodes& Taken) {
    std::vector<TCandidate> Candidates;
    for (const TPositionCode& Place : UsPositions) {
        const std::uint32_t KeyCode = Place.KeyCode;
        const char32_t Unshifted = CharacterAt(Keymap, KeyCode, 0);
        if (Unshifted == 0 || (Unshifted >= U'0' && Unshifted <= U'9')) {
            continue;
        }
        if (AsciiLetter(Unshifted)) {
            Taken[static_cast<std::size_t>(Upper(Unshifted))] = true;
            continue;
        }
        if (!LatinLayout && std::ranges::find(LetterKeyCodes, KeyCode) != LetterKeyCodes.end()) {
            continue;
        }
        Candidates.push_back({KeyCode, Unshifted, CharacterAt(Keymap, KeyCode, 1)});
    }
    return Candidates;
}

// Gives each candidate a free code: by its characters on a Latin layout, then by its place
// on the US keyboard, then a spare one.
void AssignCodes(std::vector<TCandidate>& Candidates, bool LatinLayout, TTakenCodes& Taken) {
    const auto Assign = [&](TCandidate& Key, std::uint8_t Code) {
        if (Key.Code == 0 && Code != 0 && !Taken[Code]) {
            Key.Code = Code;
            Taken[Code] = true;
        }
    };
    if (LatinLayout) {
        for (TCandidate& Key : Candidates) {
            for (const TCharacterCode& Entry : CharacterCodes) {
                if (Entry.Unshifted == Key.Unshifted &&
                    (Entry.Shifted == 0 || Entry.Shifted == Key.Shifted) && !Taken[Entry.Code]) {
                    Assign(Key, Entry.Code);
                    break;
                }
            }
        }
    }
    for (TCandidate& Key : Candidates) {
        for (const TPositionCode& Place : UsPositions) {
            if (Place.KeyCode == Key.KeyCode) {
                Assign(Key, Place.Code);
            }
        }
    }
    for (TCandidate& Key : Candidates) {
        for (const std::uint8_t Code : SpareCodes) {
            Assign(Key, Code);
        }
    }
}

TLayoutModel ModelOf(xkb_keymap* Keymap, std::string Description) {
    TLayoutModel Model;
    Model.Description = std::move(Description);
    TTakenCodes Taken{};
    const bool LatinLayout = IsLatinLayout(Keymap);
    std::vector<TCandidate> Candidates = CandidatesOf(Keymap, LatinLayout, Taken);
    AssignCodes(Candidates, LatinLayout, Taken);
    for (const TCandidate& Key : Candidates) {
        if (Key.Code == 0) {
            continue;
        }
        Model.CodeOfKey[Key.KeyCode] = Key.Code;
        AppendUtf8(Model.Names[Key.Code], Upper(Key.Unshifted));
    }
    return Model;
}

// Whether the system's keyboard data holds Layout, and Variant in it when one is given.
bool LayoutExists(xkb_context* Context, std::string_view Layout, std::string_view Variant) {
    const auto Plain = [](std::string_view Name) {
        return !Name.empty() && Name.size() < 64 &&
               Name.find_first_not_of(
                   "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-") ==
                   std::string_view::npos;
    };
    if (!Plain(Layout) || (!Variant.empty() && !Plain(Variant))) {
        return false;
    }
    for (unsigned I = 0, Count = xkb_context_num_include_paths(Context); I < Count; ++I) {
        std::ifstream File(std::string(xkb_context_include_path_get(Context, I)) + "/symbols/" +
                           std::string(Layout));
        if (!File) {
            continue;
        }
        if (Variant.empty()) {
            return true;
        }
        const std::string Text{std::istreambuf_iterator<char>(File), {}};
        if (Text.find("xkb_symbols \"" + std::string(Variant) + "\"") != std::string::npos) {
            return true;
        }
    }
    return false;
}

std::optional<TLayoutModel>& CurrentModel() {
    static std::optional<TLayoutModel> Model;
    return Model;
}

} // namespace

const TLayoutModel* CurrentLayout() {
    const auto& Model = CurrentModel();
    return Model ? &*Model : nullptr;
}

TLayoutModel LayoutModelOfNames(std::string_view Layout, std::string_view Variant,
                                TLayoutStatus& Status) {
    const TContext Context = NewContext();
    if (!Context || !LayoutExists(Context.get(), Layout, Variant)) {
        Status = TLayoutStatus::Unknown;
        return {};
    }
    const std::string LayoutName(Layout);
    const std::string VariantName(Variant);
    const xkb_rule_names Names{"evdev", "pc105", LayoutName.c_str(), VariantName.c_str(), ""};
    const TKeymap Keymap(
        xkb_keymap_new_from_names(Context.get(), &Names, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!Keymap) {
        Status = TLayoutStatus::NotCompiled;
        return {};
    }
    Status = TLayoutStatus::Used;
    return ModelOf(Keymap.get(),
                   VariantName.empty() ? LayoutName : LayoutName + "(" + VariantName + ")");
}

} // namespace platform

bool LayoutsSelectable() {
    return true;
}

TLayoutStatus UseLayoutNames(std::string_view Layout, std::string_view Variant) {
    TLayoutStatus Status = TLayoutStatus::Unknown;
    platform::TLayoutModel Model = platform::LayoutModelOfNames(Layout, Variant, Status);
    if (Status == TLayoutStatus::Used) {
        platform::CurrentModel() = std::move(Model);
    }
    return Status;
}

TLayoutStatus UseKeymapText(std::string_view KeymapText, std::string_view Description) {
    const platform::TContext Context = platform::NewContext();
    if (!Context) {
        return TLayoutStatus::NotCompiled;
    }
    const platform::TKeymap Keymap(
        xkb_keymap_new_from_buffer(Context.get(), KeymapText.data(), KeymapText.size(),
                                   XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!Keymap) {
        return TLayoutStatus::NotCompiled;
    }
    std::string Name(Description);
    if (const char* Layout = xkb_keymap_layout_get_name(Keymap.get(), 0)) {
        Name += std::string(" (") + Layout + ")";
    }
    platform::CurrentModel() = platform::ModelOf(Keymap.get(), std::move(Name));
    return TLayoutStatus::Used;
}

void UseUsLayout() {
    platform::CurrentModel().reset();
}

std::string LayoutDescription() {
    const platform::TLayoutModel* Model = platform::CurrentLayout();
    return Model ? Model->Description : "us";
}

std::uint8_t LayoutVirtualKey(std::uint32_t KeyCode) {
    const platform::TLayoutModel* Model = platform::CurrentLayout();
    return Model && KeyCode < Model->CodeOfKey.size() ? Model->CodeOfKey[KeyCode] : 0;
}

namespace {

constexpr char32_t AsciiLower(char32_t C) {
    return C >= U'A' && C <= U'Z' ? C + 32 : C;
}

} // namespace

bool SameKeyName(std::string_view A, std::string_view B) {
    std::size_t AtA = 0;
    std::size_t AtB = 0;
    while (AtA < A.size() && AtB < B.size()) {
        const char32_t FromA = platform::NextCharacter(A, AtA);
        const char32_t FromB = platform::NextCharacter(B, AtB);
        if (FromA == FromB) {
            continue;
        }
        // Two ASCII letters fold alike in every locale; the Unicode tables, loaded on first use
        // at some cost, are asked only where a character lies beyond ASCII.
        if (FromA < 0x80 && FromB < 0x80) {
            if (AsciiLower(FromA) != AsciiLower(FromB)) {
                return false;
            }
        } else if (FromA >= 0x110000 || FromB >= 0x110000 ||
                   platform::Lower(FromA) != platform::Lower(FromB)) {
            return false;
        }
    }
    return AtA == A.size() && AtB == B.size();
}

} // namespace keymap
