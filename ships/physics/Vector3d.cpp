/*
 * Stores a double as two 32-bit words, low half first, and joins them again on reading; a vector
 * is three such doubles.
 */
#include "ships/physics/Vector3d.h"

#include "core/Stream.h"

#include <bit>
#include <cstdint>

bool DoubleCodec::Write(StreamOut& out, double value)
{
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    return out.WriteUInt32(uint32_t(bits)) && out.WriteUInt32(uint32_t(bits >> 32));
}

bool DoubleCodec::Write(StreamOut& out, const Vector3d& value)
{
    return Write(out, value.x) && Write(out, value.y) && Write(out, value.z);
}

bool DoubleCodec::Read(StreamIn& in, double& target)
{
    uint32_t low = 0;
    uint32_t high = 0;
    if (!in.ReadUInt32(low) || !in.ReadUInt32(high))
        return false;
    target = std::bit_cast<double>(uint64_t(high) << 32 | low);
    return true;
}

bool DoubleCodec::Read(StreamIn& in, Vector3d& target)
{
    // Collected in a local first, so a stream that fails at y or z does not leave the target half
    // overwritten.
    Vector3d read;
    if (!Read(in, read.x) || !Read(in, read.y) || !Read(in, read.z))
        return false;
    target = read;
    return true;
}
