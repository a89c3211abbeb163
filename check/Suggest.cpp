#include "check/Suggest.h"

#include "actions/KeyboardActions.h"
#include "check/KeymapCheck.h"
#include "keymap/KeyNames.h"
#include "keymap/KeyStringList.h"
#include "keymap/KeyboardLayout.h"
#include "keymap/ShortCut.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace keymap::check {
namespace {

struct TSpelling {
    std::string_view Written; // compared by Squeezed: letter case, spaces, "-" and "_" aside
    std::string_view Name;
};

// What other programs and keyboards call the keys and modifiers that have names of their own
// here; the German key caps among them, since German keyboards are common.
constexpr std::array<TSpelling, 36> Spellings{{
    {"Escape", "Esc"},
    {"Return", "Enter"},
    {"Control", "Ctrl"},
    {"Ctl", "Ctrl"},
    {"Strg", "Ctrl"},
    {"Shft", "Shift"},
    {"Alternate", "Alt"},
    {"PageUp", "PgUp"},
    {"PageDown", "PgDn"},
    {"PgDown", "PgDn"},
    {"PageDn", "PgDn"},
    {"Prior", "PgUp"},
    {"Next", "PgDn"},
    {"Delete", "Del"},
    {"Entf", "Del"},
    {"Backspace", "BkSp"},
    {"Back", "BkSp"},
    {"BS", "BkSp"},
    {"Insert", "Ins"},
    {"Einfg", "Ins"},
    {"Spacebar", "Space"},
    {"Pos1", "Home"},
    {"Ende", "End"},
    {"UpArrow", "Up"},
    {"DownArrow", "Down"},
    {"LeftArrow", "Left"},
    {"RightArrow", "Right"},
    {"ArrowUp", "Up"},
    {"ArrowDown", "Down"},
    {"ArrowLeft", "Left"},
    {"ArrowRight", "Right"},
    {"Caps", "Caps Lock"},
    // Umlauts written without them, for layouts that have the key.
    {"Ae", "\xC3\x84"},
    {"Oe", "\xC3\x96"},
    {"Ue", "\xC3\x9C"},
    {"ss", "\xC3\x9F"},
}};

// Virtual-key names as other headers and habits spell them.
constexpr std::array<TSpelling, 13> VirtualKeySpellings{{
    {"VK_ESC", "VK_ESCAPE"},
    {"VK_ENTER", "VK_RETURN"},
    {"VK_PAGEUP", "VK_PRIOR"},
    {"VK_PGUP", "VK_PRIOR"},
    {"VK_PAGEDOWN", "VK_NEXT"},
    {"VK_PGDN", "VK_NEXT"},
    {"VK_DEL", "VK_DELETE"},
    {"VK_INS", "VK_INSERT"},
    {"VK_BACKSPACE", "VK_BACK"},
    {"VK_CTRL", "VK_CONTROL"},
    {"VK_ALT", "VK_MENU"},
    {"VK_CAPSLOCK", "VK_CAPITAL"},
    {"VK_ARROWUP", "VK_UP"},
}};

// Text that is nothing but modifier prefixes, such as "Ctrl+" or "Shift+^".
bool OnlyModifiers(std::string_view Text) {
    const TShortCut Probe = ShortCutFromText(std::string(Text) + "A");
    return !Text.empty() && (Probe & 0xFF) == 0x41 && (Probe & 0xE000) != 0;
}

constexpr std::array<std::string_view, 3> ModifierNames{"Shift", "Ctrl", "Alt"};

char LowerAscii(char C) {
    return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C;
}

// The text for comparing spellings: ASCII letters in lower case, no spaces, "-" or "_".
std::string Squeezed(std::string_view Text) {
    std::string Out;
    for (const char C : Text) {
        if (C != ' ' && C != '\t' && C != '-' && C != '_') {
            Out += LowerAscii(C);
        }
    }
    return Out;
}

std::optional<std::string_view> Respelled(std::string_view Text, const auto& Table) {
    const std::string Key = Squeezed(Text);
    if (Key.empty()) {
        return std::nullopt;
    }
    for (const TSpelling& Spelling : Table) {
        if (Squeezed(Spelling.Written) == Key) {
            return Spelling.Name;
        }
    }
    return std::nullopt;
}

// The characters of Text (UTF-8 known valid), ASCII letters in lower case, for comparing.
std::u32string Characters(std::string_view Text) {
    std::u32string Out;
    for (std::size_t I = 0; I < Text.size();) {
        const auto Lead = static_cast<unsigned char>(Text[I]);
        const std::size_t Length = Lead < 0x80 ? 1 : Lead < 0xE0 ? 2 : Lead < 0xF0 ? 3 : 4;
        char32_t Value = Length == 1 ? Lead : Lead & (0x7F >> Length);
        for (std::size_t J = 1; J < Length && I + J < Text.size(); ++J) {
            Value = (Value << 6) | (static_cast<unsigned char>(Text[I + J]) & 0x3F);
        }
        Out += Value < 0x80 ? static_cast<char32_t>(LowerAscii(static_cast<char>(Value))) : Value;
        I += Length;
    }
    return Out;
}

// Edits from A to B, a swap of two neighbours counting as one ("Crtl", "Ctrl"). The reads one
// and two characters back are checked: an index that slipped past an edge throws, where
// unchecked it would read outside the text.
std::size_t Distance(const std::u32string& A, const std::u32string& B) {
    std::vector<std::vector<std::size_t>> D(A.size() + 1, std::vector<std::size_t>(B.size() + 1));
    for (std::size_t I = 0; I <= A.size(); ++I) {
        D[I][0] = I;
    }
    for (std::size_t J = 0; J <= B.size(); ++J) {
        D[0][J] = J;
    }
    for (std::size_t I = 1; I <= A.size(); ++I) {
        for (std::size_t J = 1; J <= B.size(); ++J) {
            const std::size_t Cost = A[I - 1] == B.at(J - 1) ? 0 : 1;
            D[I][J] = std::min({D[I - 1][J] + 1, D[I][J - 1] + 1, D[I - 1][J - 1] + Cost});
            if (I > 1 && J > 1 && A[I - 1] == B.at(J - 2) && A.at(I - 2) == B[J - 1]) {
                D[I][J] = std::min(D[I][J], D[I - 2][J - 2] + 1);
            }
        }
    }
    return D[A.size()][B.size()];
}

// The one name among Names a letter or two from Text: two edits for a long text, one for a
// short one, never all of it; none when two names are as near.
template <class TNames>
std::optional<std::string> NearestName(std::string_view Text, const TNames& Names) {
    const std::u32string Written = Characters(Text);
    // Two characters are a letter or two from too many names; no name is over 32.
    if (Written.size() < 3 || Written.size() > 32) {
        return std::nullopt;
    }
    const std::size_t Limit =
        std::min<std::size_t>(Written.size() <= 4 ? 1 : 2, Written.size() - 1);
    std::optional<std::string> Best;
    std::size_t BestDistance = Limit + 1;
    bool Tied = false;
    for (const auto& Name : Names) {
        const std::u32string Candidate = Characters(Name);
        if (Candidate.size() + Limit < Written.size() ||
            Written.size() + Limit < Candidate.size()) {
            continue;
        }
        const std::size_t D = Distance(Written, Candidate);
        if (D < BestDistance) {
            Best = std::string(Name);
            BestDistance = D;
            Tied = false;
        } else if (D == BestDistance && Best && Characters(*Best) != Candidate) {
            Tied = true;
        }
    }
    return Tied ? std::nullopt : Best;
}

// Every key name of the layout in use, as --keys lists them. Kept for the layout it was made
// on: a file of many values that name no key asks for it every time.
const std::vector<std::string>& LayoutKeyNames() {
    static std::string Layout;
    static std::vector<std::string> Names;
    if (const std::string Now = LayoutDescription(); Names.empty() || Now != Layout) {
        Layout = Now;
        Names.clear();
        for (unsigned Code = 0x08; Code <= 0xFF; ++Code) {
            std::string Name = KeyText(static_cast<TShortCut>(Code));
            if (!Name.empty() && ShortCutFromText(Name) == Code) {
                Names.push_back(std::move(Name));
            }
        }
    }
    return Names;
}

// The shortcut's text as the program writes it when that reads back the same, else Written.
std::string Canonical(TShortCut Value, const std::string& Written) {
    const std::string Text = KeyText(Value);
    return !Text.empty() && ShortCutFromText(Text) == Value ? Text : Written;
}

// The key that Text was meant to name, by its name, another spelling, or a near miss.
std::optional<std::string> KeyMeant(std::string_view Text) {
    if (Text.empty()) {
        return std::nullopt;
    }
    if (const TShortCut Key = ShortCutFromText(Text); Key != 0 && (Key & 0xE000) == 0) {
        return std::string(Text);
    }
    if (const auto Name = Respelled(Text, Spellings)) {
        return std::string(*Name);
    }
    return NearestName(Text, LayoutKeyNames());
}

// The modifier that Word was meant to name; none when it names none.
std::optional<TShortCut> ModifierMeant(std::string_view Word) {
    constexpr std::array<TShortCut, 3> Bits{ShortCutShift, ShortCutCtrl, ShortCutAlt};
    std::string_view Name = Word;
    if (const auto Respelling = Respelled(Word, Spellings)) {
        Name = *Respelling;
    } else if (Word.size() >= 3) {
        if (const auto Near = NearestName(Word, ModifierNames)) {
            for (const std::string_view Modifier : ModifierNames) {
                if (*Near == Modifier) {
                    Name = Modifier;
                }
            }
        }
    }
    for (std::size_t I = 0; I < ModifierNames.size(); ++I) {
        if (Squeezed(Name) == Squeezed(ModifierNames.at(I))) {
            return Bits[I];
        }
    }
    return std::nullopt;
}

bool IsBlank(char C) {
    return C == ' ' || C == '\t';
}

enum TFix : unsigned {
    FixNone = 0,
    FixSpaces = 1,   // spaces around the value or between its parts
    FixHyphen = 2,   // "-" between a modifier and what follows
    FixModAfter = 4, // a modifier after the key
};

struct TJoiner {
    std::size_t Length = 0; // 0: none here
    unsigned Fix = FixNone;
};

// The joiner at the start of Text: spaces, at most one "+" or "-", spaces. Text is a part of
// the value, so a read past its end would see the value's next character, not an end: the
// reads are checked, and one that slipped throws.
TJoiner JoinerAt(std::string_view Text) {
    std::size_t I = 0;
    unsigned Fix = FixNone;
    while (I < Text.size() && IsBlank(Text.at(I))) {
        ++I;
        Fix |= FixSpaces;
    }
    if (I < Text.size() && (Text.at(I) == '+' || Text.at(I) == '-')) {
        Fix |= Text.at(I) == '-' ? FixHyphen : FixNone;
        ++I;
    }
    while (I < Text.size() && IsBlank(Text.at(I))) {
        ++I;
        Fix |= FixSpaces;
    }
    return {I, Fix};
}

bool IsWordLetter(char C) {
    return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z');
}

std::size_t WordLength(std::string_view Text) {
    std::size_t I = 0;
    while (I < Text.size() && IsWordLetter(Text[I])) {
        ++I;
    }
    return I;
}

struct TMeant {
    std::string Text;
    unsigned Fixes = FixNone;
};

// Text without the blanks at either end; FixSpaces added to Fixes when there were any.
std::string_view TrimmedNoting(std::string_view Text, unsigned& Fixes) {
    while (!Text.empty() && IsBlank(Text.front())) {
        Text.remove_prefix(1);
        Fixes |= FixSpaces;
    }
    while (!Text.empty() && IsBlank(Text.back())) {
        Text.remove_suffix(1);
        Fixes |= FixSpaces;
    }
    return Text;
}

// Takes the modifiers from Rest's front, whatever joins them, into Modifiers.
void TakeLeadingModifiers(std::string_view& Rest, TShortCut& Modifiers, unsigned& Fixes) {
    for (;;) {
        if (Rest.starts_with('^') && Rest.size() > 1) {
            Modifiers |= ShortCutCtrl;
            Rest.remove_prefix(1);
            continue;
        }
        const std::size_t Length = WordLength(Rest);
        const TJoiner Joiner = JoinerAt(Rest.substr(Length));
        const std::optional<TShortCut> Bit =
            Length != 0 && Joiner.Length != 0 && Length + Joiner.Length < Rest.size()
                ? ModifierMeant(Rest.substr(0, Length))
                : std::nullopt;
        if (!Bit) {
            return;
        }
        Modifiers |= *Bit;
        Fixes |= Joiner.Fix;
        Rest.remove_prefix(Length + Joiner.Length);
    }
}

// Where the blanks that end at End in Text start.
std::size_t BlanksStart(std::string_view Text, std::size_t End) {
    while (End > 0 && IsBlank(Text.at(End - 1))) {
        --End;
    }
    return End;
}

// Takes the modifiers after the key from Rest's back: a word at the end with a joiner before it.
// The reads one back are checked, as in JoinerAt: the character before Rest is the value's.
void TakeTrailingModifiers(std::string_view& Rest, TShortCut& Modifiers, unsigned& Fixes) {
    for (;;) {
        // A key whose name ends in a modifier's keeps it: "Right Shift" is one key.
        if (ShortCutFromText(Rest) != 0) {
            return;
        }
        std::size_t Start = Rest.size();
        // The word at the end, found from the end: a value may be thousands of letters long.
        while (Start > 0 && IsWordLetter(Rest.at(Start - 1))) {
            --Start;
        }
        // The joiner before it, read back: spaces, at most one "+" or "-", spaces.
        std::size_t Before = BlanksStart(Rest, Start);
        if (Before > 0 && (Rest.at(Before - 1) == '+' || Rest.at(Before - 1) == '-')) {
            --Before;
        }
        Before = BlanksStart(Rest, Before);
        const std::optional<TShortCut> Bit = Start < Rest.size() && Before < Start && Before > 0
                                                 ? ModifierMeant(Rest.substr(Start))
                                                 : std::nullopt;
        if (!Bit) {
            return;
        }
        Modifiers |= *Bit;
        Fixes |= FixModAfter;
        Rest = Rest.substr(0, Before);
    }
}

// The shortcut text of Modifiers and Key, in the form the key map writes: Shift, Ctrl, Alt.
std::string WrittenShortCut(TShortCut Modifiers, std::string_view Key) {
    std::string Written;
    for (std::size_t I = 0; I < ModifierNames.size(); ++I) {
        constexpr std::array<TShortCut, 3> Bits{ShortCutShift, ShortCutCtrl, ShortCutAlt};
        if ((Modifiers & Bits[I]) != 0) {
            Written.append(ModifierNames[I]).append("+");
        }
    }
    Written += Key;
    return Written;
}

// The shortcut text that Text was meant to be: modifiers taken from its front, and from its
// back when they follow the key, whatever joins them; the rest a key by KeyMeant.
std::optional<TMeant> ShortCutMeant(std::string_view Text) {
    unsigned Fixes = FixNone;
    std::string_view Rest = TrimmedNoting(Text, Fixes);
    TShortCut Modifiers = 0;
    TakeLeadingModifiers(Rest, Modifiers, Fixes);
    TakeTrailingModifiers(Rest, Modifiers, Fixes);
    const std::optional<std::string> Key = KeyMeant(Rest);
    if (!Key) {
        return std::nullopt;
    }
    const std::string Written = WrittenShortCut(Modifiers, *Key);
    const TShortCut Value = ShortCutFromText(Written);
    if (Value == 0) {
        return std::nullopt;
    }
    return TMeant{Canonical(Value, Written), Fixes};
}

// The virtual-key name that Name was meant to be.
std::optional<std::string> VirtualKeyMeant(std::string_view Name) {
    if (KeyNameIndex(Name)) {
        return std::string(Name);
    }
    if (const auto Respelling = Respelled(Name, VirtualKeySpellings)) {
        return std::string(*Respelling);
    }
    // NearestName compares ASCII letters in either case and answers the table's own spelling.
    return NearestName(Name, KeyNames);
}

// A suggestion is worth making only for a shortcut that can fire.
bool CanFire(std::string_view Text) {
    const TShortCut Value = ShortCutOfValue(Text);
    return Value != 0 && CheckText(Text).Reason.empty();
}

std::string Sentence(std::string_view Why, const std::optional<std::string>& Instead) {
    std::string Out = "names no key";
    if (!Why.empty()) {
        Out.append(": ").append(Why);
    }
    if (Instead && CanFire(*Instead)) {
        Out += "; did you mean " + *Instead + "?";
    } else if (Why.empty()) {
        Out += "; keymap-check --keys lists the names there are";
    }
    return Out;
}

std::string VirtualKeyReason(std::string_view Value, std::size_t Marker) {
    const std::string_view Prefix = Value.substr(0, Marker);
    const std::string_view Name = Value.substr(Marker);
    const std::optional<std::string> Meant = VirtualKeyMeant(Name);
    if (Marker > 0 && OnlyModifiers(Prefix)) {
        std::string Out = "a virtual-key name takes no modifier";
        if (!Meant) {
            return "names no key: " + Out;
        }
        const TShortCut Modifiers = ShortCutFromText(std::string(Prefix) + "A") & 0xE000;
        const TShortCut Key = KeyCodes[*KeyNameIndex(*Meant)];
        const std::string Named = KeyText(static_cast<TShortCut>(Modifiers | Key));
        // Only the halves that work: VK_TAB and Shift+Tab both never fire.
        std::vector<std::string> Halves;
        for (const std::string& Half : {*Meant, Named}) {
            if (CanFire(Half) && ShortCutOfValue(Half) == (Half == Named ? Modifiers | Key : Key)) {
                Halves.push_back(Half);
            }
        }
        if (Halves.size() == 2) {
            Out += "; drop one half: " + Halves[0] + " or " + Halves[1];
        } else if (Halves.size() == 1) {
            Out += "; did you mean " + Halves[0] + "?";
        }
        return "names no key: " + Out;
    }
    if (Marker > 0) {
        return Sentence("text before a virtual-key name", std::nullopt);
    }
    return Sentence("not one of the virtual-key names", Meant);
}

// The reads are checked, as in JoinerAt: the view given need not end where its text does.
bool HasMarkerInAnyCase(std::string_view Text) {
    for (std::size_t I = 0; I + 3 <= Text.size(); ++I) {
        if (LowerAscii(Text.at(I)) == 'v' && LowerAscii(Text.at(I + 1)) == 'k' &&
            Text.at(I + 2) == '_') {
            return true;
        }
    }
    return false;
}

std::string MeantAsWritten(std::string_view Value) {
    if (ShortCutOfValue(Value) != 0) {
        return std::string(Value);
    }
    if (const auto Meant = ShortCutMeant(Value)) {
        return Meant->Text;
    }
    return {};
}

} // namespace

std::string NoKeyReason(std::string_view Value) {
    if (Value.empty()) {
        return "the value is empty: the action has no shortcut";
    }
    const bool Suggest = Printable(Value);
    if (const std::size_t Marker = Value.find("VK_"); Marker != std::string_view::npos) {
        return Suggest ? VirtualKeyReason(Value, Marker)
                       : Sentence("not one of the virtual-key names", std::nullopt);
    }
    if (const std::size_t Semicolon = Value.find(';'); Semicolon != std::string_view::npos) {
        // Blanks before the ";" are set aside by ShortCutMeant, with the value's others.
        const std::string_view Before = Value.substr(0, Semicolon);
        return Sentence("a \";\" after a value is part of the value, not a comment",
                        Suggest && !Before.empty() ? std::optional(MeantAsWritten(Before))
                                                   : std::nullopt);
    }
    if (HasMarkerInAnyCase(Value)) {
        // The names are looked up in either case: the marker needs no capitals to be found.
        std::optional<std::string> Meant;
        if (Suggest) {
            const auto Index = KeyNameIndex(Value);
            Meant = Index ? std::optional(std::string(KeyNames[*Index])) : VirtualKeyMeant(Value);
        }
        return Sentence("the marker VK_ must be written in capitals", Meant);
    }
    if (OnlyModifiers(Value)) {
        return "names no key: only modifiers, no key";
    }
    const std::optional<TMeant> Meant = Suggest ? ShortCutMeant(Value) : std::nullopt;
    if (!Meant) {
        return Sentence(Value.find_first_of(" \t") != std::string_view::npos
                            ? "spaces are part of the text"
                            : "",
                        std::nullopt);
    }
    // The fix that changes most is the one worth saying.
    const std::string_view Why = (Meant->Fixes & FixModAfter) != 0 ? "modifiers come before the key"
                                 : (Meant->Fixes & FixHyphen) != 0 ? "modifiers are joined by \"+\""
                                 : (Meant->Fixes & FixSpaces) != 0 ? "spaces are part of the text"
                                                                   : "";
    return Sentence(Why, Meant->Text);
}

} // namespace keymap::check
