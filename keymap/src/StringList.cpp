#include "keymap/StringList.h"

#include "Platform.h"

#include <algorithm>
#include <climits>
#include <stdexcept>

namespace keymap {
namespace {

// The length of the name of a "name=value" line, or npos for a line without "=". Names are
// short, so a plain loop finds the "=" sooner than a call.
std::size_t NameSize(std::string_view Line) {
    for (std::size_t I = 0; I < Line.size(); ++I) {
        if (Line[I] == '=') {
            return I;
        }
    }
    return std::string_view::npos;
}

} // namespace

void TStringList::Add(std::string Text) {
    FStrings.push_back(std::move(Text));
    if (FNameIndexValid) {
        IndexName(FStrings.size() - 1);
    }
}

void TStringList::Delete(std::size_t Index) {
    FStrings.erase(FStrings.begin() + static_cast<std::ptrdiff_t>(Index));
    FNameIndexValid = false;
}

void TStringList::Clear() {
    FStrings.clear();
    FNameSlots.clear();
    FNamedLines = 0;
    FNameIndexValid = true;
}

std::optional<std::size_t> TStringList::IndexOf(std::string_view Text) const {
    for (std::size_t I = 0; I < FStrings.size(); ++I) {
        if (platform::SameText(FStrings[I], Text)) {
            return I;
        }
    }
    return std::nullopt;
}

std::size_t TStringList::FindName(std::string_view Name, std::size_t FullHash) const {
    const auto Hash = static_cast<std::uint32_t>(FullHash);
    if (FNameSlots.empty()) {
        return NoLine;
    }
    const std::size_t Mask = FNameSlots.size() - 1;
    for (std::size_t Slot = Hash & Mask; FNameSlots[Slot].Line != 0; Slot = (Slot + 1) & Mask) {
        const TNameSlot& Found = FNameSlots[Slot];
        if (Found.Hash == Hash) {
            const std::string_view Line = FStrings[Found.Line - 1];
            if (platform::SameText(Line.substr(0, NameSize(Line)), Name)) {
                return Found.Line - 1;
            }
        }
    }
    return NoLine;
}

void TStringList::InsertName(std::size_t Index, std::size_t FullHash) const {
    if (Index >= UINT32_MAX) {
        throw std::length_error("too many lines to index by name");
    }
    const auto Hash = static_cast<std::uint32_t>(FullHash);
    if ((FNamedLines + 1) * 2 > FNameSlots.size()) {
        std::vector<TNameSlot> Old(std::max<std::size_t>(16, FNameSlots.size() * 2));
        Old.swap(FNameSlots);
        const std::size_t Mask = FNameSlots.size() - 1;
        for (const TNameSlot& Slot : Old) {
            if (Slot.Line != 0) {
                std::size_t At = Slot.Hash & Mask;
                while (FNameSlots[At].Line != 0) {
                    At = (At + 1) & Mask;
                }
                FNameSlots[At] = Slot;
            }
        }
    }
    const std::size_t Mask = FNameSlots.size() - 1;
    std::size_t At = Hash & Mask;
    while (FNameSlots[At].Line != 0) {
        At = (At + 1) & Mask;
    }
    FNameSlots[At] = {Hash, static_cast<std::uint32_t>(Index + 1)};
    ++FNamedLines;
}

void TStringList::IndexName(std::size_t Index) const {
    const std::string_view Line = FStrings[Index];
    const std::size_t Size = NameSize(Line);
    if (Size == std::string_view::npos) {
        return;
    }
    const std::string_view Name = Line.substr(0, Size);
    const std::size_t Hash = platform::CaseHash(Name);
    // An earlier line of the name keeps its place, as the first match wins.
    if (FindName(Name, Hash) == NoLine) {
        InsertName(Index, Hash);
    }
}

void TStringList::ValidateNameIndex() const {
    if (!FNameIndexValid) {
        FNameSlots.clear();
        FNamedLines = 0;
        for (std::size_t I = 0; I < FStrings.size(); ++I) {
            IndexName(I);
        }
        FNameIndexValid = true;
    }
}

std::optional<std::size_t> TStringList::IndexOfName(std::string_view Name) const {
    ValidateNameIndex();
    const std::size_t Found = FindName(Name, platform::CaseHash(Name));
    if (Found == NoLine) {
        return std::nullopt;
    }
    return Found;
}

void TStringList::SetValue(std::string_view Name, std::string_view Value) {
    ValidateNameIndex();
    // The name is folded once, for the look-up and for the index entry of a new line.
    const std::size_t Hash = platform::CaseHash(Name);
    const std::size_t Index = FindName(Name, Hash);
    if (Value.empty()) {
        if (Index != NoLine) {
            Delete(Index);
        }
        return;
    }
    std::string Line(Name.size() + 1 + Value.size(), '=');
    std::copy_n(Name.data(), Name.size(), Line.data());
    std::copy_n(Value.data(), Value.size(), Line.data() + Name.size() + 1);
    if (Index != NoLine) {
        // The name compares equal, so the index entry stays right.
        FStrings[Index] = std::move(Line);
    } else if (Name.find('=') == std::string_view::npos) {
        FStrings.push_back(std::move(Line));
        InsertName(FStrings.size() - 1, Hash);
    } else {
        Add(std::move(Line)); // the line's name is shorter than Name
    }
}

} // namespace keymap
