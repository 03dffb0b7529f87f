// Feeds arbitrary bytes to the interface's saved state: the battle camera's record. A record that
// loads is restored, saved, and must load again; whatever loads, the camera manager is left with a
// controller it can run.

#include "core/MemoryStream.h"
#include "engine/Camera.h"
#include "game/CameraManager.h"
#include "game/Root.h"
#include "interface/CameraModeController.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace
{
Camera* SetUpCameras()
{
    g_Root = new Root();
    static Camera camera;
    g_Root->Set(std::make_unique<CameraManager>())->SetCamera(&camera);
    return &camera;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Camera* const camera = SetUpCameras();
    static_cast<void>(camera);
    if (size > 1u << 16)
        return 0;
    CameraManager& cameras = *Root::GetCameraManager();
    MemoryStream in(0);
    in.Write(data, static_cast<unsigned>(size));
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
    return 0;
}
