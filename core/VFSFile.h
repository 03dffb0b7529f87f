#pragma once
// A file of the virtual file system, open on a handle of the file library.
// Only the VFS makes them, already open; closed, they cannot be reopened.
// One thread at a time may use a VFSFile.

#include "core/File.h"

#include <cstdint>

struct PHYSFS_File;

class VFSFile final : public File
{
public:
    // Takes over an open handle; mode is kFileRead, or kFileWrite for writing and appending.
    VFSFile(const char* name, PHYSFS_File* handle, int32_t mode);
    // Closes the handle when still open.
    ~VFSFile() override;

    // Always false: a VFSFile is opened by the VFS.
    bool Open(const char* name, int32_t mode) override;
    // Closes the handle; the library's answer, false when not open. The file is closed either way.
    bool Close() override;
    // Moves to offset from the start, from the position, or back from the end; false when closed,
    // for another origin or when the library fails.
    bool Seek(int32_t offset, int32_t origin) override;
    // Reads count bytes; true only when all of them arrived.
    bool Read(void* buffer, int32_t count, int32_t* countRead) override;
    // Writes count bytes; true only when all of them were written.
    bool Write(const void* buffer, int32_t count, int32_t* countWritten) override;
    // True when open and at position 0.
    bool IsAtStart() const override;
    // True when open and the position equals the size.
    bool IsEOF() const override;
    // The length in bytes; -1 when closed or unknown.
    int32_t Size() const override;
    // The position; -1 when closed or unknown.
    int32_t Tell() const override;
    // Writes out the library's buffer; false when closed or on failure.
    bool Flush() override;

private:
    PHYSFS_File* m_handle;
};
