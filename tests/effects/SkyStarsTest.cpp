/*
 * Tests a star field that sorts sprite stars into sectors of the sky and keeps point stars in a
 * separate list. The fixture writes a palette into a temporary folder and mounts it, so that
 * palette, star files and log all go through real files there. Star files are either saved by the
 * field itself or built byte by byte, which lets the tests damage a chosen part. Failures are
 * checked twice, by the return value and by the message in the log. The last test covers which
 * sectors count as in view for a camera direction.
 */
#include "effects/SkyStars.h"
#include "core/Log.h"
#include "core/MathUtil.h"
#include "core/MemoryFile.h"
#include "core/VFS.h"
#include "engine/LayerId.h"
#include "engine/TextureManager.h"
#include "tests/core/TempFolder.h"
#include "tests/engine/EngineFixture.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{
// A root with layers, a texture manager (no device: every texture has its one default cell) and a
// file system over a temporary folder holding the palette.
class SkyStarsTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        // 256 entries of three bytes. Blue rises while red falls, so swapped channels or a wrong
        // entry give a different colour.
        std::string palette(768, '\0');
        for (int k = 0; k < 256; ++k)
        {
            palette[k * 3] = static_cast<char>(k);           // blue
            palette[k * 3 + 1] = 0x20;                       // green
            palette[k * 3 + 2] = static_cast<char>(255 - k); // red
        }
        std::filesystem::create_directories(m_folder.Path() / "DATA" / "TEXTURE");
        m_folder.WriteFile("DATA/TEXTURE/starspallete.raw", palette);
        m_vfs = std::make_unique<VFS>(m_folder.Path().c_str());
        // A fatal failure here ends SetUp and keeps the test body from running without a mounted
        // file system.
        ASSERT_TRUE(m_vfs->Init(nullptr));
        ASSERT_TRUE(m_vfs->Mount("DATA", "DAT"));
        // The root gets a plain pointer; the fixture keeps ownership.
        g_Root->SetVFS(m_vfs.get());
        g_Root->Set(std::make_unique<TextureManager>());
        LogOpen("LOGfile.txt");
    }
    void TearDown() override
    {
        LogClose();
        EngineFixture::TearDown();
    }
    // Returns the log text so far. The log is closed first so that everything written is in the
    // file, then opened again for the rest of the test.
    std::string Logged()
    {
        LogClose();
        std::string text = m_folder.ReadFile("LOGfile.txt");
        LogOpen("LOGfile.txt");
        return text;
    }
    // A star file with the given header values and stars; counts as written unless overridden.
    static std::string StarFile(int32_t slices, const std::vector<StarRecord>& stars,
                                std::optional<int32_t> starCount = std::nullopt)
    {
        // The length of 10 takes in the terminating zero after the nine characters, so the name
        // length that follows starts at byte 10.
        std::string bytes("STARSV1.0", 10);
        const std::string name = "stars.dds";
        Append(bytes, static_cast<int32_t>(name.size()));
        bytes += name;
        Append(bytes, 750.0f);
        Append(bytes, slices);
        Append(bytes, starCount.value_or(static_cast<int32_t>(stars.size())));
        // Fields are appended one at a time, so padding inside the struct cannot get into the
        // file.
        for (const StarRecord& s : stars)
        {
            Append(bytes, s.direction);
            Append(bytes, s.color);
            Append(bytes, s.size);
            Append(bytes, s.cell);
        }
        // The number of point stars, none here; these are the last four bytes of the file.
        Append(bytes, int32_t{0});
        return bytes;
    }
    // Copies the value's memory as it stands, so it suits only plain types without pointers.
    template <typename T> static void Append(std::string& bytes, const T& value)
    {
        bytes.append(reinterpret_cast<const char*>(&value), sizeof(T));
    }
    // The bytes are taken by value, which keeps the buffer alive until Load has returned. An empty
    // buffer is expected to open too, so that the refusal comes from Load.
    static int32_t LoadBytes(SkyStars& stars, std::string bytes, float radius)
    {
        MemoryFile file;
        EXPECT_TRUE(file.OpenBuffer(bytes.data(), static_cast<int32_t>(bytes.size()), kFileRead));
        return stars.Load(file, "test.stars", radius);
    }

    TempFolder m_folder;
    // Declared after the folder and therefore destroyed before it.
    std::unique_ptr<VFS> m_vfs;
};

TEST_F(SkyStarsTest, SectorsCoverSlicesOfEachHalf)
{
    SkyStars stars;
    EXPECT_TRUE(stars.IsInLayer(*Layers().GetLayer(LAYER_FONEPLANES)));
    ASSERT_EQ(stars.Init("stars.dds", 100.0f, 8), 1);
    ASSERT_EQ(stars.GetSectorCount(), 16);
    // Each slice has an upper sector at the even index and a lower one at the odd. Sector 5 is the
    // lower half of slice 2: azimuth 90 to 135 degrees, polar angle 90 to 180 with its centre at
    // 135.
    const StarSector& five = stars.GetSector(5);
    EXPECT_FLOAT_EQ(five.azimuthStart, kHalfPi);
    EXPECT_FLOAT_EQ(five.azimuthStart + five.azimuthWidth, 0.75f * kPi);
    EXPECT_FLOAT_EQ(five.polarStart, kHalfPi);
    EXPECT_FLOAT_EQ(five.polarCentre, 0.75f * kPi);
    ASSERT_EQ(stars.GetCellCount(), 1);

    struct Case
    {
        Vector3 position;
        int32_t cell;
        int32_t sector;
        int32_t kept; // stars in that sector afterwards
    };
    // Azimuth runs from +z towards +x: (1, -0.5, -0.2) lies at about 101 degrees, in slice 2 of 45
    // degrees each, and its lower half is sector 2 * 2 + 1 = 5.
    const Case cases[] = {
        {{0.0f, 1.0f, 0.0f}, 0, 0, 1},   // straight up: the first upper sector holding azimuth 0
        {{1.0f, -0.5f, -0.2f}, 0, 5, 1}, // azimuth just over 90 degrees, lower half
        {{1.0f, -0.5f, -0.2f}, 1, 5, 1}, // no such cell: dropped, the sector still answers
        {{0.0f, 0.0f, 0.0f}, 0, -1, 0},  // no direction: no sector
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(stars.AddStar(c.position, 0xFFFFFFFF, 2.0f, c.cell), c.sector);
        if (c.sector >= 0)
        {
            EXPECT_EQ(stars.GetSector(c.sector).stars.GetLength(), c.kept);
        }
    }
    // Neither the star with the unknown cell nor the one without a direction is counted.
    EXPECT_EQ(stars.GetStarCount(), 2);
    EXPECT_NEAR(stars.GetSector(0).stars[0].direction.y, 1.0f, 1e-6f);
}

TEST_F(SkyStarsTest, PaletteGivesBlueGreenRedAsOpaqueColours)
{
    SkyStars stars;
    // Entry 0 holds blue 0, green 0x20 and red 255; entry 255 has blue and red the other way
    // round.
    EXPECT_EQ(stars.GetPaletteColor(0), 0xFFFF2000u);
    EXPECT_EQ(stars.GetPaletteColor(255), 0xFF0020FFu);
    EXPECT_EQ(Logged().find("not found pallete"), std::string::npos);

    // Five bytes in place of 768: the palette turns white and the log names the file.
    m_folder.WriteFile("DATA/TEXTURE/starspallete.raw", "short");
    SkyStars white;
    EXPECT_EQ(white.GetPaletteColor(7), 0xFFFFFFFFu);
    EXPECT_NE(Logged().find("SkyStars: not found pallete file: starspallete.raw in TEXTURE dir.\n"),
              std::string::npos);
}

TEST_F(SkyStarsTest, RandomStarsLieOnTheSphere)
{
    SkyStars stars;
    stars.Init("stars.dds", 50.0f, 4);
    stars.GenerateStars(200, 1.5f);
    stars.GeneratePointStars(30);
    ASSERT_EQ(stars.GetPointStars().GetLength(), 30);
    for (const LineVertex& p : stars.GetPointStars())
    {
        // The bound is sqrt(3) radii, the distance to the corner of a cube with half side 50, so
        // points may lie outside the sphere.
        EXPECT_LE(p.position.Length(), 50.0f * 1.7321f);
        EXPECT_EQ(p.color >> 24, 0xFFu);
    }
    // Every sprite with a direction lands in a sector; the count includes the points.
    EXPECT_GT(stars.GetStarCount(), 30 + 190);
    // 200 sprites and 30 points at most; the lower bound leaves room for up to nine sprites
    // dropped for want of a direction.
    EXPECT_LE(stars.GetStarCount(), 230);
}

TEST_F(SkyStarsTest, RemovingTakesTheLastStarOfASectorOrThePoints)
{
    SkyStars stars;
    stars.Init("stars.dds", 10.0f, 2);
    // -1 stands for the point stars and other numbers for a sector. An empty list and an index
    // past the four sectors both give 0.
    EXPECT_EQ(stars.RemoveStar(-1), 0);
    EXPECT_EQ(stars.RemoveStar(0), 0);
    EXPECT_EQ(stars.RemoveStar(99), 0);
    stars.AddPointStar({1, 2, 3}, 0xFF102030);
    stars.AddStar({0, 1, 0}, 0xFFFFFFFF, 1.0f, 0);
    EXPECT_EQ(stars.RemoveStar(-1), 1);
    EXPECT_EQ(stars.RemoveStar(0), 1);
    EXPECT_EQ(stars.GetStarCount(), 0);
}

TEST_F(SkyStarsTest, SavedFieldLoadsBackWithTheRadiusAskedFor)
{
    SkyStars empty;
    EXPECT_EQ(empty.SaveStarsToFile("none.stars"), 0); // no texture, no sectors
    EXPECT_FALSE(std::filesystem::exists(m_folder.Path() / "none.stars"));

    SkyStars stars;
    stars.Init("stars.dds", 750.0f, 8);
    stars.AddStar({0, 1, 0}, 0xFF112233, 3.0f, 0);
    stars.AddStar({-1, -0.3f, 0.4f}, 0xFF445566, 4.0f, 0);
    stars.AddPointStar({5, 6, 7}, 0xFF778899);
    ASSERT_EQ(stars.SaveStarsToFile("field.stars"), 1);

    // A radius of 0 takes the one stored in the file, 750; a positive one replaces it.
    for (const float radius : {0.0f, 5000.0f})
    {
        SkyStars loaded;
        ASSERT_EQ(loaded.LoadFromFile("field.stars", radius), 1);
        EXPECT_FLOAT_EQ(loaded.GetRadius(), radius > 0.0f ? radius : 750.0f);
        EXPECT_EQ(loaded.GetSectorCount(), 16);
        EXPECT_EQ(loaded.GetStarCount(), 3);
        ASSERT_EQ(loaded.GetPointStars().GetLength(), 1);
        EXPECT_EQ(loaded.GetPointStars()[0].color, 0xFF778899u);
        // The point's position comes back as saved under both radii, so it is not scaled to the
        // new one.
        EXPECT_FLOAT_EQ(loaded.GetPointStars()[0].position.z, 7.0f);
        ASSERT_EQ(loaded.GetSector(0).stars.GetLength(), 1);
        EXPECT_EQ(loaded.GetSector(0).stars[0].color, 0xFF112233u);
        EXPECT_FLOAT_EQ(loaded.GetSector(0).stars[0].size, 3.0f);
    }
}

TEST_F(SkyStarsTest, BrokenFilesAreRefusedWithTheirMessage)
{
    SkyStars missing;
    EXPECT_EQ(missing.LoadFromFile("nowhere.stars", 0.0f), 0);
    EXPECT_NE(Logged().find("SkyStars::LoadFromFile: error open file nowhere.stars\n"), std::string::npos);

    const StarRecord up{{0, 1, 0}, 0xFFFFFFFF, 2.0f, 0};
    const std::string good = StarFile(8, {up, up});
    std::string badMagic = good;
    // Byte 8 is the last digit of the version, so only the version differs.
    badMagic[8] = '1';
    std::string longName = good;
    const int32_t tooLong = 1 << 30;
    // Overwrites the name length, which follows the ten bytes of the magic, with a number far
    // larger than the file.
    std::memcpy(&longName[10], &tooLong, 4);
    struct Case
    {
        const char* what;
        std::string bytes;
        int32_t keptStars; // a partly read field keeps what was added
    };
    // The counts fail before a star is added. The cut file loses half of the closing point count,
    // by which time both stars have been read and stay in the field.
    const Case cases[] = {
        {"wrong magic", badMagic, 0},
        {"name longer than the file", longName, 0},
        {"no azimuth slices", StarFile(0, {up}), 0},
        {"negative slices", StarFile(-3, {up}), 0},
        {"star count past the end", StarFile(8, {up}, 0x7FFFFFFF), 0},
        {"negative star count", StarFile(8, {up}, -1), 0},
        {"cut inside the points", good.substr(0, good.size() - 2), 2},
        {"empty", std::string(), 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SkyStars stars;
        EXPECT_EQ(LoadBytes(stars, c.bytes, 0.0f), 0);
        EXPECT_EQ(stars.GetStarCount(), c.keptStars);
        EXPECT_NE(Logged().find("SkyStars::LoadFromFile: error loading file test.stars\n"),
                  std::string::npos);
        // Starts the next case with a fresh log, so that its message cannot be one left over from
        // this case.
        LogClose();
        std::filesystem::remove(m_folder.Path() / "LOGfile.txt");
        LogOpen("LOGfile.txt");
    }
    // The undamaged bytes load, which shows that the refusals above come from the damage and not
    // from the way the file is built.
    SkyStars stars;
    EXPECT_EQ(LoadBytes(stars, good, 0.0f), 1);
    EXPECT_EQ(stars.GetStarCount(), 2);
}

TEST_F(SkyStarsTest, SectorsInViewFollowTheCameraDirection)
{
    SkyStars stars;
    stars.Init("stars.dds", 10.0f, 8); // slices of 45 degrees
    const float h = kPi / 4.0f;
    const float v = kPi / 4.0f;
    struct Case
    {
        float azimuth;
        float polar;
        int32_t sector;
        bool inView;
    };
    // Sector 14 spans 315 to 360 degrees with its centre at 337.5. From an azimuth of 0.1, about
    // 5.7 degrees, that is 331.8 degrees away counted directly but only 28.2 across zero. Sector 8
    // is behind the camera at the horizon, yet in view when looking up.
    const Case cases[] = {
        {0.0f, kHalfPi, 0, true}, // along the horizon: both halves by azimuth
        {0.0f, kHalfPi, 1, true},
        {0.0f, kHalfPi, 8, false}, // behind
        {0.0f, kHalfPi, 9, false},
        {0.0f, kPi, 0, false},  // straight down: the upper half is past the far margin
        {0.0f, kPi, 9, true},   // and the lower half within the near band
        {0.1f, 1.5f, 14, true}, // azimuth distance wraps round 2 pi
        {0.1f, 0.3f, 8, true},  // looking up: every upper sector is within the near band
    };
    for (const Case& c : cases)
        EXPECT_EQ(stars.GetSector(c.sector).IsInView(c.azimuth, c.polar, h, v), c.inView)
            << c.azimuth << " " << c.polar << " sector " << c.sector;
}
} // namespace
