#pragma once
// A stream over a growing byte buffer that is read and written at once: savers
// assemble a block in it and copy it into the real stream with a length prefix,
// loaders take the whole block first and then read the records out of it.

#include "core/Stream.h"

#include <vector>

class MemoryStream final : public StreamIn, public StreamOut
{
public:
    // A buffer of initialLength zero bytes (none when negative), nothing written yet.
    explicit MemoryStream(int initialLength);

    // Copies the next count unread bytes; false, consuming nothing, when fewer remain.
    bool Read(void* buffer, unsigned count) override;
    // The read position.
    int Tell() const override;
    // The number of bytes not yet read.
    int Size() const override;
    // The number of bytes not yet read.
    int64_t BytesLeft() const override;

    // Appends count bytes, compacting and then growing the buffer as needed; false only
    // when the stream would pass 2 GiB.
    bool Write(const void* buffer, unsigned count) override;

    // Writes the unread bytes as a block (uint32 count, then the bytes) without consuming
    // them; true when every write succeeded.
    bool SaveTo(StreamOut& out) const;
    // Replaces the whole content with a block read from in; false when the count cannot be
    // read, exceeds what in has left, or the bytes cannot be read; the stream is then empty.
    bool LoadFrom(StreamIn& in);

private:
    std::vector<unsigned char> m_buffer; // all of it addressable
    int m_readPos = 0;
    int m_writePos = 0;
};
