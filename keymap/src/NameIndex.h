#pragma once

#include "Bits.h"
#include "Platform.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace keymap {

// The key every index of this process hashes with: drawn once from the system's random
// source, so that names chosen to collide under one process's key scatter under another's.
// Tests may set it before they make an index.
THashKey& ProcessHashKey();

// Finds items by name, letter case aside, without a scan per look-up: open addressing over the
// first item of each name, by a keyed hash that folds letter case, never more than three
// quarters full. The items are the owner's (a list's lines, a section's entries): the index keeps
// their numbers and their names' hashes, and asks the owner for an item's name, through
// NameOf(Item), only where the hashes agree.
class TNameIndex {
public:
    using THash = std::uint32_t;

    // Trivial, so that a new table is cleared at once rather than slot by slot.
    struct TSlot {
        THash Hash;
        std::uint32_t Item; // the item's number + 1; 0 for a free slot
    };

    TNameIndex() : FKey(ProcessHashKey()) {}

    // The hash the index takes for Name. Two indexes of the same key agree on it, so that a
    // name hashed for one serves the other.
    [[nodiscard]] THash HashOf(std::string_view Name) const {
        return static_cast<THash>(platform::CaseHash(Name, FKey));
    }
    [[nodiscard]] bool SameSeed(const TNameIndex& Other) const { return FKey == Other.FKey; }

    // The slots a look-up of every name indexed visits in all: the names' count when none
    // shares a first slot. For tests, which judge the hash by it.
    [[nodiscard]] std::size_t ProbesToFindAll() const {
        std::size_t Probes = 0;
        for (std::size_t At = 0; At < FSlots.size(); ++At) {
            if (FSlots[At].Item != 0) {
                Probes += ((At - (FSlots[At].Hash & Mask())) & Mask()) + 1;
            }
        }
        return Probes;
    }

    // The number of names indexed.
    [[nodiscard]] std::size_t Count() const { return FCount; }

    void Clear() {
        FSlots.clear();
        FCount = 0;
    }

    // Room for Count names in all, each slot moved at most once while it grows.
    void Reserve(std::size_t Count) {
        if (Count * 4 > FSlots.size() * 3) {
            Grow(Count);
        }
    }

    // Starts fetching the slot where a name of that hash is looked for, so that a look-up soon
    // after does not wait for memory.
    void Prefetch(THash Hash) const {
        if (!FSlots.empty()) {
            keymap::Prefetch(&FSlots[Hash & Mask()]);
        }
    }

    // The slot of the first item named Name, or the free slot where it would go: one probe
    // serves the look-up and the insertion. There must be a free slot (Reserve first).
    template <class TNameOf> TSlot& Probe(std::string_view Name, THash Hash, TNameOf&& NameOf) {
        std::size_t At = Hash & Mask();
        for (; FSlots[At].Item != 0; At = (At + 1) & Mask()) {
            if (FSlots[At].Hash == Hash && platform::SameText(NameOf(FSlots[At].Item - 1), Name)) {
                break;
            }
        }
        return FSlots[At];
    }

    static constexpr std::size_t NoItem = static_cast<std::size_t>(-1);

    // The first item named Name, or NoItem.
    template <class TNameOf>
    [[nodiscard]] std::size_t Find(std::string_view Name, THash Hash, TNameOf&& NameOf) const {
        if (FSlots.empty()) {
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
    void Grow(std::size_t Count) {
        std::size_t Size = std::max<std::size_t>(16, FSlots.size());
        while (Count * 4 > Size * 3) {
            Size *= 2;
        }
        std::vector<TSlot> Old(Size, TSlot{0, 0});
        Old.swap(FSlots);
        for (const TSlot& Slot : Old) {
            if (Slot.Item != 0) {
                std::size_t At = Slot.Hash & Mask();
                while (FSlots[At].Item != 0) {
                    At = (At + 1) & Mask();
                }
                FSlots[At] = Slot;
            }
        }
    }

    [[nodiscard]] std::size_t Mask() const { return FSlots.size() - 1; }

    THashKey FKey;
    std::vector<TSlot> FSlots;
    std::size_t FCount = 0;
};

} // namespace keymap
