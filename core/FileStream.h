#pragma once
// Streams over a File they own: opened by path through the virtual file system,
// or handed over by a caller that opened the File itself. A stream whose file
// could not be opened fails every transfer.

#include "core/Stream.h"

#include <memory>

class File;

class FileStreamIn final : public StreamIn
{
public:
    // Opens the path (either separator) for reading through the virtual file system.
    explicit FileStreamIn(const char* path);
    // Takes over an opened file (null: a stream without a file).
    explicit FileStreamIn(std::unique_ptr<File> file);
    // Deletes (and so closes) the file.
    ~FileStreamIn() override;

    // True when the stream has a file.
    bool IsOpen() const { return m_file != nullptr; }
    // Reads exactly count bytes (the file decides whether a short read fails); false without a file.
    bool Read(void* buffer, unsigned count) override;
    // The file's position, 0 without a file.
    int Tell() const override;
    // The size of the whole file, 0 without a file.
    int Size() const override;
    // The bytes from the position to the end of the file, 0 without a file.
    int64_t BytesLeft() const override;

private:
    std::unique_ptr<File> m_file;
};

class FileStreamOut final : public StreamOut
{
public:
    // Opens (creates or truncates) the path (either separator) for writing through the virtual
    // file system. The file is written in place: a file written whole (a save, a profile) is
    // assembled in a MemoryStream and handed to WriteWholeFile instead.
    explicit FileStreamOut(const char* path);
    // Takes over an opened file (null: a stream without a file).
    explicit FileStreamOut(std::unique_ptr<File> file);
    // Deletes (and so closes) the file.
    ~FileStreamOut() override;

    // True when the stream has a file.
    bool IsOpen() const { return m_file != nullptr; }
    // Writes count bytes through the file; false without a file or when the file fails.
    bool Write(const void* buffer, unsigned count) override;

private:
    std::unique_ptr<File> m_file;
};
