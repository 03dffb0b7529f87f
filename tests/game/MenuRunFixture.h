#pragma once
// The game started on the demo data at 320 x 240 without its intro clips, on a
// clock the test steps, with no input events left over from an earlier test. A
// player profile is current, so the main menu opens without the profile window.

#include "GameFixture.h"

#include "engine/InputEvents.h"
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

class MenuRunFixture : public GameFixture
{
protected:
    void SetUp() override
    {
        // Without the menu's scripted background, which would build the sky again after a test cleared it.
        PrepareFolder("[START_OPTION]\nStartGame=1\n[GAME]\nShowMovieInMenu=0\n");
        m_folder.WriteFile("default.cfg", "gr_init_resolution 320 240 32 0\ng_current_profile \"Tester\"\n");
        std::filesystem::create_directories(m_folder.Path() / "Profiles" / "Tester");
        WithoutIntroClips();
        StartRun();
        UseSteppedClock();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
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
