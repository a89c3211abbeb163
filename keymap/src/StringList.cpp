#include "keymap/StringList.h"

#include "Platform.h"
#include "ShortCopy.h"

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

void TStringList::AddListed(std::string_view Text) {
    FStrings.emplace_back(Text);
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

TStringList::TNameSlot& TStringList::NameSlot(std::string_view Name, std::uint32_t Hash) const {
    const std::size_t Mask = FNameSlots.size() - 1;
    std::size_t At = Hash & Mask;
    for (; FNameSlots[At].Line != 0; At = (At + 1) & Mask) {
        const TNameSlot& Found = FNameSlots[At];
        if (Found.Hash == Hash) {
            const std::string_view Line = FStrings[Found.Line - 1];
            if (platform::SameText(Line.substr(0, NameSize(Line)), Name)) {
                break;
            }
        }
    }
    return FNameSlots[At];
}

std::size_t TStringList::FindName(std::string_view Name, std::size_t FullHash) const {
    if (FNameSlots.empty()) {
        return NoLine;
    }
    const TNameSlot& Slot = NameSlot(Name, static_cast<std::uint32_t>(FullHash));
    return Slot.Line != 0 ? Slot.Line - 1 : NoLine;
}

void TStringList::ReserveNames(std::size_t Count) const {
    if (Count * 4 <= FNameSlots.size() * 3) {
        return;
    }
    // The first index is made for the lines reserved, so that a list filled to its
    // reservation moves no slot.
    std::size_t Size = std::max<std::size_t>(16, FNameSlots.size());
    const std::size_t Wanted = FNameSlots.empty() ? std::max(Count, FReservedLines) : Count;
    while (Wanted * 4 > Size * 3) {
        Size *= 2;
    }
    std::vector<TNameSlot> Old(Size);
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

void TStringList::IndexName(std::size_t Index) const {
    const std::string_view Line = FStrings[Index];
    const std::size_t Size = NameSize(Line);
    if (Size == std::string_view::npos) {
        return;
    }
    const std::string_view Name = Line.substr(0, Size);
    const auto Hash = static_cast<std::uint32_t>(platform::CaseHash(Name));
    ReserveNames(FNamedLines + 1);
    TNameSlot& Slot = NameSlot(Name, Hash);
    // An earlier line of the name keeps its place, as the first match wins.
    if (Slot.Line == 0) {
        if (Index >= UINT32_MAX) {
            throw std::length_error("too many lines to index by name");
        }
        Slot = {Hash, static_cast<std::uint32_t>(Index + 1)};
        ++FNamedLines;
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
    // The name is folded once, and probed for once, for the look-up and for the index entry of
    // a new line.
    const auto Hash = static_cast<std::uint32_t>(platform::CaseHash(Name));
    if (Value.empty()) {
        if (const std::size_t Index = FindName(Name, Hash); Index != NoLine) {
            Delete(Index);
        }
        return;
    }
    ReserveNames(FNamedLines + 1);
    TNameSlot& Slot = NameSlot(Name, Hash);
    std::string Line(Name.size() + 1 + Value.size(), '=');
    CopyShort(Name, Line.data());
    CopyShort(Value, Line.data() + Name.size() + 1);
    if (Slot.Line != 0) {
        // The name compares equal, so the index entry stays right.
        FStrings[Slot.Line - 1] = std::move(Line);
    } else if (NameSize(Name) == std::string_view::npos) {
        if (FStrings.size() >= UINT32_MAX) {
            throw std::length_error("too many lines to index by name");
        }
        FStrings.push_back(std::move(Line));
        Slot = {Hash, static_cast<std::uint32_t>(FStrings.size())};
        ++FNamedLines;
    } else {
        Add(std::move(Line)); // the line's name is shorter than Name
    }
}

void TStringList::PrefetchName(std::uint32_t Hash) const {
    if (!FNameSlots.empty()) {
        __builtin_prefetch(&FNameSlots[Hash & (FNameSlots.size() - 1)]);
    }
}

void TStringList::SetListedValue(std::string_view Name, std::string_view Value,
                                 std::uint32_t Hash) {
    ValidateNameIndex();
    if (Value.empty()) {
        if (const std::size_t Index = FindName(Name, Hash); Index != NoLine) {
            Delete(Index);
        }
        return;
    }
    const std::size_t Size = Name.size() + 1 + Value.size();
    const auto Write = [Name, Value](std::string& Line) {
        CopyShort(Name, Line.data());
        Line[Name.size()] = '=';
        CopyShort(Value, Line.data() + Name.size() + 1);
    };
    if ((FNamedLines + 1) * 4 > FNameSlots.size() * 3) {
        ReserveNames(FNamedLines + 1);
    }
    TNameSlot& Slot = NameSlot(Name, Hash);
    if (Slot.Line != 0) {
        std::string& Line = FStrings[Slot.Line - 1];
        Line.resize(Size);
        Write(Line);
        return;
    }
    if (FStrings.size() >= UINT32_MAX) {
        throw std::length_error("too many lines to index by name");
    }
    Write(FStrings.emplace_back(Size, '='));
    Slot = {Hash, static_cast<std::uint32_t>(FStrings.size())};
    ++FNamedLines;
}

} // namespace keymap
