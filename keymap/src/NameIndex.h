#pragma once

#include "Bits.h"
#include "Platform.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace keymap {

// The key every index of this process hashes with: drawn once from the system's random
// source, so that names chosen to collide under one process's key scatter under another's.
// Tests may set it before an index first hashes.
THashKey& ProcessHashKey();

// Finds items by name, letter case aside, without a scan per look-up: open addressing over the
// first item of each name, by a keyed hash that folds letter case, never more than three
// quarters full. The items are the owner's (a list's lines, a section's entries): the index keeps
// their numbers and their names' hashes, and asks the owner for an item's name, through
// NameOf(Item), only where the hashes agree. A table of a few names lies in the index itself, so
// that a small list or section asks for no memory for it.
class TNameIndex {
public:
    using THash = std::uint32_t;

    // Trivial, so that a new table is cleared at once rather than slot by slot.
    struct TSlot {
        THash Hash;
        std::uint32_t Item; // the item's number + 1; 0 for a free slot
    };

    // The hash the index takes for Name. Two indexes of the same key agree on it, so that a
    // name hashed for one serves the other.
    [[nodiscard]] THash HashOf(std::string_view Name) const {
        return static_cast<THash>(platform::CaseHash(Name, Key()));
    }
    [[nodiscard]] bool SameSeed(const TNameIndex& Other) const { return Key() == Other.Key(); }

    // The slots a look-up of every name indexed visits in all: the names' count when none
    // shares a first slot. For tests, which judge the hash by it.
    [[nodiscard]] std::size_t ProbesToFindAll() const {
        std::size_t Probes = 0;
        const TSlot* const Table = Slots();
        for (std::size_t At = 0; At < FSize; ++At) {
            if (Table[At].Item != 0) {
                Probes += ((At - (Table[At].Hash & Mask())) & Mask()) + 1;
            }
        }
        return Probes;
    }

    // The number of names indexed.
    [[nodiscard]] std::size_t Count() const { return FCount; }

    void Clear() {
        FSlots.clear();
        FSize = 0;
        FCount = 0;
    }

    // Room for Count names in all, each slot moved at most once while it grows.
    void Reserve(std::size_t Count) {
        if (Count * 4 > FSize * 3) {
            Grow(Count);
        }
    }

    // Starts fetching the slot where a name of that hash is looked for, so that a look-up soon
    // after does not wait for memory.
    void Prefetch(THash Hash) const {
        if (FSize != 0) {
            keymap::Prefetch(&Slots()[Hash & Mask()]);
        }
    }

    // The slot of the first item named Name, or the free slot where it would go: one probe
    // serves the look-up and the insertion. There must be a free slot (Reserve first).
    template <class TNameOf> TSlot& Probe(std::string_view Name, THash Hash, TNameOf&& NameOf) {
        TSlot* const Table = Slots();
        std::size_t At = Hash & Mask();
        for (; Table[At].Item != 0; At = (At + 1) & Mask()) {
            if (Table[At].Hash == Hash && platform::SameText(NameOf(Table[At].Item - 1), Name)) {
                break;
            }
        }
        return Table[At];
    }

    static constexpr std::size_t NoItem = static_cast<std::size_t>(-1);

    // The first item named Name, or NoItem.
    template <class TNameOf>
    [[nodiscard]] std::size_t Find(std::string_view Name, THash Hash, TNameOf&& NameOf) const {
        if (FSize == 0) {
            return NoItem;
        }
        const TSlot& Slot = const_cast<TNameIndex*>(this)->Probe(Name, Hash, NameOf);
        return Slot.Item != 0 ? Slot.Item - 1 : NoItem;
    }

    // Gives Item the free Slot that Probe answered for its name.
    void Take(TSlot& Slot, THash Hash, std::size_t Item) {
        if (Item >= UINT32_MAX) {
            throw std::length_error("too many items to index by name");
        }
        Slot = {Hash, static_cast<std::uint32_t>(Item + 1)};
        ++FCount;
    }

private:
    // The slots of a table of InlineSlots lie in the index; those of a larger one in FSlots.
    static constexpr std::size_t InlineSlots = 8;

    [[nodiscard]] TSlot* Slots() { return FSize > InlineSlots ? FSlots.data() : FInline.data(); }
    [[nodiscard]] const TSlot* Slots() const {
        return FSize > InlineSlots ? FSlots.data() : FInline.data();
    }

    void Grow(std::size_t Count) {
        std::size_t Size = std::max(InlineSlots, FSize);
        while (Count * 4 > Size * 3) {
            Size *= 2;
        }
        if (Size == InlineSlots) {
            // Only a table of none grows to the first one: nothing to move.
            FInline.fill(TSlot{0, 0});
            FSize = Size;
            return;
        }
        // The old slots stay where they are, in the index or in the vector swapped out, until
        // they are moved.
        std::vector<TSlot> Old(Size, TSlot{0, 0});
        const TSlot* const OldTable = Slots();
        const std::size_t OldSize = FSize;
        Old.swap(FSlots);
        FSize = Size;
        for (std::size_t I = 0; I < OldSize; ++I) {
            const TSlot& Slot = OldTable[I];
            if (Slot.Item != 0) {
                std::size_t At = Slot.Hash & Mask();
                while (FSlots[At].Item != 0) {
                    At = (At + 1) & Mask();
                }
                FSlots[At] = Slot;
            }
        }
    }

    [[nodiscard]] std::size_t Mask() const { return FSize - 1; }

    // The process's key, taken when the index first hashes: one that never does, as a small
    // section's, never has the system draw it.
    [[nodiscard]] const THashKey& Key() const {
        if (!FKeyed) {
            FKey = ProcessHashKey();
            FKeyed = true;
        }
        return FKey;
    }

    mutable THashKey FKey;
    mutable bool FKeyed = false;
    std::array<TSlot, InlineSlots> FInline{};
    std::vector<TSlot> FSlots;
    std::size_t FSize = 0; // slots in the table: none, InlineSlots, or those of FSlots
    std::size_t FCount = 0;
};

} // namespace keymap
