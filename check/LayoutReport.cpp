/*
 * Chooses the keyboard layout that names the keys, and writes the key table and the layout note
 * that goes with a report. The layout in use is state kept outside these functions, so
 * UseLayoutArgument has to run before anything is formatted. Its warning text is handed on to
 * LayoutHead or WithLayout, which put it beside the layout's description. JSON is built here as
 * plain strings, and WithLayout finds its insertion points by exact line breaks and indentation.
 */
#include "check/LayoutReport.h"

#include "check/KeymapCheck.h"
#include "keymap/KeyNames.h"
#include "keymap/KeyboardLayout.h"
#include "keymap/ShortCut.h"

#include <cstdio>
#include <vector>

namespace keymap::check {
namespace {

std::string JsonText(std::string_view Text) {
    std::string Out = "\"";
    for (const char C : Text) {
        if (C == '"' || C == '\\') {
            Out += '\\';
            Out += C;
        } else if (static_cast<unsigned char>(C) < 0x20) {
            char Code[8];
            std::snprintf(Code, sizeof Code, "\\u%04x", static_cast<unsigned>(C));
            Out += Code;
        } else {
            Out += C;
        }
    }
    return Out + "\"";
}

// KeyCodes and KeyNames are matched by index; the first entry with the code wins, and a code
// without one gives an empty string.
std::string VirtualKeyName(unsigned Code) {
    for (std::size_t I = 0; I < KeyCodes.size(); ++I) {
        if (KeyCodes[I] == Code) {
            return std::string(KeyNames[I]);
        }
    }
    return {};
}

struct TKeyRow {
    std::string Name;
    std::string Code;
    std::string VirtualKey;
};

std::vector<TKeyRow> KeyRows() {
    std::vector<TKeyRow> Rows;
    // A name that reads back as another code (the keypad's digits, a second Shift) is that
    // one's: each name once, at the code it gives.
    for (unsigned Code = 0x08; Code <= 0xFF; ++Code) {
        const std::string Name = KeyText(static_cast<TShortCut>(Code));
        if (!Name.empty() && ShortCutFromText(Name) == Code) {
            Rows.push_back({Name, Hex(static_cast<TShortCut>(Code)), VirtualKeyName(Code)});
        }
    }
    // Modifiers are bits added to a key's code, as 0x4000 and 0x55 make 0x4055, so the loop over
    // single keys cannot produce them.
    Rows.push_back({"Shift+", "0x2000", "modifier, before the key"});
    Rows.push_back({"Ctrl+ or ^", "0x4000", "modifier, before the key"});
    Rows.push_back({"Alt+", "0x8000", "modifier, before the key"});
    return Rows;
}

} // namespace

// A returned string is a usage error; nullopt means go on, even when the US names had to step in.
// Warning is written only in that case and otherwise keeps what the caller put there.
std::optional<std::string> UseLayoutArgument(std::string_view Argument, std::string& Warning) {
    if (!LayoutsSelectable()) {
        return "--layout is not available here: the keys are named by the user's own keyboard "
               "layout";
    }
    // Only the first comma splits: "us,dvorak" gives "us" and "dvorak". Without one, substr up to
    // npos takes the whole argument and the variant stays empty.
    const std::size_t Comma = Argument.find(',');
    const std::string_view Layout = Argument.substr(0, Comma);
    const std::string_view Variant =
        Comma == std::string_view::npos ? std::string_view() : Argument.substr(Comma + 1);
    switch (UseLayoutNames(Layout, Variant)) {
    case TLayoutStatus::Used:
        return std::nullopt;
    case TLayoutStatus::NotCompiled:
        UseUsLayout();
        Warning = "the keymap of the layout " + Visible(Argument) +
                  " does not compile: the keys are named by the US layout";
        return std::nullopt;
    default:
        return "unknown keyboard layout " + Visible(Argument) +
               " (LAYOUT[,VARIANT] as XKB names them, such as de or us,dvorak)";
    }
}

std::string FormatKeys(bool AsJson) {
    const std::vector<TKeyRow> Rows = KeyRows();
    std::string Out;
    if (AsJson) {
        Out = "{\n  \"layout\": " + JsonText(LayoutDescription()) + ",\n  \"keys\": [\n";
        for (std::size_t I = 0; I < Rows.size(); ++I) {
            Out += "    {\"name\": " + JsonText(Rows[I].Name) +
                   ", \"code\": " + JsonText(Rows[I].Code) +
                   ", \"virtualKey\": " + JsonText(Rows[I].VirtualKey) + "}" +
                   (I + 1 < Rows.size() ? ",\n" : "\n");
        }
        return Out + "  ]\n}\n";
    }
    Out = "keys on the layout " + LayoutDescription() + "\n\nname          code    virtual key\n";
    for (const TKeyRow& Row : Rows) {
        std::string Line = Visible(Row.Name);
        // Pad by characters, not bytes: "Ü" takes one column.
        std::size_t Width = 0;
        for (const char C : Line) {
            // Counts every byte except UTF-8 continuation bytes (10xxxxxx): "Ü" is 0xC3 0x9C, so
            // it counts once and gets 13 spaces.
            Width += (static_cast<unsigned char>(C) & 0xC0) != 0x80 ? 1 : 0;
        }
        // A name of 14 or more characters still gets one space, which keeps it apart from its
        // code.
        Line.append(Width < 14 ? 14 - Width : 1, ' ');
        Line += Row.Code;
        if (!Row.VirtualKey.empty()) {
            Line += "  " + Row.VirtualKey;
        }
        Out += Line + "\n";
    }
    return Out;
}

std::string LayoutHead(bool AsJson, const std::string& Warning) {
    const std::string Layout = LayoutDescription();
    if (!AsJson) {
        return "keyboard layout: " + Layout + (Warning.empty() ? "" : " (" + Warning + ")") + "\n";
    }
    std::string Field = "  \"layout\": " + JsonText(Layout);
    if (!Warning.empty()) {
        Field += ", \"layoutWarning\": " + JsonText(Warning);
    }
    // The trailing comma means another member must follow in the object.
    return Field + ",\n";
}

std::string WithLayout(std::string Out, bool AsJson, const std::string& Warning) {
    if (!AsJson) {
        return LayoutHead(false, Warning) + Out;
    }
    if (Out.starts_with("{\n")) {
        // Offset 2 is just past the opening brace and its line break, so the layout becomes the
        // first member.
        Out.insert(2, LayoutHead(true, Warning));
        return Out;
    }
    // The rows of --text: each row object gets the field.
    std::string Field = "\"layout\": " + JsonText(LayoutDescription()) + ", ";
    if (!Warning.empty()) {
        Field += "\"layoutWarning\": " + JsonText(Warning) + ", ";
    }
    for (std::size_t At = 0; (At = Out.find("\n  {", At)) != std::string::npos;) {
        // Steps over the four matched characters to just inside the brace. The next search then
        // starts at the inserted field, which cannot match because JsonText escapes line breaks.
        At += 4;
        Out.insert(At, Field);
    }
    return Out;
}

} // namespace keymap::check
