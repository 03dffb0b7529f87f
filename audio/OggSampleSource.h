#pragma once
// The source that decodes an Ogg Vorbis file of the virtual file system into
// 16-bit PCM for a stream, through vorbisfile reading the program's own File.

#include "audio/SampleSource.h"

#include <memory>

class File;
struct OggVorbis_File;

class OggSampleSource final : public SampleSource
{
public:
    // Takes over a file opened for reading (or null, which never opens).
    explicit OggSampleSource(std::unique_ptr<File> file);
    // Closes the decoder when it was opened, then the file.
    ~OggSampleSource() override;

    // Opens the decoder and takes the format; false for a missing file, data that is not Ogg
    // Vorbis, a stream without header information or an empty stream.
    bool Open() override;
    // Decodes up to bytes of PCM; the count delivered. Ends early at the end of the file, at a
    // change of format in a chained file, or after a run of damaged packets.
    uint32_t Read(void* buffer, uint32_t bytes) override;
    // Back to the first sample; true when the decoder can seek there.
    bool Reset() override;

private:
    std::unique_ptr<File> m_file;
    bool m_opened = false;
    std::unique_ptr<OggVorbis_File> m_vorbis;
};
