#include "effects/SkyBox.h"
#include "engine/LayerId.h"
#include "engine/TextureManager.h"
#include "engine/TextureResource.h"
#include "platform/image/DdsFile.h"
#include "tests/engine/EngineFixture.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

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

// A face of a sky box the build wrote, its texels as 4 bytes each (A8R8G8B8 in memory order).
struct SkyFace
{
    uint32_t size = 0;
    std::vector<uint8_t> texels;
};

SkyFace ReadBuiltFace(const std::string& box, int32_t k)
{
    const std::filesystem::path build = std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
    const std::filesystem::path path =
        build / "DATA/TEXTURE/sky" / (box + "_" + SkyBox::kFaceSuffix[k] + ".dds");
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Platform::ImageLevels image;
    SkyFace face;
    EXPECT_TRUE(Platform::ReadDds(bytes.data(), bytes.size(), image)) << path;
    EXPECT_EQ(image.format, Platform::ImageFormat::A8R8G8B8) << path;
    EXPECT_EQ(image.width, image.height) << path;
    if (image.levels.empty() || image.format != Platform::ImageFormat::A8R8G8B8)
        return face;
    face.size = image.width;
    face.texels = image.levels[0];
    return face;
}

// A face's corner at (u, v) of 0 or 1, in signs of the half size.
Vector3 FaceCorner(int32_t k, float u, float v)
{
    for (const auto& c : SkyBox::kFaceCorners[k])
        if (c[3] == u && c[4] == v)
            return {c[0], c[1], c[2]};
    ADD_FAILURE() << "no corner " << u << ", " << v;
    return {};
}

// The point of face k at (u, v), spanned by its corners.
Vector3 FacePoint(int32_t k, float u, float v)
{
    const Vector3 origin = FaceCorner(k, 0, 0);
    return origin + (FaceCorner(k, 1, 0) - origin) * u + (FaceCorner(k, 0, 1) - origin) * v;
}

// Across every edge two faces share, the texels either side differ by at most 8 of 255 per channel,
// so the box shows no seam: each border texel is stepped one texel outwards, onto the cube, and
// read there from the face it lands on.
TEST(DemoSkyTest, TheBuiltFacesMeetAlongEveryEdge)
{
    for (const std::string box : {"demo", "level_0_01"})
    {
        SCOPED_TRACE(box);
        std::array<SkyFace, SkyBox::kFaceCount> faces;
        for (int32_t k = 0; k < SkyBox::kFaceCount; ++k)
            faces[k] = ReadBuiltFace(box, k);
        const uint32_t n = faces[0].size;
        ASSERT_GT(n, 0u);
        int worst = 0;
        for (int32_t k = 0; k < SkyBox::kFaceCount; ++k)
        {
            ASSERT_EQ(faces[k].size, n);
            for (uint32_t i = 0; i < n; ++i)
            {
                // The four borders: (column, row) on the border and the step outwards in (u, v).
                const struct
                {
                    uint32_t column, row;
                    float du, dv;
                } borders[] = {{0, i, -1, 0}, {n - 1, i, 1, 0}, {i, 0, 0, -1}, {i, n - 1, 0, 1}};
                for (const auto& b : borders)
                {
                    const float u = (static_cast<float>(b.column) + 0.5f + b.du) / static_cast<float>(n);
                    const float v = (static_cast<float>(b.row) + 0.5f + b.dv) / static_cast<float>(n);
                    Vector3 p = FacePoint(k, u, v);
                    p = p * (1.0f / std::fmax(std::fabs(p.x), std::fmax(std::fabs(p.y), std::fabs(p.z))));
                    // The face the point lands on: the one whose centre lies on its largest axis.
                    int32_t j = -1;
                    for (int32_t f = 0; f < SkyBox::kFaceCount && j < 0; ++f)
                    {
                        const Vector3 centre = FacePoint(f, 0.5f, 0.5f);
                        if (f != k && centre.Dot(p) > 0.999f)
                            j = f;
                    }
                    ASSERT_GE(j, 0);
                    const Vector3 origin = FaceCorner(j, 0, 0);
                    const Vector3 across = FaceCorner(j, 1, 0) - origin;
                    const Vector3 down = FaceCorner(j, 0, 1) - origin;
                    const float uj = (p - origin).Dot(across) / across.Dot(across);
                    const float vj = (p - origin).Dot(down) / down.Dot(down);
                    const auto column = static_cast<uint32_t>(std::clamp(uj * static_cast<float>(n), 0.0f, n - 1.0f));
                    const auto row = static_cast<uint32_t>(std::clamp(vj * static_cast<float>(n), 0.0f, n - 1.0f));
                    const uint8_t* here = &faces[k].texels[(static_cast<size_t>(b.row) * n + b.column) * 4];
                    const uint8_t* there = &faces[j].texels[(static_cast<size_t>(row) * n + column) * 4];
                    for (int c = 0; c < 3; ++c)
                        worst = std::max(worst, std::abs(here[c] - there[c]));
                }
            }
        }
        EXPECT_LE(worst, 8);
    }
}
} // namespace
