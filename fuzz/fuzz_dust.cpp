// Feeds arbitrary bytes to the dust cloud readers: as a cloud stream and as the saved record (file
// name, transform, stream). Whatever loads is drawn, spun, saved and read back.

#include "core/MemoryStream.h"
#include "effects/DustFX.h"
#include "fuzz/EffectsWorld.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{
// Builds the cloud's quads, spins it, then saves it and reads the save back into another cloud.
void Exercise(DustFX& cloud, bool record)
{
    cloud.Render(0.5f);
    cloud.UpdatePass2(1.0f / 30.0f);
    MemoryStream saved(0);
    if (!(record ? cloud.SaveState(saved) : cloud.SaveToStream(saved)))
        return;
    DustFX copy;
    if (!(record ? copy.LoadState(saved) : copy.LoadFromStream(saved)))
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1u << 16)
        return 0;
    EffectsWorld::Get("dust");
    for (const bool record : {false, true})
    {
        MemoryStream in(0);
        in.Write(data, static_cast<unsigned>(size));
        DustFX cloud;
        if (record ? cloud.LoadState(in) : cloud.LoadFromStream(in))
            Exercise(cloud, record);
    }
    return 0;
}
