#pragma once
// The reader of the "LIBF" chunk container that binary meshes are stored in. It
// checks the header and hands every chunk's body to its subclass, which knows
// what the chunks mean. The file is copied into memory once; each body is a view
// into that copy, valid during OnChunk only.
//
// Layout (unsigned 32-bit little-endian words): "LIBF", an unused word, the
// version; then chunks back to back: id, size (counting the 12 header bytes),
// a third word, size - 12 bytes of body.

#include <cstdint>

class File;
class MemoryFile;

class ChunkFileReader
{
public:
    // The bytes "LIBF" read as a little-endian word.
    static constexpr uint32_t kMagic = 0x4642494C;

    virtual ~ChunkFileReader() = default;

    // Reads one unsigned 32-bit little-endian word at the file's position; false when the read
    // fails (fewer than 4 bytes left).
    static bool ReadWord(File& file, uint32_t& word);

    // Reads the open file: the header, the subclass's version check, then every chunk. True when
    // the header is sound and every chunk was accepted; false for a closed file, a wrong magic, a
    // refused version or chunk, or a chunk that is cut off or runs past the end. Logs nothing.
    bool Open(File& file);

protected:
    // True when the subclass can read files of this version.
    virtual bool CheckVersion(uint32_t version) = 0;
    // Reads one chunk's body (at position 0, as big as the body); false stops the reading with
    // failure. A chunk left unread is skipped.
    virtual bool OnChunk(uint32_t id, uint32_t third, File& body) = 0;

    // Reads the chunks from the file's position to its end, as for the file itself; formats whose
    // chunks hold chunks call it from OnChunk on the body. False at the first bad or refused chunk.
    bool ReadChunks(File& file);

    // The file given to Open (not owned); null before.
    File* m_source = nullptr;

private:
    // Reads the chunk at the view's position and moves past it, however much of the body was read.
    bool ReadChunk(MemoryFile& view);
};
