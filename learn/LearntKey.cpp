/*
 * Turns a key press into its shortcut value, a text for it and a note on what is wrong with that
 * text. LearnKey looks for a text, first the key's own and then a virtual-key name, and has the
 * checker read it back. The members then lay out the result for a pipe, a screen or an entry to
 * paste.
 */
#include "learn/LearntKey.h"

#include "check/KeymapCheck.h"
#include "keymap/KeyNames.h"

namespace keymap::learn {
namespace {

// The virtual-key name of a key without modifiers, when one reads back as that key; else empty.
std::string VirtualKeyName(TShortCut Value) {
    for (std::size_t I = 0; I < KeyNameCount; ++I) {
        // A name is used only if looking it up leads back to this same entry, so a name that
        // resolves to another entry is passed over.
        if (KeyCodes[I] == Value && KeyNameIndex(KeyNames[I]) == I) {
            return std::string(KeyNames[I]);
        }
    }
    return {};
}

} // namespace

std::string TLearntKey::Line() const {
    return Joined(" ", "\t");
}

std::string TLearntKey::Shown() const {
    return Joined("  ", "\n");
}

std::string TLearntKey::Joined(std::string_view BeforeText, std::string_view BeforeNote) const {
    std::string Result = check::Hex(ShortCut);
    if (!Text.empty()) {
        Result.append(BeforeText).append(Text);
    }
    // Without a text the note follows the value directly, as in "0x405B", a tab and the note.
    if (!Note.empty()) {
        Result.append(BeforeNote).append(Note);
    }
    return Result;
}

std::string TLearntKey::Entry(std::string_view Action) const {
    return Text.empty() ? std::string() : std::string(Action) + "=" + Text;
}

TLearntKey LearnKey(TKeyPress Press) {
    TLearntKey Learnt;
    // A code above 0xFF would run into the modifier bits, as Ctrl+U is 0x4000 plus 0x55. ShortCut
    // stays 0 here.
    if (Press.Key == VkNoKey || Press.Key == 0 || Press.Key > 0xFF) {
        Learnt.Note = NoCodeNote;
        return Learnt;
    }
    Learnt.ShortCut = ShortCutFromKey(Press.Key, Press.Shift);
    Learnt.Text = KeyText(Learnt.ShortCut);
    if (Learnt.Text.empty() && Learnt.ShortCut <= 0xFF) {
        Learnt.Text = VirtualKeyName(Learnt.ShortCut);
    }
    // Ctrl with the left Windows key gives 0x405B: too large for the lookup above, while its low
    // byte 0x5B alone yields VK_LWIN for the note.
    if (Learnt.Text.empty()) {
        const std::string Alone = VirtualKeyName(Learnt.ShortCut & 0xFF);
        Learnt.Note = Alone.empty() ? "this key has no name: it cannot be written in keyboard.ini"
                                    : "this key has no name: alone it is " + Alone +
                                          ", but a virtual-key name takes no modifier";
        return Learnt;
    }
    const check::TTextRow Read = check::CheckText(Learnt.Text);
    if (Read.ShortCut == 0) {
        Learnt.Note = "\"" + Learnt.Text + "\" " + Read.Reason;
    } else if (Read.ShortCut != Learnt.ShortCut) {
        Learnt.Note =
            "\"" + Learnt.Text + "\" reads back as " + check::Hex(Read.ShortCut) + ", another key";
    } else {
        // The text gives the key back, yet a reason may remain: Tab reads as 0x0009 but can never
        // fire.
        Learnt.Note = Read.Reason;
    }
    return Learnt;
}

} // namespace keymap::learn
