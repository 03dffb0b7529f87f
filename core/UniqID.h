#pragma once
// The program-wide id by which game objects refer to each other in saves and
// scripts. 0 means "no object". One counter, starting at 1 and never lowered or
// saved, holds the next id to give out; every id stored from elsewhere (a save,
// XML, a script) raises it past that id, so ids given out later never collide
// with ids that already exist.

#include <cstdint>

class UniqID
{
public:
    // No object (0).
    constexpr UniqID() = default;
    // Holds the id and raises the counter past it.
    explicit UniqID(uint32_t id) { Set(id); }

    // The id; 0 for no object.
    constexpr uint32_t Get() const { return m_id; }
    // Stores the id; a non-zero id raises the counter to id + 1 when it is lower.
    void Set(uint32_t id);
    // True when the id names an object (is not 0).
    constexpr bool IsValid() const { return m_id != 0; }

    constexpr bool operator==(const UniqID& other) const = default;

    // Gives out the counter's value as a new id and advances the counter.
    static UniqID Next();
    // Raises the counter to id + 1 when it is lower (unsigned).
    static void RaiseCounter(uint32_t id);
    // The next id the counter will give out.
    static uint32_t GetCounter();

private:
    uint32_t m_id = 0;
};
