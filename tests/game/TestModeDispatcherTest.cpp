/*
 * Checks the report of ship sizes and masses that is written to shipTTX.txt from the meshes in
 * DATA/OBJECT. The fixture builds a program folder, mounts its data, and brings up the root and an
 * engine. The tests then put files in place, call ShipMeasures directly or reach it through
 * RunAITests, and look at the report. The expected numbers come from Measures, which repeats the
 * calculation from the radius stored in the mesh.
 */
#include "game/TestModeDispatcher.h"

#include "core/Log.h"
#include "core/TempFolder.h"
#include "core/VFS.h"
#include "engine/Engine3D.h"
#include "game/Root.h"
#include "tools/imd/ImdWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace
{
// A program folder whose DATA/OBJECT the test fills, with a root whose engine runs offscreen.
class ShipMeasuresTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The folders come first so that DATA exists when it is mounted, and the root comes before
        // the engine calls because the engine is looked up through it.
        std::filesystem::create_directories(m_folder.Path() / "DATA" / "OBJECT");
        ASSERT_TRUE(m_vfs.Init(nullptr));
        ASSERT_TRUE(m_vfs.Mount("DATA", "DAT"));
        LogOpen("LOGfile.txt");
        CreateRoot();
        Root::Find<Engine3D>()->SetInstance(this);
        Root::Find<Engine3D>()->SetDisplayParams(64, 64, 32);
        ASSERT_EQ(Root::Find<Engine3D>()->Init(), 0);
    }
    void TearDown() override
    {
        Root::Find<Engine3D>()->Release(true);
        DeleteRoot();
        LogClose();
    }
    // A box of half size 1 whose bounding sphere is stored with the radius.
    void WriteMesh(const std::string& file, float radius)
    {
        ImdWriter::Mesh mesh;
        mesh.materials.push_back({});
        mesh.parts.push_back(ImdWriter::Box(1.0f, 1.0f, 1.0f, 0));
        mesh.hasBounds = true;
        // The radius need not fit the box, whose corners lie about 1.73 from the centre, so a
        // report that measured the vertices would not match.
        mesh.bounds = {{0, 0, 0}, radius};
        m_folder.WriteFile("DATA/OBJECT/" + file, ImdWriter::Write(mesh));
    }
    bool HasReport() const { return std::filesystem::exists(m_folder.Path() / "shipTTX.txt"); }

    TempFolder m_folder;
    VFS m_vfs{m_folder.Path().c_str()};
};

// The report's numbers, computed in single precision as the game does.
std::string Measures(float radius)
{
    // For radius 10 the size is 20 and the average 20 * 20 * 293.8 = 117520; the limits are 70%
    // and 130% of that.
    const float size = 2.0f * radius;
    const float average = size * size * 293.8f;
    char text[160];
    std::snprintf(text, sizeof(text), "  size %10.7g  avg.mass %10.7g  min mass %10.7g  max mass %10.7g",
                  static_cast<double>(size), static_cast<double>(average),
                  static_cast<double>(average * 0.7f), static_cast<double>(average * 1.3f));
    return text;
}

TEST_F(ShipMeasuresTest, EveryMeshIsListedByItsLowerCaseNameWithItsSizeAndMasses)
{
    WriteMesh("Fighter.IMD", 10.0f);
    WriteMesh("a_very_long_mesh_name_indeed.imd", 2.5f);
    // A file with the mesh extension that cannot be read still gets a line, without numbers; the
    // text file gets none.
    m_folder.WriteFile("DATA/OBJECT/junk.imd", "not a mesh");
    m_folder.WriteFile("DATA/OBJECT/notes.txt", "not listed");
    ShipMeasures();
    EXPECT_EQ(m_folder.ReadFile("shipTTX.txt"), "a_very_long_mesh_name_indeed" + Measures(2.5f) + "\n" +
                                                    "fighter             " + Measures(10.0f) + "\n" +
                                                    "junk                \tmesh not found\n");
    // Single precision shows in the minimum.
    EXPECT_EQ(Measures(10.0f),
              "  size         20  avg.mass     117520  min mass   82263.99  max mass     152776");
}

TEST_F(ShipMeasuresTest, NoMeshesNoReport)
{
    ShipMeasures();
    EXPECT_FALSE(HasReport());
}

TEST_F(ShipMeasuresTest, TheAITestsMeasureOnlyWhenTheirFileAsks)
{
    WriteMesh("hull.imd", 1.0f);
    const struct
    {
        const char* file;
        bool report;
    } cases[] = {
        {nullptr, false}, {"[Ship measures]\nmeasure=0\n", false}, {"[Ship measures]\nmeasure=1\n", true}};
    for (const auto& c : cases)
    {
        // Both files go before each case, so that a report or settings left by an earlier case
        // cannot decide the result.
        std::filesystem::remove(m_folder.Path() / "shipTTX.txt");
        std::filesystem::remove(m_folder.Path() / "DATA" / "AI" / "AItests.ini");
        if (c.file)
        {
            std::filesystem::create_directories(m_folder.Path() / "DATA" / "AI");
            m_folder.WriteFile("DATA/AI/AItests.ini", c.file);
        }
        RunAITests();
        EXPECT_EQ(HasReport(), c.report) << (c.file ? c.file : "no file");
    }
}
} // namespace
