#pragma once
// The reader of uncompressed RIFF/WAVE files: 8- or 16-bit PCM, mono or stereo.

#include "audio/SampleSource.h"

#include <memory>

class File;

class WAV_SampleSource final : public SampleSource
{
public:
    // Takes over a file opened for reading (or null, which never opens).
    explicit WAV_SampleSource(std::unique_ptr<File> file);
    ~WAV_SampleSource() override;

    // Walks the chunks for the format and the first data chunk; false for every file that is
    // not a usable WAV file, logging only a missing RIFF/WAVE header.
    bool Open() override;
    // Reads up to bytes of the data chunk's bytes not yet delivered; the count read.
    uint32_t Read(void* buffer, uint32_t bytes) override;
    // Back to the first PCM byte; the result of the file's seek.
    bool Reset() override;

private:
    // Seeks to the first chunk (after the RIFF header) with that id and more than 15 bytes;
    // leaves the file after its chunk header and its size in size. False when none is found.
    bool FindChunk(uint32_t id, uint32_t& size);

    std::unique_ptr<File> m_file;
    int32_t m_dataStart = 0;
};
