#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace keymap {

// Copies Size bytes, from sizeof(TWord) to twice that, as two words that may overlap.
template <class TWord> inline void CopyByEnds(const char* In, std::size_t Size, char* Out) {
    TWord Head;
    TWord Tail;
    std::memcpy(&Head, In, sizeof Head);
    std::memcpy(&Tail, In + Size - sizeof Tail, sizeof Tail);
    std::memcpy(Out, &Head, sizeof Head);
    std::memcpy(Out + Size - sizeof Tail, &Tail, sizeof Tail);
}

// Copies Text to Out. Names and values are mostly short: up to 16 bytes take two loads that
// may overlap, and no call.
inline void CopyShort(std::string_view Text, char* Out) {
    const char* const In = Text.data();
    const std::size_t Size = Text.size();
    if (Size >= 8 && Size <= 16) {
        CopyByEnds<std::uint64_t>(In, Size, Out);
    } else if (Size >= 4 && Size < 8) {
        CopyByEnds<std::uint32_t>(In, Size, Out);
    } else if (Size < 4) {
        for (std::size_t I = 0; I < Size; ++I) {
            Out[I] = In[I];
        }
    } else {
        std::memcpy(Out, In, Size);
    }
}

} // namespace keymap
