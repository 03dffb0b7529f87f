#include "effects/SkyBox.h"
#include "engine/LayerId.h"
#include "engine/TextureManager.h"
#include "engine/TextureResource.h"
#include "tests/engine/EngineFixture.h"

#include <cmath>
#include <string>

namespace
{
using SkyBoxTest = EngineFixture;

TEST_F(SkyBoxTest, NormalsPointIntoTheBoxAndTheFaceBehindTheViewIsSkipped)
{
    SkyBox box(500.0f);
    EXPECT_TRUE(box.IsInLayer(*Layers().GetLayer(LAYER_FONEPLANES)));
    const Vector3 expected[SkyBox::kFaceCount] = {{-1, 0, 0}, {1, 0, 0},  {0, -1, 0},
                                                  {0, 1, 0},  {0, 0, -1}, {0, 0, 1}};
    for (int32_t k = 0; k < SkyBox::kFaceCount; ++k)
    {
        SCOPED_TRACE(SkyBox::kFaceSuffix[k]);
        const Vector3& n = box.GetFaceNormal(k);
        EXPECT_NEAR(n.x, expected[k].x, 1e-6f);
        EXPECT_NEAR(n.y, expected[k].y, 1e-6f);
        EXPECT_NEAR(n.z, expected[k].z, 1e-6f);
        // Every corner lies on the cube of half size 250.
        for (int32_t c = 0; c < 4; ++c)
        {
            const Vector3& p = box.GetCorner(k * 4 + c).position;
            EXPECT_FLOAT_EQ(std::fmax(std::fabs(p.x), std::fmax(std::fabs(p.y), std::fabs(p.z))), 250.0f);
        }
        // Looking at "FR" (+z) hides only "BK", whose inward normal is the viewing direction.
        EXPECT_EQ(box.IsFaceDrawn(k, {0, 0, 1}, 0.6f), k != 5);
    }
}

TEST_F(SkyBoxTest, FacesAreAskedForInTableOrderAndMissingOnesFail)
{
    g_Root->Set(std::make_unique<TextureManager>()); // no device: every texture fails to load
    SkyBox box(10.0f);
    EXPECT_FALSE(box.LoadTextures("sky/nebula"));
    for (int32_t k = 0; k < SkyBox::kFaceCount; ++k)
    {
        const TextureResource* texture = box.GetFaceTexture(k).Get();
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(std::string(texture->GetName().c_str()),
                  std::string("sky/nebula_") + SkyBox::kFaceSuffix[k] + ".dds");
        EXPECT_EQ(texture->GetRefCount(), 1);
    }
    // Loading again replaces each face and gives the old reference back.
    box.LoadTextures("sky/nebula");
    EXPECT_EQ(box.GetFaceTexture(0).Get()->GetRefCount(), 1);
}

TEST_F(SkyBoxTest, RotationTurnsTheBoxOnlyWhileSwitchedOn)
{
    SkyBox box(10.0f);
    box.UpdatePass2(1.0f);
    EXPECT_FLOAT_EQ(box.GetLocalTransform().rotation.w, 1.0f);
    box.SetRotation(0.0f, 0.5f, 0.0f);
    box.UpdatePass2(1.0f);
    box.UpdatePass2(1.0f);
    // One radian about +y in all: (0, sin 0.5, 0, cos 0.5).
    const Quaternion& q = box.GetLocalTransform().rotation;
    EXPECT_NEAR(std::fabs(q.y), std::sin(0.5f), 1e-5f);
    EXPECT_NEAR(std::fabs(q.w), std::cos(0.5f), 1e-5f);
    box.StopRotation();
    box.UpdatePass2(1.0f);
    EXPECT_NEAR(std::fabs(box.GetLocalTransform().rotation.w), std::cos(0.5f), 1e-5f);
}
} // namespace
