/*
 * Plays a list of clips one after another and then moves the flow on. Enter fills the list and
 * starts the first clip; OnProcessState polls the player and advances m_index once nothing is
 * playing. With no clips, the first tick that finds no video playing goes straight to the start-up
 * state.
 */
#include "game/states/StateIntroVideos.h"

#include "core/INIFile.h"
#include "core/Log.h"
#include "game/Game.h"
#include "game/MainINI.h"
#include "game/Root.h"
#include "game/video/VideoTitles.h"

#include <cstdio>

void StateIntroVideos::Enter()
{
    const MainINI* ini = Root::Find<MainINI>();
    if (!ini || !ini->m_startGame)
        return;
    const INIFile file("Data/VideoDescription/intro_videos.ini");
    m_count = file.GetInt("main", "clips_count", 0);
    // Every clip counted gets an entry, even without its section, so a broken count must not
    // allocate without end.
    if (m_count > kMaxClips)
    {
        LogWarn("StateIntroVideos::Enter - clips_count %d is above %d, the rest is skipped\n", m_count,
                kMaxClips);
        m_count = kMaxClips;
    }
    for (int32_t i = 1; i <= m_count; ++i)
    {
        char section[32];
        std::snprintf(section, sizeof(section), "clip%d", i);
        // The list's strings are freed by the destructor. Sections count from 1, so "clip1" lands
        // at index 0.
        m_clips.Append(new String(file.GetString(section, "name", String())));
    }
    if (m_count > 0)
    {
        m_index = 0;
        if (Game* game = Root::GetGame())
            game->GetVideoTitles().PlayDescription(m_clips.GetItem(0)->c_str());
    }
}

void StateIntroVideos::OnProcessState(float)
{
    Game* game = Root::GetGame();
    if (!game)
        return;
    // A clip that cannot be played counts as ended.
    VideoTitles& videos = game->GetVideoTitles();
    // With 3 clips the index steps from 0 to 1 to 2; at 2 the test fails and the flow moves on.
    if (!videos.IsPlaying() && m_count > 1 && m_index < m_count - 1)
    {
        ++m_index;
        videos.Stop();
        videos.PlayDescription(m_clips.GetItem(m_index)->c_str());
        return;
    }
    if (videos.IsPlaying())
        return;
    videos.Stop();
    // This deletes the state, so nothing may touch a member after it.
    game->GetStateManager().SetState(kStateStartup);
}
