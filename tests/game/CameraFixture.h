#pragma once
// A root with what the cameras reach: the layers a scene camera joins, and an
// engine whose projection gives the target cameras their field of view.

#include "engine/Engine3D.h"
#include "tests/engine/EngineFixture.h"

#include <cmath>
#include <memory>

class CameraFixture : public EngineFixture
{
protected:
    // A 60 degree horizontal field of view; without a screen the height is 0.75 of the width.
    static constexpr float kFovDegrees = 60.0f;

    void SetUp() override
    {
        EngineFixture::SetUp();
        g_Root->Set(std::make_unique<Engine3D>())->SetProjection(kFovDegrees, 0.1f, 1000.0f);
    }

    // How close a target camera may come to a target of that radius.
    static float MinimumDistance(float radius)
    {
        return radius / std::tan(Root::Find<Engine3D>()->GetHalfFovY()) * 1.5f;
    }
};
