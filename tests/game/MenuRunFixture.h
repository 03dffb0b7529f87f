#pragma once
// The game started on the demo data without its intro clips, on a clock the test
// steps, with no input events left over from an earlier test; and the run of the
// menus at 320 x 240 (or the size a test chooses), where a player profile is
// current, so the main menu opens without the profile window.

#include "GameFixture.h"

#include "engine/InputEvents.h"
#include "game/UserProfile.h"
#include "game/UserProfileManager.h"
#include "interface/GameInterface.h"

#include <string>

// The kinds on the interface's mode stack, bottom first, as "2 3 6".
inline std::string ModeKinds()
{
    const InterfaceModeStack& modes = Root::GetGameInterface()->GetModes();
    std::string kinds;
    for (int32_t i = 0; i < modes.GetCount(); ++i)
        kinds += (i != 0 ? " " : "") + std::to_string(modes.GetAt(i)->GetKind());
    return kinds;
}

// The game started on the demo data without its intro clips, with main.ini's and
// default.cfg's lines as given, on a clock the test steps, with no input events left over.
class DemoRunFixture : public GameFixture
{
protected:
    void StartDemo(const std::string& mainIni, const std::string& config)
    {
        PrepareFolder(mainIni);
        m_folder.WriteFile("default.cfg", config);
        WithoutIntroClips();
        ASSERT_NO_FATAL_FAILURE(StartRun());
        UseSteppedClock();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    // The profile "Tester" made and current, without the automatic pauses: the demo level's sides
    // meet and fight, and the pauses on contact and damage would stop the game time a test runs on.
    static void SelectTester()
    {
        UserProfileManager& profiles = *Root::GetGame()->GetUserProfileManager();
        ASSERT_NE(profiles.CreateProfile("Tester"), nullptr);
        UserProfile* tester = profiles.SelectCurrent("Tester");
        ASSERT_NE(tester, nullptr);
        tester->SetPauseOnEnemyDetected(false);
        tester->SetPauseOnEnemyDestroyed(false);
        tester->SetPauseOnShipArmor50(false);
        tester->SetPauseOnMothershipArmor20(false);
        tester->SetPauseOnPlayerShipDestroyed(false);
    }
    void TearDown() override
    {
        GameFixture::TearDown();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(TheGame().UpdateGame(), 1);
    }
};

class MenuRunFixture : public DemoRunFixture
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(m_folder.Path() / "Profiles" / "Tester");
        // Without the menu's scripted background, which would build the sky again after a test cleared it.
        StartDemo("[START_OPTION]\nStartGame=1\n[GAME]\nShowMovieInMenu=0\n",
                  "gr_init_resolution " + m_resolution + " 32 0\ng_current_profile \"Tester\"\n");
    }

    // The window's size, as "width height"; a test's constructor may choose another.
    std::string m_resolution = "320 240";
};
