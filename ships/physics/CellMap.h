#pragma once
// The filled cells of a grid by their key: an open-addressing table (linear probing, a power-of-two
// size kept at most half full) whose slots point into a pool of cells. A look-up hashes once and
// reads neighbouring slots, with no list to follow; a cell that empties goes back to the pool with
// the room its value holds, so cells filling and emptying as things move allocate nothing.
//
// Keys are any 64-bit values but the all-ones one, which marks an empty slot.

#include <cstddef>
#include <cstdint>
#include <vector>

template <class Value> class CellMap
{
public:
    static constexpr uint64_t kNoKey = ~uint64_t{0};

    // The value of the key's cell; null when it has none.
    const Value* Find(uint64_t key) const
    {
        const uint32_t cell = CellOf(key);
        return cell != kNoCell ? &m_cells[cell].value : nullptr;
    }
    Value* Find(uint64_t key)
    {
        const uint32_t cell = CellOf(key);
        return cell != kNoCell ? &m_cells[cell].value : nullptr;
    }

    // The value of the key's cell; a new cell starts with a value that was emptied, or a new one.
    Value& Get(uint64_t key)
    {
        size_t slot = HomeOf(key);
        for (; m_slots[slot].key != kNoKey; slot = (slot + 1) & m_mask)
        {
            if (m_slots[slot].key == key)
                return m_cells[m_slots[slot].cell].value;
        }
        if (2 * (m_count + 1) > m_slots.size())
        {
            Grow();
            for (slot = HomeOf(key); m_slots[slot].key != kNoKey; slot = (slot + 1) & m_mask)
            {
            }
        }
        uint32_t cell;
        if (m_unused.empty())
        {
            cell = static_cast<uint32_t>(m_cells.size());
            m_cells.emplace_back();
        }
        else
        {
            cell = m_unused.back();
            m_unused.pop_back();
        }
        m_cells[cell].key = key;
        m_slots[slot] = {key, cell};
        ++m_count;
        return m_cells[cell].value;
    }

    // Gives the key's cell back to the pool; its value keeps what it holds, so empty it first.
    void Erase(uint64_t key)
    {
        size_t hole = HomeOf(key);
        for (; m_slots[hole].key != key; hole = (hole + 1) & m_mask)
        {
            if (m_slots[hole].key == kNoKey)
                return;
        }
        m_cells[m_slots[hole].cell].key = kNoKey;
        m_unused.push_back(m_slots[hole].cell);
        --m_count;
        // Entries after the hole that probing would no longer reach move back into it.
        for (size_t next = (hole + 1) & m_mask; m_slots[next].key != kNoKey; next = (next + 1) & m_mask)
        {
            const size_t home = HomeOf(m_slots[next].key);
            const bool reachable = hole <= next ? hole < home && home <= next : hole < home || home <= next;
            if (reachable)
                continue;
            m_slots[hole] = m_slots[next];
            hole = next;
        }
        m_slots[hole] = Slot();
    }

    // Calls visit(key, value) for every cell, in no set order.
    template <class Visit> void ForEach(Visit visit) const
    {
        for (const Cell& cell : m_cells)
        {
            if (cell.key != kNoKey)
                visit(cell.key, cell.value);
        }
    }

    size_t Size() const { return m_count; }
    bool Empty() const { return m_count == 0; }

    // Forgets every cell and the pool with it.
    void Clear()
    {
        m_slots.assign(kFirstSize, Slot());
        m_mask = kFirstSize - 1;
        m_shift = kFirstShift;
        m_cells.clear();
        m_unused.clear();
        m_count = 0;
    }

private:
    static constexpr size_t kFirstSize = 1024;
    static constexpr uint32_t kNoCell = ~uint32_t{0};
    static constexpr int kFirstShift = 64 - 10;

    struct Slot
    {
        uint64_t key = kNoKey;
        uint32_t cell = 0;
    };
    struct Cell
    {
        uint64_t key = kNoKey;
        Value value{};
    };

    // The place of the key's cell in the pool; kNoCell when it has none.
    uint32_t CellOf(uint64_t key) const
    {
        for (size_t slot = HomeOf(key);; slot = (slot + 1) & m_mask)
        {
            if (m_slots[slot].key == key)
                return m_slots[slot].cell;
            if (m_slots[slot].key == kNoKey)
                return kNoCell;
        }
    }

    // A multiplicative hash onto the table's bits.
    size_t HomeOf(uint64_t key) const { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> m_shift); }

    void Grow()
    {
        const std::vector<Slot> old = std::move(m_slots);
        m_slots.assign(old.size() * 2, Slot());
        m_mask = m_slots.size() - 1;
        --m_shift;
        for (const Slot& entry : old)
        {
            if (entry.key == kNoKey)
                continue;
            size_t slot = HomeOf(entry.key);
            while (m_slots[slot].key != kNoKey)
                slot = (slot + 1) & m_mask;
            m_slots[slot] = entry;
        }
    }

    std::vector<Slot> m_slots = std::vector<Slot>(kFirstSize);
    size_t m_mask = kFirstSize - 1;
    int m_shift = kFirstShift;
    std::vector<Cell> m_cells;
    std::vector<uint32_t> m_unused;
    size_t m_count = 0;
};
