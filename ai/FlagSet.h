#pragma once
// The base of every receiver of AI command messages (the pilot AI, carcasses,
// modules): the word of the command type bits the receiver accepts, saved as
// 4 bytes, and the receiver's handling of a message.

#include "core/Serializable.h"

#include <cstdint>

class Command;

class FlagSet : public Serializable
{
public:
    // Accepts nothing (word 0).
    FlagSet() = default;

    // Writes the word (4 bytes, no separator); the result of the write.
    virtual bool Save(StreamOut& out);
    // Reads the word back; false, word untouched, when it cannot be read.
    virtual bool Load(StreamIn& in);
    // The receiver's handling of a message it is handed for the length of the call; non-zero
    // when it took the message.
    virtual int OnCommand(Command* command) = 0;

    bool SaveState(StreamOut& out) override { return Save(out); }
    bool LoadState(StreamIn& in) override { return Load(in); }

    // Adds the bits to the word.
    void Set(uint32_t bits) { m_flags |= bits; }
    // Removes the bits from the word.
    void Clear(uint32_t bits) { m_flags &= ~bits; }
    // The word of accepted type bits.
    uint32_t GetFlags() const { return m_flags; }

private:
    uint32_t m_flags = 0;
};
