#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace keymap {

class TProfileSection;

// A reader of one INI file with the contract of the system's profile reader. Opening only
// records the name; a missing file reads as empty.
class TIniFile {
public:
    explicit TIniFile(std::string FileName);
    ~TIniFile();
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    // With a Key: copies that entry's value of Section (or Default, less its trailing spaces,
    // when there is none) into Buffer, cut to Buffer.size() - 1 characters and ended by a NUL,
    // and returns the characters copied. Without a Key: copies the names of Section's entries,
    // each ended by a NUL, plus a final NUL; returns their length without the final NUL, or
    // Buffer.size() - 2 when they do not fit.
    std::uint32_t ReadProfileString(std::string_view Section, std::optional<std::string_view> Key,
                                    std::string_view Default, std::span<char> Buffer);

    // Whether the system's own reader answers, rather than the portable reader.
    [[nodiscard]] static bool SystemReader();

    // The value of each of Keys in Section, as ReadProfileString with that key, an empty
    // default and a buffer of BufferSize would copy it, handed to Take with the key's index.
    void ReadProfileValues(std::string_view Section, std::span<const std::string_view> Keys,
                           std::size_t BufferSize,
                           const std::function<void(std::size_t, std::string_view)>& Take);

    // Reads Section of FileName into Out as the portable reader keeps it, where the portable
    // reader answers (a file that does not read leaves Out empty); false, and nothing read,
    // where the system's own reader answers, which keeps nothing the key map could take.
    static bool ReadPortableSection(std::string_view FileName, std::string_view Section,
                                    TProfileSection& Out);

private:
    struct TImpl;
    std::string FFileName;
    std::unique_ptr<TImpl> FImpl;
};

} // namespace keymap
