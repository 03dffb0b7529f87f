// Feeds arbitrary bytes to the interface's saved state, the first byte choosing the record: 0 the
// battle camera's, any other the interface's own (the selection with its groups, then the
// tutorial). A record that loads is restored, saved, and must load again; the interface's record
// must then save byte for byte as before.

#include "core/MemoryStream.h"
#include "engine/Camera.h"
#include "game/CameraManager.h"
#include "game/Root.h"
#include "interface/CameraModeController.h"
#include "interface/GameInterface.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{
void SetUpCameras()
{
    g_Root = new Root();
    static Camera camera;
    g_Root->Set(std::make_unique<CameraManager>())->SetCamera(&camera);
}

std::vector<uint8_t> Contents(MemoryStream& stream)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(stream.BytesLeft()));
    if (!bytes.empty())
        stream.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
    return bytes;
}

void FuzzCamera(MemoryStream& in)
{
    CameraManager& cameras = *Root::GetCameraManager();
    CameraModeController modes;
    if (modes.Load(in))
    {
        modes.RestoreAfterLoad();
        cameras.Update(1.0f / 30.0f);
        MemoryStream saved(0);
        CameraModeController again;
        // The free camera a restored unknown mode leaves has nothing to save; every other does.
        if (modes.Save(saved) && !again.Load(saved))
            __builtin_trap();
    }
    cameras.Update(1.0f / 30.0f);
    cameras.AttachController(nullptr, 0.0f);
}

void FuzzInterface(MemoryStream& in)
{
    GameInterface face;
    if (!face.Load(in))
        return;
    MemoryStream saved(0);
    if (!face.Save(saved))
        __builtin_trap();
    const std::vector<uint8_t> bytes = Contents(saved);
    MemoryStream again(0);
    again.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
    GameInterface copy;
    MemoryStream resaved(0);
    if (!copy.Load(again) || !copy.Save(resaved) || Contents(resaved) != bytes)
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = (SetUpCameras(), true);
    static_cast<void>(ready);
    if (size < 1 || size > 1u << 16)
        return 0;
    MemoryStream in(0);
    in.Write(data + 1, static_cast<unsigned>(size - 1));
    if (data[0] == 0)
        FuzzCamera(in);
    else
        FuzzInterface(in);
    return 0;
}
