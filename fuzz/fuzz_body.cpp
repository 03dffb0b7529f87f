// Feeds arbitrary bytes to a hull body's saved form, runs the body a few ticks with pushes, then
// saves it and loads the save again, which must succeed: whatever a load took in, the body it
// leaves is sound.

#include "core/MemoryStream.h"
#include "ships/physics/KinematicCarcass.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A body's record is a few kilobytes; larger inputs only make bigger worlds to step.
    if (size > 1u << 16)
        return 0;
    KinematicCarcass body({}, Quaternion::kIdentity, 10.0, KinematicCarcass::kHullDamping, 1.0f, 1.0f, 1.0f,
                          KinematicCarcass::kHullReserved, KinematicCarcass::kHullRestSpeed);
    MemoryStream in(0);
    in.Write(data, static_cast<unsigned>(size));
    body.Load(in);

    const float ticks[] = {1.0f / 30, 0.1f, 0.04f};
    for (int i = 0; i < 3; ++i)
    {
        body.AddImpulse({1.0, 0.0, 2.0}, i);
        body.ApplyImpulseAtPosition({0.0, -3.0, 0.5}, body.GetParticlePosition(i + 1));
        body.Update(ticks[i]);
    }
    body.GetOrientation();
    body.SetOrientation(Quaternion::FromAxisAngle(Vector3::kAxisY, 1.0f));

    MemoryStream saved(0);
    body.Save(saved);
    KinematicCarcass reloaded({}, Quaternion::kIdentity, 1.0, KinematicCarcass::kHullDamping, 1.0f, 1.0f,
                              1.0f, KinematicCarcass::kHullReserved, KinematicCarcass::kHullRestSpeed);
    if (!reloaded.Load(saved))
        __builtin_trap();
    return 0;
}
