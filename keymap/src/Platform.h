#pragma once

// The services the keyboard map takes from the operating system. Each has one source file
// per platform under platform/, chosen by the build.

#include "KeyedHash.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace keymap::platform {

// True when A and B are equal ignoring letter case under the user's locale.
[[nodiscard]] bool SameText(std::string_view A, std::string_view B);

// Whether SameText compares byte for byte, folding ASCII letters and nothing else: then texts
// of two lengths are never the same, a text longer than another can be told apart from it by
// its length alone, and a name's upper-case ASCII form finds it.
[[nodiscard]] bool SameTextByteForByte();

// A key for hashing text the way SameText compares it: SameText(A, B) exactly when
// CaseKey(A) == CaseKey(B).
[[nodiscard]] std::string CaseKey(std::string_view Text);

// A hash of Text under Key that agrees with SameText: SameText(A, B) implies
// CaseHash(A, Key) == CaseHash(B, Key). Without Key, equal hashes cannot be chosen.
[[nodiscard]] std::uint64_t CaseHash(std::string_view Text, const THashKey& Key);

// A key no one outside the process can know, from the system's random source (RandomKey.cpp,
// on the two services below).
[[nodiscard]] THashKey RandomHashKey();

// Fills Bytes from the system's random source; false when it cannot.
[[nodiscard]] bool SystemRandom(std::span<unsigned char> Bytes);

// A key from the clock and the process, for a system without a random source: a file written
// beforehand cannot know it either.
[[nodiscard]] THashKey MomentKey();

// The name that the keyboard layout gives the key with this virtual-key code; empty when the
// key has none.
[[nodiscard]] std::string SystemKeyName(std::uint8_t Code);

// Whether the keyboard layout names the key with this code Text, ignoring case: the same as
// SameText(SystemKeyName(Code), Text) for a non-empty Text, without building the name.
[[nodiscard]] bool SystemKeyNameIs(std::uint8_t Code, std::string_view Text);

// The first of Codes whose key the keyboard layout names Text, which is not empty:
// SystemKeyNameIs tried on each in turn, in one call; 0 when none is.
[[nodiscard]] std::uint8_t FirstSystemKeyNamed(std::span<const std::uint8_t> Codes,
                                               std::string_view Text);

} // namespace keymap::platform
