/*
 * Reads a chunk container by walking nested in-memory views. Open copies the source, checks the
 * three header words and passes the rest to ReadChunks, which calls ReadChunk until its view ends.
 * ReadChunk checks one header, gives OnChunk a view of just that body and then moves on.
 */
#include "core/ChunkFileReader.h"

#include "core/MemoryFile.h"

namespace
{
constexpr int32_t kHeaderSize = 12;
constexpr int32_t kViewMode = kFileRead | kFileInPlace;
} // namespace

bool ChunkFileReader::ReadWord(File& file, uint32_t& word)
{
    unsigned char bytes[4];
    if (!file.Read(bytes, sizeof bytes, nullptr))
        return false;
    // The top byte is widened to unsigned before the shift, since a value of 128 or more would not
    // fit a signed int.
    word = bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    return true;
}

bool ChunkFileReader::Open(File& file)
{
    if (!file.IsOpen())
        return false;
    m_source = &file;
    MemoryFile copy;
    if (!copy.OpenFile(file, kFileRead))
        return false;
    uint32_t magic = 0;
    uint32_t unused = 0;
    uint32_t version = 0;
    if (!ReadWord(copy, magic) || !ReadWord(copy, unused) || !ReadWord(copy, version))
        return false;
    if (magic != kMagic || !CheckVersion(version))
        return false;
    return ReadChunks(copy);
}

bool ChunkFileReader::ReadChunks(File& file)
{
    MemoryFile view;
    if (!view.OpenView(file, file.Tell(), file.Size() - file.Tell(), kViewMode))
        return false;
    while (!view.IsEOF())
    {
        if (!ReadChunk(view))
            return false;
    }
    return true;
}

bool ChunkFileReader::ReadChunk(MemoryFile& view)
{
    if (view.Size() - view.Tell() < kHeaderSize)
        return false;
    uint32_t id = 0;
    uint32_t size = 0;
    uint32_t third = 0;
    if (!ReadWord(view, id) || !ReadWord(view, size) || !ReadWord(view, third))
        return false;
    const int32_t bodyStart = view.Tell();
    // The lower bound is tested first because size is unsigned: a size of 5 minus 12 would wrap to
    // a huge number. A size of 20 needs 8 bytes left in the view.
    if (size < kHeaderSize || size - kHeaderSize > static_cast<uint32_t>(view.Size() - bodyStart))
        return false;
    const int32_t bodySize = static_cast<int32_t>(size - kHeaderSize);

    MemoryFile body;
    if (!body.OpenView(view, bodyStart, bodySize, kViewMode) || !OnChunk(id, third, body))
        return false;
    // The position is set from the chunk's size, so the next header is found even when OnChunk
    // read nothing.
    return view.Seek(bodyStart + bodySize, kSeekStart);
}
