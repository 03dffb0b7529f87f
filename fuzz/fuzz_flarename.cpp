// Feeds arbitrary bytes as the name of a FLARE reference point to the glow flare's code reader, then
// animates the flare it gave.

#include "effects/FlareLayer.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string name(reinterpret_cast<const char*>(data), size);
    GlowFlare flare;
    flare.ParseName(name.c_str());
    for (int i = 0; i < 4; ++i)
        flare.Update(0.4f);
    return 0;
}
