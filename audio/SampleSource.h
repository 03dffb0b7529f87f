#pragma once
// A source of PCM bytes of a known format: the WAV files of the sound effects
// are read whole through one, the music streams pull from one bit by bit.

#include <cstdint>

class SampleSource
{
public:
    SampleSource() = default;
    SampleSource(const SampleSource&) = delete;
    SampleSource& operator=(const SampleSource&) = delete;
    virtual ~SampleSource() = default;

    // Reads the header and makes the source ready; true on success.
    virtual bool Open() = 0;
    // Copies up to bytes PCM bytes into the buffer; the count copied, 0 at the end.
    virtual uint32_t Read(void* buffer, uint32_t bytes) = 0;
    // Goes back to the first PCM byte; true on success.
    virtual bool Reset() = 0;

    // Stores the format and the block alignment (bytes per frame) computed from it.
    void SetFormat(int32_t channels, int32_t rate, int32_t bits);
    // The length in seconds: whole frames of the data over the rate; 0 without a format.
    float GetLength() const;

    uint32_t GetPosition() const { return m_position; }
    uint32_t GetDataSize() const { return m_dataSize; }
    int32_t GetChannels() const { return m_channels; }
    int32_t GetRate() const { return m_rate; }
    int32_t GetBits() const { return m_bits; }
    int32_t GetBlockAlign() const { return m_blockAlign; }

protected:
    // PCM bytes delivered since the start or the last reset.
    uint32_t m_position = 0;
    uint32_t m_dataSize = 0;
    int32_t m_channels = 1;
    int32_t m_rate = 11050;
    int32_t m_bits = 0;
    int32_t m_blockAlign = 0;
};
