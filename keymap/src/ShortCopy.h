#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace keymap {

// Copies Text to Out. Names and values are mostly short: up to 16 bytes take two loads that
// may overlap, and no call.
inline void CopyShort(std::string_view Text, char* Out) {
    const char* const In = Text.data();
    const std::size_t Size = Text.size();
    if (Size >= 8 && Size <= 16) {
        std::uint64_t Head;
        std::uint64_t Tail;
        std::memcpy(&Head, In, 8);
        std::memcpy(&Tail, In + Size - 8, 8);
        std::memcpy(Out, &Head, 8);
        std::memcpy(Out + Size - 8, &Tail, 8);
    } else if (Size >= 4 && Size < 8) {
        std::uint32_t Head;
        std::uint32_t Tail;
        std::memcpy(&Head, In, 4);
        std::memcpy(&Tail, In + Size - 4, 4);
        std::memcpy(Out, &Head, 4);
        std::memcpy(Out + Size - 4, &Tail, 4);
    } else if (Size < 4) {
        for (std::size_t I = 0; I < Size; ++I) {
            Out[I] = In[I];
        }
    } else {
        std::memcpy(Out, In, Size);
    }
}

} // namespace keymap
