#pragma once
// A file whose whole content is in memory: a copy of (part of) another file,
// a copy of or a view onto a buffer, or an empty buffer to write into. Its
// size is the size of its buffer, which includes any growth slack beyond the
// last byte written.

#include "core/File.h"

#include <cstdint>
#include <memory>

class MemoryFile final : public File
{
public:
    MemoryFile() : File(kKindMemory) {}
    ~MemoryFile() override;

    // Opens the named file through the virtual file system and keeps a copy of its content;
    // false when already open or the file cannot be read.
    bool Open(const char* name, int32_t mode) override;
    // Holds size bytes of source from offset (cut at the source's end). With kFileInPlace and a
    // MemoryFile source it shares the source's memory, which must then outlive this file and not
    // grow; otherwise it copies the bytes and leaves the source's position as it was. False when
    // already open, the source is closed, the range is invalid or reading fails.
    bool OpenView(File& source, int32_t offset, int32_t size, int32_t mode);
    // OpenView over the whole source.
    bool OpenFile(File& source, int32_t mode);
    // Holds size bytes of data: in place with kFileInPlace (the caller keeps the memory alive
    // and owns it), else a copy. False when already open or the size is negative.
    bool OpenBuffer(void* data, int32_t size, int32_t mode);
    // Holds a new zero-filled buffer of size bytes; false when already open or the size is negative.
    bool Create(int32_t size, int32_t mode);

    // Releases the buffer when it is this file's own; true when it was open.
    bool Close() override;
    // Moves the position (past the end is allowed); false when closed or the result is negative
    // or over 2 GiB, the position then unchanged.
    bool Seek(int32_t offset, int32_t origin) override;
    // Reads exactly count bytes; false, reading nothing, when they are not all there.
    bool Read(void* buffer, int32_t count, int32_t* countRead) override;
    // Writes count bytes, growing the buffer (zero-filled) when they pass the end; a view onto
    // memory not owned is copied into an owned buffer first. False when closed or past 2 GiB.
    bool Write(const void* buffer, int32_t count, int32_t* countWritten) override;
    // Nothing to push on; true when open.
    bool Flush() override;

    // The content, or null when closed. Valid until the next Write or Close.
    const uint8_t* GetData() const { return m_data; }

private:
    // Makes this file own a zero-filled buffer of at least capacity bytes holding the current content.
    void Reallocate(int64_t capacity);
    void Opened(int32_t mode, int32_t size);

    uint8_t* m_data = nullptr;
    // The buffer this file owns; null for memory it only looks at.
    std::unique_ptr<uint8_t[]> m_ownedData;
    // Bytes of the owned buffer; the bytes past the size are always zero.
    int64_t m_capacity = 0;
};
