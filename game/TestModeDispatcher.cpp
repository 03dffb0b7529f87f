/*
 * Runs developer scripts and levels in place of a normal start and can write a table of ship sizes
 * and masses. RunTestModes first calls RunAITests, which may go on to ShipMeasures, and then loads
 * the levels chosen by the flags in MainINI. The script dispatcher, world and settings are read
 * through Root::Find, so a missing one skips its step without a log entry.
 */
#include "game/TestModeDispatcher.h"

#include "core/INIFile.h"
#include "core/VFS.h"
#include "engine/MeshObject.h"
#include "game/Game.h"
#include "game/MainINI.h"
#include "game/Root.h"
#include "game/World.h"
#include "script/ScriptDispatcher.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Mass per square of size of the report's average ship.
constexpr float kMassPerSquareSize = 293.8f;

void LoadLevel(const char* folder)
{
    if (ScriptDispatcher* scripts = Root::Find<ScriptDispatcher>())
        scripts->LoadLevel(folder);
}

World* TheWorld()
{
    const Game* game = Root::Find<Game>();
    return game ? game->GetWorld() : nullptr;
}

std::string Lower(std::string text)
{
    // tolower is undefined for negative values, so each byte goes in as unsigned char.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The lower-case names of the program folder's "DATA/OBJECT/*.imd", in byte order; the folder and
// the extension are matched in any letter case, as the game's paths are.
std::vector<std::string> MeshFileNames()
{
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    const VFS* vfs = Root::GetVFS();
    if (!vfs || !vfs->GetWriteDir())
        return names;
    // With the error code, a folder that cannot be opened gives an empty loop instead of an
    // exception.
    std::error_code error;
    for (const fs::directory_entry& data : fs::directory_iterator(vfs->GetWriteDir(), error))
    {
        // The search goes on after a match, so on a disk that tells letter cases apart both "DATA"
        // and "data" are read, and a mesh found in both is listed twice.
        if (Lower(data.path().filename().string()) != "data")
            continue;
        for (const fs::directory_entry& folder : fs::directory_iterator(data.path(), error))
        {
            if (Lower(folder.path().filename().string()) != "object")
                continue;
            for (const fs::directory_entry& file : fs::directory_iterator(folder.path(), error))
            {
                const std::string name = Lower(file.path().filename().string());
                // The size test leaves out a file called just ".imd", whose mesh name would be
                // empty.
                if (file.is_regular_file(error) && name.size() > 4 && name.ends_with(".imd"))
                    names.push_back(name);
            }
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The report's line of one mesh, without its end.
std::string MeasureLine(const std::string& fileName)
{
    // Cuts the four characters of ".imd", which MeshFileNames has made sure are there.
    const std::string name = fileName.substr(0, fileName.size() - 4);
    char text[256];
    std::snprintf(text, sizeof(text), "%-20s", name.c_str());
    std::string line = text;
    auto mesh = std::make_unique<MeshObject>(name.c_str());
    World* world = TheWorld();
    if (!mesh->IsLoaded())
        return line + "\tmesh not found";
    if (world)
        world->GetWorld().AttachChild(mesh.get(), 1);
    // The size is the diameter of the bounding sphere, and the mass grows with its square. A
    // radius of 5 gives size 10 and an average of 100 * 293.8 = 29380, with a minimum of about
    // 20566 and a maximum of about 38194.
    const float size = 2.0f * mesh->GetBoundingSphere(mesh->GetKind()).radius;
    const float average = size * size * kMassPerSquareSize;
    const float minimum = average * 0.7f;
    const float maximum = average * 1.3f;
    std::snprintf(text, sizeof(text), "  size %10.7g  avg.mass %10.7g  min mass %10.7g  max mass %10.7g",
                  static_cast<double>(size), static_cast<double>(average), static_cast<double>(minimum),
                  static_cast<double>(maximum));
    return line + text;
}
} // namespace

// The AI tests run even without a MainINI. The flags are tested one by one, not as alternatives,
// so several levels can be loaded in one run, in the order below.
void RunTestModes()
{
    RunAITests();
    const MainINI* ini = Root::Find<MainINI>();
    if (!ini)
        return;
    if (ini->m_testHolt)
        LoadLevel("DATA\\Scripts\\TestWick\\");
    if (ini->m_testBrae)
    {
        if (World* world = TheWorld())
            world->GetWorld().AttachChild(new MeshObject("map_red"), 1);
        LoadLevel("DATA\\Scripts\\Level_0003\\");
    }
    if (ini->m_testTarn)
    {
        // Done before the scripts of this level are loaded.
        if (World* world = TheWorld())
            world->InvalidateTransform(2);
        LoadLevel("DATA\\Scripts\\TestTarn\\");
    }
    if (ini->m_testDorr)
        LoadLevel("DATA\\Scripts\\TestDorr\\");
}

void RunAITests()
{
    if (ScriptDispatcher* scripts = Root::Find<ScriptDispatcher>())
        scripts->LoadScriptFile("DATA\\Scripts\\MapInitialization.script");
    INIFile tests;
    // A file that does not load, or one without the key, means no measuring.
    if (tests.Load("DATA\\AI\\AItests.ini") && tests.GetBool("Ship measures", "measure", false))
        ShipMeasures();
}

void ShipMeasures()
{
    const std::vector<std::string> names = MeshFileNames();
    if (names.empty())
        return;
    std::string report;
    // A mesh that fails to load still gets its line, so the report has one line for each name
    // found.
    for (const std::string& name : names)
        report += MeasureLine(name) + "\n";
    WriteWholeFile("shipTTX.txt", report.data(), report.size());
}
