#pragma once
// A file on the disk, read and written through the system's low-level file
// handles. Names are relative to the program folder (the current folder).

#include "core/File.h"

class DiskFile final : public File
{
public:
    DiskFile() : File(kKindDisk) {}
    ~DiskFile() override;

    // Opens the named file (see the kFile* mode bits); false when already open, when neither
    // read nor write is asked, or when the file cannot be opened or is over 2 GiB.
    bool Open(const char* name, int32_t mode) override;
    // Closes the handle; true when it was open.
    bool Close() override;
    // Moves to offset from the origin; false when closed or the result lies outside 0..2 GiB.
    bool Seek(int32_t offset, int32_t origin) override;
    // Reads up to count bytes (a short read at the end succeeds); false when closed,
    // not opened for reading, or on an error.
    bool Read(void* buffer, int32_t count, int32_t* countRead) override;
    // Writes count bytes, committing them with kFileFlushEach; false when closed,
    // not opened for writing, or on an error.
    bool Write(const void* buffer, int32_t count, int32_t* countWritten) override;
    // Commits written data to the disk; false when closed or on failure.
    bool Flush() override;

private:
    int m_handle = -1;
};

// True when a DiskFile of that name can be opened for reading.
bool FileExists(const char* name);
