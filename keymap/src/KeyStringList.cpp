#include "keymap/KeyStringList.h"

#include "IniFile.h"
#include "KeyNameStrings.h"
#include "ProfileReader.h"
#include "ProfileSectionImpl.h"
#include "StringListImpl.h"
#include "keymap/KeyNames.h"
#include "keymap/ProfileSection.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace keymap {
namespace {

constexpr std::string_view NotLoadedMessage =
    "1st call IniFileAndSectionName with an appropriate ini file name and a section name";

// The key names of Section, in file order, as far as they fit the reader's buffer.
void ReadSectionKeys(TIniFile& Ini, std::string_view Section, TStringList& Keys) {
    Keys.Clear();
    std::vector<char> Buffer(KeyNamesBufferSize);
    const std::uint32_t Length = Ini.ReadProfileString(Section, std::nullopt, "", Buffer);
    if (Length == 0) {
        return;
    }
    const std::string_view Names(Buffer.data(), std::min<std::size_t>(Length, Buffer.size()));
    std::size_t Pos = 0;
    while (Pos < Names.size()) {
        const std::size_t End = std::min(Names.find('\0', Pos), Names.size());
        if (End == Pos) {
            break;
        }
        Keys.Add(std::string(Names.substr(Pos, End - Pos)));
        Pos = End + 1;
    }
}

// What Value means to the key map, the virtual-key names looked up by IndexOf.
template <class TIndexOf> TShortCut ShortCutOfValue(std::string_view Value, TIndexOf&& IndexOf) {
    if (Value.find("VK_") != std::string_view::npos) {
        const std::optional<std::size_t> Index = IndexOf(Value);
        return Index ? KeyCodes[*Index] : 0;
    }
    return ShortCutFromText(Value);
}

} // namespace

bool ReadsThroughSystemReader() {
    return TIniFile::SystemReader();
}

// Shared until the map itself changes.
TKeyStringList::TKeyStringList() : TStringList(KeyNameStrings()) {}

TKeyStringList::~TKeyStringList() = default;

TKeyStringList::TKeyStringList(const TKeyStringList& Other)
    : TStringList(Other), FLoaded(Other.FLoaded), FSectionKeys(Other.SectionKeys()),
      FSectionValues(Other.SectionValues()) {}

TKeyStringList& TKeyStringList::operator=(const TKeyStringList& Other) {
    if (this != &Other) {
        TStringList::operator=(Other);
        FSectionKeys = Other.SectionKeys();
        FSectionValues = Other.SectionValues();
        FPending = TProfileSection();
        FLoaded = Other.FLoaded;
    }
    return *this;
}

void TKeyStringList::IniFileAndSectionName(std::string_view FileName,
                                           std::string_view SectionName) {
    FLoaded = false;
    // Where the portable reader answers, the section is read once, straight from the file.
    if (TProfileSection Section; TIniFile::ReadPortableSection(FileName, SectionName, Section)) {
        MakeLists(); // the values of an earlier load, which this one merges into
        if (FSectionValues.Count() == 0) {
            FSectionKeys.Clear();
            FPending = std::move(Section);
            FLoaded = true;
        } else {
            LoadSection(Section);
        }
        return;
    }
    // The system's reader keeps no section: no lists wait to be made.
    TIniFile Ini{std::string(FileName)};
    ReadSectionKeys(Ini, SectionName, FSectionKeys);

    // The names are read a second time, for the values, into a list of their own: the values
    // are set into FSectionValues without clearing it, so a further load keeps the earlier
    // section's other lines, while FSectionKeys holds only the new section's names.
    TStringList Keys;
    ReadSectionKeys(Ini, SectionName, Keys);
    std::vector<std::string_view> Names(Keys.begin(), Keys.end());
    Ini.ReadProfileValues(SectionName, Names, ValueBufferSize,
                          [&](std::size_t Index, std::string_view Value) {
                              FSectionValues.SetValue(Names[Index], Value);
                          });
    FLoaded = true;
}

void TKeyStringList::LoadSection(const TProfileSection& Section) {
    FLoaded = false;
    MakeLists();
    FillLists(Section);
    FLoaded = true;
}

void TKeyStringList::MakeLists() const {
    if (!FPending.Found()) {
        return;
    }
    // Lists half made when memory ran out are made whole by the next call: the keys are made
    // afresh, and each value set again over the same line.
    FillLists(FPending);
    FPending = TProfileSection();
}

void TKeyStringList::FillLists(const TProfileSection& Section) const {
    // The reads of the name list and of each listed name's value, answered by the section at
    // once: the same names through the same buffer, the same values cut to the same size.
    FSectionKeys.Clear();
    const auto* const Kept = TProfileSectionAccess::ImplOf(Section);
    const std::size_t MostNames = Kept != nullptr ? Kept->Listed.size() : 0;
    FSectionKeys.Reserve(MostNames);
    FSectionValues.Reserve(FSectionValues.Count() + MostNames);
    TImpl& Keys = ImplOf(FSectionKeys);
    TImpl& Values = ImplOf(FSectionValues);
    // The section folded and hashed each name already, and its texts lie outside both lists.
    if (Kept != nullptr) {
        const bool SameHashes = Values.Names.SameSeed(Kept->Names);
        Kept->ForEachListedName(KeyNamesBufferSize,
                                [&](std::string_view Name, std::string_view Value,
                                    TNameIndex::THash Hash, TNameIndex::THash AheadHash) {
                                    Values.Names.Prefetch(AheadHash);
                                    Keys.AddListed(Name);
                                    Values.SetValue(Name, Value.substr(0, MaxValueLength),
                                                    SameHashes ? Hash : Values.Names.HashOf(Name));
                                });
    }
}

const TStringList& TKeyStringList::SectionKeys() const {
    MakeLists();
    return FSectionKeys;
}

const TStringList& TKeyStringList::SectionValues() const {
    MakeLists();
    return FSectionValues;
}

std::string_view TKeyStringList::ValueOf(std::string_view ActionName) const {
    if (!FLoaded) {
        throw Exception(std::string(NotLoadedMessage));
    }
    if (const auto* const Pending = TProfileSectionAccess::ImplOf(std::as_const(FPending))) {
        // The lists would hold a line for each listed name whose look-up answers a value:
        // every name the section keeps an entry of but the empty one, which is never listed.
        if (ActionName.empty()) {
            return {};
        }
        return Pending->ValueOf(ActionName).value_or(std::string_view()).substr(0, MaxValueLength);
    }
    const auto Index = FSectionValues.IndexOfName(ActionName);
    if (!Index) {
        return {};
    }
    const std::string_view Line = FSectionValues[*Index];
    return Line.substr(Line.find('=') + 1);
}

TShortCut TKeyStringList::ShortCutOf(std::string_view ActionName) const {
    // The map's own elements are the virtual-key names.
    return ShortCutOfValue(ValueOf(ActionName),
                           [this](std::string_view Name) { return IndexOf(Name); });
}

TShortCut ShortCutOfValue(std::string_view Value) {
    return ShortCutOfValue(Value, KeyNameIndex);
}

} // namespace keymap
