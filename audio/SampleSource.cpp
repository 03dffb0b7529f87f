/*
 * Keeps the PCM format and derives the frame size and playing time from it.
 */
#include "audio/SampleSource.h"

void SampleSource::SetFormat(int32_t channels, int32_t rate, int32_t bits)
{
    m_channels = channels;
    m_rate = rate;
    m_bits = bits;
    // Stereo at 16 bits: 2 * 16 / 8 = 4.
    m_blockAlign = channels * bits / 8;
}

float SampleSource::GetLength() const
{
    if (m_blockAlign <= 0 || m_rate <= 0)
        return 0.0f;
    return static_cast<float>(m_dataSize / static_cast<uint32_t>(m_blockAlign)) / static_cast<float>(m_rate);
}
