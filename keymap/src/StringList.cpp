#include "keymap/StringList.h"

#include "Platform.h"
#include "ShortCopy.h"
#include "StringListImpl.h"

#include <algorithm>

namespace keymap {

TStringList::TStringList() = default;
TStringList::TStringList(std::span<const std::string> Fixed) : FFixed(Fixed) {}
TStringList::~TStringList() = default;
TStringList::TStringList(const TStringList& Other)
    : FFixed(Other.FFixed), FImpl(Other.FImpl ? std::make_unique<TImpl>(*Other.FImpl) : nullptr) {}

TStringList& TStringList::operator=(const TStringList& Other) {
    FFixed = Other.FFixed;
    if (!Other.FImpl) {
        FImpl.reset();
    } else if (FImpl) {
        *FImpl = *Other.FImpl;
    } else {
        FImpl = std::make_unique<TImpl>(*Other.FImpl);
    }
    return *this;
}

TStringList::TImpl& TStringList::ImplOf(TStringList& List) {
    return List.Changing();
}

TStringList::TImpl& TStringList::Storage() {
    if (!FImpl) {
        FImpl = std::make_unique<TImpl>();
    }
    return *FImpl;
}

TStringList::TImpl& TStringList::Changing() {
    TImpl& Impl = Storage();
    // None of the fixed strings holds a "=", so the name index stays as it is.
    if (FFixed.data() != nullptr) {
        Impl.Strings.assign(FFixed.begin(), FFixed.end());
        FFixed = {};
    }
    return Impl;
}

std::span<const std::string> TStringList::All() const {
    if (FFixed.data() != nullptr) {
        return FFixed;
    }
    return FImpl ? std::span<const std::string>(FImpl->Strings) : std::span<const std::string>();
}

std::size_t TStringList::Count() const {
    return All().size();
}

const std::string& TStringList::operator[](std::size_t Index) const {
    return All()[Index];
}

const std::string* TStringList::begin() const {
    return All().data();
}

const std::string* TStringList::end() const {
    const auto Strings = All();
    return Strings.data() + Strings.size();
}

void TStringList::Reserve(std::size_t Count) {
    // Fixed strings, once owned, take their places in the room reserved.
    TImpl& Impl = Storage();
    Impl.Strings.reserve(Count);
    Impl.ReservedLines = Count;
}

void TStringList::Add(std::string Text) {
    Changing().Add(std::move(Text));
}

void TStringList::Delete(std::size_t Index) {
    Changing().Delete(Index);
}

void TStringList::Clear() {
    FFixed = {};
    if (FImpl) {
        FImpl->Strings.clear();
        FImpl->Names.Clear();
        FImpl->NamesValid = true;
    }
}

std::optional<std::size_t> TStringList::IndexOf(std::string_view Text) const {
    const auto Strings = All();
    for (std::size_t I = 0; I < Strings.size(); ++I) {
        if (platform::SameText(Strings[I], Text)) {
            return I;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> TStringList::IndexOfName(std::string_view Name) const {
    if (!FImpl) {
        return std::nullopt; // no string, or only fixed ones, which hold no "="
    }
    const std::size_t Found = FImpl->FindName(Name, FImpl->Names.HashOf(Name));
    if (Found == TNameIndex::NoItem) {
        return std::nullopt;
    }
    return Found;
}

void TStringList::SetValue(std::string_view Name, std::string_view Value) {
    // The name is folded once, and probed for once, for the look-up and for the index entry of
    // a new line.
    TImpl& Impl = Changing();
    Impl.SetValue(Name, Value, Impl.Names.HashOf(Name));
}

namespace {

// Name=Value into Line, which holds as many characters, its "=" in place.
void WriteLine(std::string& Line, std::string_view Name, std::string_view Value) {
    CopyShort(Name, Line.data());
    CopyShort(Value, Line.data() + Name.size() + 1);
}

} // namespace

void TStringList::TImpl::Add(std::string Text) {
    Strings.push_back(std::move(Text));
    if (NamesValid) {
        IndexName(Strings.size() - 1);
    }
}

void TStringList::TImpl::Delete(std::size_t Index) {
    Strings.erase(Strings.begin() + static_cast<std::ptrdiff_t>(Index));
    NamesValid = false;
}

void TStringList::TImpl::IndexName(std::size_t Index) {
    const std::string_view Name = LineName(Strings[Index]);
    if (Name.size() == Strings[Index].size()) {
        return; // no "=": the line has no name
    }
    const TNameIndex::THash Hash = Names.HashOf(Name);
    ReserveName();
    TNameIndex::TSlot& Slot = Names.Probe(Name, Hash, NameOf());
    // An earlier line of the name keeps its place, as the first match wins.
    if (Slot.Item == 0) {
        Names.Take(Slot, Hash, Index);
    }
}

void TStringList::TImpl::ValidateNames() {
    if (!NamesValid) {
        Names.Clear();
        for (std::size_t I = 0; I < Strings.size(); ++I) {
            IndexName(I);
        }
        NamesValid = true;
    }
}

std::size_t TStringList::TImpl::FindName(std::string_view Name, TNameIndex::THash Hash) {
    ValidateNames();
    return Names.Find(Name, Hash, NameOf());
}

void TStringList::TImpl::SetValue(std::string_view Name, std::string_view Value,
                                  TNameIndex::THash Hash) {
    if (Value.empty()) {
        if (const std::size_t Line = FindName(Name, Hash); Line != TNameIndex::NoItem) {
            Delete(Line);
        }
        return;
    }
    ValidateNames();
    ReserveName();
    TNameIndex::TSlot& Slot = Names.Probe(Name, Hash, NameOf());
    // Name and Value may lie in the list's strings: a line is written in place only where no
    // string moves or changes before the copy.
    if (Slot.Item == 0 && LineName(Name).size() == Name.size() &&
        Strings.size() < Strings.capacity()) {
        WriteLine(Strings.emplace_back(Name.size() + 1 + Value.size(), '='), Name, Value);
        Names.Take(Slot, Hash, Strings.size() - 1);
        return;
    }
    std::string Line(Name.size() + 1 + Value.size(), '=');
    WriteLine(Line, Name, Value);
    if (Slot.Item != 0) {
        // The name compares equal, so the index entry stays right.
        Strings[Slot.Item - 1] = std::move(Line);
    } else if (LineName(Name).size() == Name.size()) {
        Strings.push_back(std::move(Line));
        Names.Take(Slot, Hash, Strings.size() - 1);
    } else {
        Add(std::move(Line)); // the line's name is shorter than Name
    }
}

} // namespace keymap
