// The system's profile reader, called for every request; it keeps its own cache of the file.
// The wide call reads from any folder; its answers are turned back into the ANSI code page and
// cut to the caller's buffer as the ANSI call cuts them, so the key map sees the same text.

#include "IniFile.h"
#include "WideText.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

namespace keymap {
namespace {

// The profile calls open no path of MAX_PATH characters or more, even a wide one: the short
// name of a folder that long stands in for it, where the volume keeps short names.
std::wstring ProfilePath(const std::wstring& Path) {
    if (Path.size() < MAX_PATH) {
        return Path;
    }
    std::wstring Short(32768, L'\0');
    const DWORD Length = GetShortPathNameW(Path.c_str(), Short.data(), DWORD(Short.size()));
    if (Length == 0 || Length >= Short.size()) {
        return Path;
    }
    Short.resize(Length);
    return Short;
}

// One line of a section as the system lists it whole: the name before the first "=", and the
// value after it where the line has one.
struct TListedLine {
    std::wstring_view Name;
    std::wstring_view Value;
    bool HasValue = false;
};

// Any character a reader might trim from the ends of a name or value.
bool IsBlank(wchar_t C) {
    return C <= 0x20 || C == 0x7F;
}

bool IsPrintableAscii(std::wstring_view Text) {
    return std::all_of(Text.begin(), Text.end(), [](wchar_t C) { return C >= 0x20 && C < 0x7F; });
}

// Text whose every character is the same, one for one, in the ANSI code page and in the
// system's wide text, and that no reader trims: printable ASCII without a space at either end.
bool IsPlain(std::wstring_view Text) {
    return !Text.empty() && IsPrintableAscii(Text) && Text.front() != ' ' && Text.back() != ' ';
}

bool IsPlain(std::string_view Text) {
    return !Text.empty() &&
           std::all_of(Text.begin(), Text.end(), [](char C) { return C >= 0x20 && C < 0x7F; }) &&
           Text.front() != ' ' && Text.back() != ' ';
}

bool IsQuote(wchar_t C) {
    return C == L'"' || C == L'\'';
}

// Name folded as every reader folds ASCII letters, less anything any reader might trim: two
// names a look-up might take for one another fold alike.
std::string FoldedName(std::wstring_view Name) {
    while (!Name.empty() && IsBlank(Name.front())) {
        Name.remove_prefix(1);
    }
    while (!Name.empty() && IsBlank(Name.back())) {
        Name.remove_suffix(1);
    }
    std::string Folded(Name.size(), '\0');
    std::transform(Name.begin(), Name.end(), Folded.begin(), [](wchar_t C) {
        return C >= L'A' && C <= L'Z' ? char(C - L'A' + 'a') : char(C);
    });
    return Folded;
}

std::string FoldedName(std::string_view Name) {
    return FoldedName(std::wstring(Name.begin(), Name.end()));
}

bool SameName(std::wstring_view Listed, std::string_view Key) {
    if (IsPrintableAscii(Listed)) {
        return std::equal(Listed.begin(), Listed.end(), Key.begin(), Key.end(),
                          [](wchar_t A, char B) { return A == wchar_t(B); });
    }
    return win32::AnsiFromWide(Listed) == Key;
}

// The whole section, as the system lists its lines (in file order, comments left out), read
// into a buffer that grows until the answer is whole or, once cut, until Enough says the lines
// already read answer every key. The last line is left out: an answer the system cut ends in
// a cut line, whether or not it says so.
std::vector<TListedLine>
ListedLines(const std::wstring& FileName, const std::wstring& Section, std::vector<wchar_t>& Text,
            const std::function<bool(const std::vector<TListedLine>&)>& Enough) {
    std::vector<TListedLine> Lines;
    for (std::size_t Size = 1 << 16;; Size *= 4) {
        Text.assign(Size, L'\0');
        const DWORD Length =
            GetPrivateProfileSectionW(Section.c_str(), Text.data(), DWORD(Size), FileName.c_str());
        const bool Cut = Length + 2 >= Size;
        Lines.clear();
        const std::wstring_view All(Text.data(), std::min<std::size_t>(Length, Size));
        for (std::size_t Pos = 0; Pos < All.size();) {
            const std::size_t End = std::min(All.find(L'\0', Pos), All.size());
            if (End == Pos) {
                break;
            }
            const std::wstring_view Line = All.substr(Pos, End - Pos);
            const std::size_t Equals = Line.find(L'=');
            if (Equals == std::wstring_view::npos) {
                Lines.push_back({Line, {}, false});
            } else {
                Lines.push_back({Line.substr(0, Equals), Line.substr(Equals + 1), true});
            }
            Pos = End + 1;
        }
        if (!Lines.empty()) {
            Lines.pop_back();
        }
        if (!Cut || Size >= (std::size_t(1) << 24) || Enough(Lines)) {
            return Lines;
        }
    }
}

// How the lines with a "=" name the listed keys: Named of them in order, or not InOrder when
// a line names another key than the next one listed. Comment lines, where the section were to
// list them, are passed over. The last key of a list cut to its buffer may be cut itself.
struct TAlignment {
    std::size_t Named = 0;
    bool InOrder = true;
};

TAlignment Aligned(const std::vector<TListedLine>& Lines, std::span<const std::string_view> Keys) {
    TAlignment Alignment;
    for (const TListedLine& Line : Lines) {
        if (!Line.HasValue || Alignment.Named == Keys.size()) {
            continue;
        }
        const std::string_view Key = Keys[Alignment.Named];
        const bool Last = Alignment.Named + 1 == Keys.size();
        if (SameName(Line.Name, Key) || (Last && Line.Name.size() > Key.size() &&
                                         SameName(Line.Name.substr(0, Key.size()), Key))) {
            ++Alignment.Named;
        } else if (Line.Name.empty() || Line.Name.front() != L';') {
            Alignment.InOrder = false;
            break;
        }
    }
    return Alignment;
}

// The first line of each name, as far as every name before it is plain.
std::unordered_map<std::string, std::size_t> FirstLinesOf(const std::vector<TListedLine>& Lines) {
    std::unordered_map<std::string, std::size_t> FirstLines;
    FirstLines.reserve(Lines.size());
    for (std::size_t Index = 0; Index < Lines.size(); ++Index) {
        if (!IsPrintableAscii(Lines[Index].Name)) {
            break;
        }
        FirstLines.emplace(FoldedName(Lines[Index].Name), Index);
    }
    return FirstLines;
}

// Whether a look-up of Line's name answers Line's value to the letter, with a buffer of
// BufferSize.
bool LookUpAnswersValue(const TListedLine& Line, std::size_t BufferSize) {
    return Line.HasValue && IsPlain(Line.Name) && Line.Value.size() < BufferSize &&
           (Line.Value.empty() ||
            (IsPlain(Line.Value) && !IsQuote(Line.Value.front()) && !IsQuote(Line.Value.back())));
}

} // namespace

struct TIniFile::TImpl {};

TIniFile::TIniFile(std::string FileName) : FFileName(std::move(FileName)) {}

TIniFile::~TIniFile() = default;

bool TIniFile::SystemReader() {
    return true;
}

bool TIniFile::ReadPortableSection(std::string_view, std::string_view, TProfileSection&) {
    return false;
}

std::uint32_t TIniFile::ReadProfileString(std::string_view Section,
                                          std::optional<std::string_view> Key,
                                          std::string_view Default, std::span<char> Buffer) {
    if (Buffer.empty()) {
        return 0;
    }
    const std::wstring FileName = ProfilePath(win32::WideFileName(FFileName));
    const std::wstring SectionName = win32::WideFromAnsi(Section);
    const std::wstring KeyName = Key ? win32::WideFromAnsi(*Key) : std::wstring();
    const std::wstring DefaultText = win32::WideFromAnsi(Default);

    // The whole answer: a cut one is size - 1 characters long for a value, size - 2 for a
    // list of names, so a shorter answer is complete.
    const std::size_t CutMark = Key ? 1 : 2;
    std::vector<wchar_t> Wide(std::max<std::size_t>(Buffer.size(), 256));
    DWORD Length = 0;
    for (;;) {
        Length = GetPrivateProfileStringW(SectionName.c_str(), Key ? KeyName.c_str() : nullptr,
                                          DefaultText.c_str(), Wide.data(), DWORD(Wide.size()),
                                          FileName.c_str());
        if (Length + CutMark < Wide.size() || Wide.size() >= (std::size_t(1) << 24)) {
            break;
        }
        Wide.resize(Wide.size() * 2);
    }
    // A list's names keep their NULs through the conversion.
    const std::string Answer = win32::AnsiFromWide(std::wstring_view(Wide.data(), Length));
    // A list ends in its last name's NUL; an answer without one is the default, which the ANSI
    // call cuts as a value.
    const bool ListAnswer = !Key && Length != 0 && Wide[Length - 1] == L'\0';

    if (!ListAnswer || Buffer.size() < 2) {
        const std::size_t Count = std::min(Answer.size(), Buffer.size() - 1);
        std::copy_n(Answer.data(), Count, Buffer.data());
        Buffer[Count] = '\0';
        return static_cast<std::uint32_t>(Count);
    }
    if (Answer.size() + 2 <= Buffer.size()) {
        std::copy_n(Answer.data(), Answer.size(), Buffer.data());
        Buffer[Answer.size()] = '\0';
        return static_cast<std::uint32_t>(Answer.size());
    }
    // Too long: the first size - 2 characters, then two NULs.
    const std::size_t Limit = Buffer.size() - 2;
    std::copy_n(Answer.data(), Limit, Buffer.data());
    Buffer[Limit] = '\0';
    Buffer[Limit + 1] = '\0';
    return static_cast<std::uint32_t>(Limit);
}

// Every look-up asks the system to check the file again, which for a map of thousands of keys
// costs more than the rest of the start-up. The section is asked for once instead, and a key's
// value is taken from its lines where the look-up's answer cannot differ from it: the section
// lists the same lines of the same first section, in file order, as the list of names does
// (each line with a "=", as the name list has them) and the look-up searches (the first line
// of the name). Where that is not plain, the key is looked up as before:
// - the key, or the name of any line before its first line, is not plain printable ASCII
//   (another code page, another case folding, blanks a reader might trim);
// - its first line has no "=" (a reader may give the default or look further);
// - its value has blanks or a quote at either end, characters outside printable ASCII or no
//   room in the buffer (the look-up trims, unquotes and cuts);
// - the line lies past where the section's answer was cut.
// When the section's lines do not name the listed keys in their order, the two calls do not
// read the file alike, and every key is looked up.
void TIniFile::ReadProfileValues(std::string_view Section, std::span<const std::string_view> Keys,
                                 std::size_t BufferSize,
                                 const std::function<void(std::size_t, std::string_view)>& Take) {
    if (Keys.empty()) {
        return;
    }
    const std::wstring FileName = ProfilePath(win32::WideFileName(FFileName));
    const std::wstring SectionName = win32::WideFromAnsi(Section);

    std::vector<wchar_t> Text;
    const std::vector<TListedLine> Lines =
        ListedLines(FileName, SectionName, Text, [&](const std::vector<TListedLine>& Read) {
            const TAlignment Alignment = Aligned(Read, Keys);
            return !Alignment.InOrder || Alignment.Named == Keys.size();
        });
    const std::unordered_map<std::string, std::size_t> FirstLines =
        Aligned(Lines, Keys).InOrder ? FirstLinesOf(Lines)
                                     : std::unordered_map<std::string, std::size_t>();

    std::vector<char> Value(BufferSize);
    for (std::size_t Index = 0; Index < Keys.size(); ++Index) {
        const std::string_view Key = Keys[Index];
        if (IsPlain(Key) && Key.front() != ';') {
            const auto First = FirstLines.find(FoldedName(Key));
            if (First != FirstLines.end() && LookUpAnswersValue(Lines[First->second], BufferSize)) {
                const TListedLine& Line = Lines[First->second];
                Take(Index, std::string(Line.Value.begin(), Line.Value.end()));
                continue;
            }
        }
        const std::uint32_t Length = ReadProfileString(Section, Key, "", Value);
        Take(Index, std::string_view(Value.data(), std::min<std::size_t>(Length, BufferSize - 1)));
    }
}

} // namespace keymap
