#pragma once
// Values by a 64-bit key, such as the filled cells of a grid: an open-addressing table (linear
// probing, a power-of-two size kept at most half full) holding each cell's value in its slot. A look-up hashes once and
// reads neighbouring slots, with no list to follow and no second place to fetch the value from; a
// slot that empties keeps the room its value holds for the next cell that takes it, so cells filling
// and emptying as things move seldom allocate.
//
// Keys are any 64-bit values but the all-ones one, which marks an empty slot. A value's address
// holds until the next Get or Erase.

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

template <class Value> class CellMap
{
public:
    static constexpr uint64_t kNoKey = ~uint64_t{0};

    // The value of the key's cell; null when it has none.
    const Value* Find(uint64_t key) const
    {
        const size_t slot = SlotOf(key);
        return m_slots[slot].key == key ? &m_slots[slot].value : nullptr;
    }
    Value* Find(uint64_t key)
    {
        const size_t slot = SlotOf(key);
        return m_slots[slot].key == key ? &m_slots[slot].value : nullptr;
    }

    // The value of the key's cell; a new cell starts with the value its slot was left with.
    Value& Get(uint64_t key)
    {
        size_t slot = SlotOf(key);
        if (m_slots[slot].key == key)
            return m_slots[slot].value;
        if (2 * (m_count + 1) > m_slots.size())
        {
            Grow();
            slot = SlotOf(key);
        }
        m_slots[slot].key = key;
        ++m_count;
        return m_slots[slot].value;
    }

    // Takes the key's cell out; its value stays with the slot, so empty it first.
    void Erase(uint64_t key)
    {
        size_t hole = SlotOf(key);
        if (m_slots[hole].key != key)
            return;
        --m_count;
        // Entries after the hole that probing would no longer reach move back into it.
        for (size_t next = (hole + 1) & m_mask; m_slots[next].key != kNoKey; next = (next + 1) & m_mask)
        {
            const size_t home = HomeOf(m_slots[next].key);
            const bool reachable = hole <= next ? hole < home && home <= next : hole < home || home <= next;
            if (reachable)
                continue;
            std::swap(m_slots[hole], m_slots[next]);
            hole = next;
        }
        m_slots[hole].key = kNoKey;
    }

    // Calls visit(key, value) for every cell, in no set order.
    template <class Visit> void ForEach(Visit visit) const
    {
        for (const Slot& slot : m_slots)
        {
            if (slot.key != kNoKey)
                visit(slot.key, slot.value);
        }
    }

    size_t Size() const { return m_count; }
    bool Empty() const { return m_count == 0; }

    // Forgets every cell and the room their values held.
    void Clear()
    {
        m_slots.assign(kFirstSize, Slot());
        m_mask = kFirstSize - 1;
        m_shift = kFirstShift;
        m_count = 0;
    }

private:
    static constexpr size_t kFirstSize = 1024;
    static constexpr int kFirstShift = 64 - 10;

    struct Slot
    {
        uint64_t key = kNoKey;
        Value value{};
    };

    // A multiplicative hash onto the table's bits.
    size_t HomeOf(uint64_t key) const { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> m_shift); }

    // The slot holding the key, or the empty one where probing for it stops.
    size_t SlotOf(uint64_t key) const
    {
        size_t slot = HomeOf(key);
        while (m_slots[slot].key != key && m_slots[slot].key != kNoKey)
            slot = (slot + 1) & m_mask;
        return slot;
    }

    void Grow()
    {
        std::vector<Slot> old = std::move(m_slots);
        m_slots.assign(old.size() * 2, Slot());
        m_mask = m_slots.size() - 1;
        --m_shift;
        for (Slot& entry : old)
        {
            if (entry.key != kNoKey)
                m_slots[SlotOf(entry.key)] = std::move(entry);
        }
    }

    std::vector<Slot> m_slots = std::vector<Slot>(kFirstSize);
    size_t m_mask = kFirstSize - 1;
    int m_shift = kFirstShift;
    size_t m_count = 0;
};
