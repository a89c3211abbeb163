#include "keymap/StringList.h"

#include "Platform.h"

namespace keymap {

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
    FNameIndex.clear();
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

void TStringList::IndexName(std::size_t Index) const {
    const std::string_view Line = FStrings[Index];
    const std::size_t Equals = Line.find('=');
    if (Equals != std::string_view::npos) {
        // try_emplace keeps the earlier line, as the first match wins.
        FNameIndex.try_emplace(platform::CaseKey(Line.substr(0, Equals)), Index);
    }
}

std::optional<std::size_t> TStringList::IndexOfName(std::string_view Name) const {
    if (!FNameIndexValid) {
        FNameIndex.clear();
        for (std::size_t I = 0; I < FStrings.size(); ++I) {
            IndexName(I);
        }
        FNameIndexValid = true;
    }
    const auto Found = FNameIndex.find(platform::CaseKey(Name));
    if (Found == FNameIndex.end()) {
        return std::nullopt;
    }
    return Found->second;
}

void TStringList::SetValue(std::string_view Name, std::string_view Value) {
    const auto Index = IndexOfName(Name);
    if (Value.empty()) {
        if (Index) {
            Delete(*Index);
        }
        return;
    }
    std::string Line;
    Line.reserve(Name.size() + 1 + Value.size());
    Line.append(Name).append("=").append(Value);
    if (Index) {
        // The name compares equal, so the index entry stays right.
        FStrings[*Index] = std::move(Line);
    } else {
        Add(std::move(Line));
    }
}

} // namespace keymap
