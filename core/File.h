#pragma once
// The one interface through which all data is read and written: disk files,
// memory files, the files of the virtual file system and text files.

#include "core/String.h"

#include <cstdint>
#include <limits>

// Mode bits given to File::Open and its relatives.
constexpr int32_t kFileRead = 0x01;
constexpr int32_t kFileWrite = 0x02;
// An existing file is deleted first and a new one is created.
constexpr int32_t kFileCreate = 0x04;
// When opening fails the file is created (and truncated).
constexpr int32_t kFileCreateOnFailure = 0x08;
// DiskFile: commit after each write. TextFile: write out all lines after each new line.
constexpr int32_t kFileFlushEach = 0x10;
// MemoryFile only: use the given memory in place instead of copying it.
constexpr int32_t kFileInPlace = 0x20;

// The largest size a file can have: positions and sizes are 32-bit.
constexpr int64_t kMaxFileSize = std::numeric_limits<int32_t>::max();

// Origins of File::Seek.
constexpr int32_t kSeekStart = 0;
constexpr int32_t kSeekCurrent = 1;
constexpr int32_t kSeekEnd = 2;

class File
{
public:
    // The implementation behind a File; a MemoryFile asks it to share another MemoryFile's memory.
    enum Kind : int32_t
    {
        kKindBase = 0,
        kKindDisk = 1,
        kKindMemory = 2,
    };

    File(const File&) = delete;
    File& operator=(const File&) = delete;
    // Implementations close themselves in their own destructors.
    virtual ~File();

    // Opens the named file with the mode bits; false when already open or on failure.
    virtual bool Open(const char* name, int32_t mode) = 0;
    // Closes the file; true when it was open.
    virtual bool Close();
    // Moves the position (origin kSeekStart, kSeekCurrent or kSeekEnd); false when closed or on failure.
    virtual bool Seek(int32_t offset, int32_t origin) = 0;
    // Reads count bytes; the count read goes to countRead when given. False when closed or on failure.
    virtual bool Read(void* buffer, int32_t count, int32_t* countRead) = 0;
    // Writes count bytes; the count written goes to countWritten when given. False when closed or on failure.
    virtual bool Write(const void* buffer, int32_t count, int32_t* countWritten) = 0;
    // True when open and at position 0.
    virtual bool IsAtStart() const;
    // True when open and the position equals the size.
    virtual bool IsEOF() const;
    // The size in bytes (in lines for a TextFile); -1 when closed or unknown.
    virtual int32_t Size() const;
    // The position; -1 when closed.
    virtual int32_t Tell() const;
    // Pushes written data on to its destination; false when closed or on failure.
    virtual bool Flush() = 0;

    // Reads a string record (an int32 length, then that many bytes without a terminator).
    // False when the file is not open for reading, the length is negative or exceeds the bytes
    // left, or a read fails; out is then empty.
    bool ReadString(String& out);

    // The implementation kind given at construction (base, disk or memory).
    Kind GetKind() const { return m_kind; }
    // The name given to Open; empty for files made otherwise.
    const String& GetName() const { return m_name; }
    // True from a successful open until Close.
    bool IsOpen() const { return m_open; }
    // The mode bits the file was opened with.
    int32_t GetMode() const { return m_mode; }

protected:
    explicit File(Kind kind = kKindBase) : m_kind(kind) {}
    // The position a Seek asks for, counted from the start, the position or the size; false for
    // an unknown origin or a result outside 0..2 GiB.
    bool SeekTarget(int32_t offset, int32_t origin, int32_t& target) const;

    Kind m_kind;
    String m_name;
    bool m_open = false;
    int32_t m_mode = 0;
    int32_t m_size = -1;
    int32_t m_position = -1;
};
