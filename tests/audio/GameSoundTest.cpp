// The game's own start-up with sound: the world's preloads, the menu's channels and music,
// and the world report's counts.

#include "game/GameFixture.h"

#include "audio/MusicManager.h"
#include "audio/SoundControlActive.h"
#include "audio/SoundManager.h"
#include "audio/SoundStream.h"
#include "game/World.h"
#include "platform/dsound/DirectSound.h"

namespace
{
// Runs the real game on the loopback sound device until the main menu is up, then looks at its
// sound. SetUp writes the start options and config before StartRun; the test steps the game by
// hand and checks the music, the blocked channels, the written report and the log.
class GameSoundTest : public GameFixture
{
protected:
    void SetUp() override
    {
        Platform::UseSoundLoopback(true);
        PrepareFolder("[START_OPTION]\nStartGame=1\n[GAME]\nDebugMode=1\n");
        WithoutIntroClips();
        m_folder.WriteFile("default.cfg", "gr_init_resolution 800 600 32 0\n");
        StartRun();
        UseSteppedClock();
    }
    void TearDown() override
    {
        // The game goes down while loopback is still selected; only then is the process-wide
        // switch put back for later tests.
        GameFixture::TearDown();
        Platform::UseSoundLoopback(false);
    }
};

TEST_F(GameSoundTest, TheMenuPlaysItsMusicWithTheWorldsSoundsSilenced)
{
    ASSERT_EQ(TheGame().InitApplication(""), 1);
    // The number of passes to the menu is not fixed, so the loop goes by the state.
    while (State() != kStateMainMenu)
        ASSERT_EQ(TheGame().UpdateGame(), 1);
    TheGame().UpdateGame();

    SoundManager& sound = *Root::GetSoundManager();
    ASSERT_TRUE(sound.IsInitialised());
    MusicManager& music = *sound.GetMusicManager();
    EXPECT_EQ(music.GetCurrentPlayListName(), String("Menu_PlayList"));
    ASSERT_NE(music.GetCurrentStream(), nullptr);
    EXPECT_EQ(music.GetCurrentStream(), music.FindStream("Menu"));
    EXPECT_TRUE(music.GetCurrentStream()->IsPlaying());
    EXPECT_TRUE(Root::GetSoundControlActive()->IsBlocked(0));
    EXPECT_TRUE(Root::GetSoundControlActive()->IsBlocked(1));
    EXPECT_FALSE(Root::GetSoundControlActive()->IsBlocked(2));

    TheGame().GetWorld()->WriteReport();
    const std::string report = m_folder.ReadFile("report.txt");
    // The line breaks at both ends matter: without the last one, "Loaded musics: 1" would also
    // match 10 or 12.
    EXPECT_NE(report.find("\n<SoundManager>\nLoaded sounds: 11\nLoaded musics: 1\n"), std::string::npos)
        << report;
    EXPECT_EQ(Entries().find("(ERROR)"), std::string::npos) << Entries();
    EXPECT_EQ(Entries().find("(WARN)"), std::string::npos) << Entries();
}
} // namespace
