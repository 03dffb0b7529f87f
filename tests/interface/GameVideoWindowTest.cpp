// The video window over the demo screen description: its lines on one countdown,
// which bands and panels each line hides, a pilot's title with his face, voice and
// end function, a voice holding its line, no pause while it is open, the video mode
// that opens and closes it, and the interface's messages that reach it.
#include "screens/GameVideoWindow.h"
#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "core/LocalizationManager.h"
#include "engine/InputEvents.h"
#include "forces/GamePlayer.h"
#include "forces/TeamManager.h"
#include "gui/GUIText.h"
#include "gui/GUITexture.h"
#include "gui/GUITextureRect.h"
#include "interface/battle/GameWindow2.h"
#include "interface/battle/MessageLog.h"
#include "platform/dsound/DirectSound.h"
#include "tests/interface/SpokenLineFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace
{
class GameVideoWindowTest : public SpokenLineTest
{
protected:
    GameVideoWindow* Video()
    {
        return static_cast<GameVideoWindow*>(Windows().GetWindow(GW_GAMEVIDEOWINDOW));
    }
    bool Shown(const char* name)
    {
        const auto* component = static_cast<GUIVisual*>(Video()->GetRoot()->FindChild(name, true));
        return component != nullptr && component->IsShown();
    }
    // Which of the title panel and the two bands are shown, as "text up down".
    std::string Lines()
    {
        std::string lines;
        for (const char* name : {"pTextOut", "pClipTextOutUp", "pClipTextOutDown"})
            lines += Shown(name) ? "1" : "0";
        return lines;
    }
};

TEST_F(GameVideoWindowTest, TheVideoModeOpensTheWindowWithoutPauseAndHidesTheInterface)
{
    ASSERT_TRUE(Modes().Push(kModeVideo));
    ASSERT_NE(Video(), nullptr);
    EXPECT_TRUE(Video()->IsShown());
    EXPECT_EQ(m_game->GetPauseDepth(), 0);
    EXPECT_FALSE(m_face->IsInterfaceShown());
    EXPECT_FALSE(m_face->GetShowObjectOverlays());
    EXPECT_EQ(Lines(), "000");
    // The window keeps its lines on screen while the interface is hidden.
    EXPECT_TRUE(Video()->GetRoot()->IsShown());

    m_game->SetTimeSpeed(3);
    EXPECT_TRUE(Modes().PopIfTop(kModeVideo));
    EXPECT_EQ(Windows().GetCount(), 0);
    EXPECT_EQ(m_game->GetPauseDepth(), 0);
    EXPECT_EQ(m_game->GetTimeSpeed(), 1);
    EXPECT_TRUE(m_face->IsInterfaceShown());
    EXPECT_TRUE(m_face->GetShowObjectOverlays());
}

TEST_F(GameVideoWindowTest, TheVideoModeTakesTheGUIAndTheWorld)
{
    ASSERT_TRUE(Modes().Push(kModeVideo));
    PassBits bits = kPassAll;
    Modes().GetTop()->HandleInput(InputEvents::kTick, &bits);
    EXPECT_EQ(bits, kPassSystem);
    EXPECT_EQ(Modes().GetTopKind(), kModeVideo);
}

TEST_F(GameVideoWindowTest, OneCountdownForEveryLine)
{
    ASSERT_TRUE(Modes().Push(kModeVideo));
    GameVideoWindow& video = *Video();
    struct Step
    {
        const char* name;
        void (*action)(GameVideoWindow&);
        const char* lines;
    };
    const Step steps[] = {
        {"text", [](GameVideoWindow& v) { v.ShowText("#VID_Demo1", 1.0f); }, "100"},
        {"upper band hides the text", [](GameVideoWindow& v) { v.ShowClipText("up", 1.0f, true); }, "010"},
        {"lower band keeps the upper", [](GameVideoWindow& v) { v.ShowClipText("down", 1.0f, false); },
         "011"},
        {"half the time", [](GameVideoWindow& v) { v.Tick(0.5f); }, "011"},
        {"its end hides all", [](GameVideoWindow& v) { v.Tick(0.6f); }, "000"},
        {"a title without a pilot is a text",
         [](GameVideoWindow& v) { v.ShowTitle(UniqID(), "t", 0.0f, "End"); }, "100"},
        // A countdown of 0 never runs out.
        {"no end", [](GameVideoWindow& v) { v.Tick(100.0f); }, "100"},
        {"text hides the bands",
         [](GameVideoWindow& v)
         {
             v.ShowClipText("down", 2.0f, false);
             v.ShowText("t", 2.0f);
         },
         "100"},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        step.action(video);
        EXPECT_EQ(Lines(), step.lines);
    }
    EXPECT_FLOAT_EQ(video.GetCountdown(), 2.0f);
}

TEST_F(GameVideoWindowTest, TheInterfacesMessagesGoToTheOpenVideoWindow)
{
    m_face->ShowMessage("#VID_Demo1", 1.0f);
    EXPECT_EQ(Windows().GetCount(), 0);
    ASSERT_TRUE(Modes().Push(kModeVideo));
    m_face->ShowMessage("#VID_Demo1", 1.0f);
    EXPECT_EQ(Lines(), "100");
    Video()->Tick(2.0f);
    m_face->ShowPilotMessage(UniqID(), "#VID_Demo2", 1.0f, "");
    EXPECT_EQ(Lines(), "100");
}

TEST_F(GameVideoWindowTest, APilotsTitleShowsHisFaceBesideTheText)
{
    const UniqID hero = Hero();
    ASSERT_TRUE(hero.IsValid());
    ASSERT_TRUE(Modes().Push(kModeVideo));
    GameVideoWindow& video = *Video();
    const auto* text = static_cast<GUIText*>(video.GetRoot()->FindChild("lbTextOut", true));
    const auto* face = static_cast<GUIVisual*>(video.GetRoot()->FindChild("pPilotImage", true));
    ASSERT_NE(text, nullptr);
    ASSERT_NE(face, nullptr);

    video.ShowClipText("down", 1.0f, false);
    video.ShowTitle(hero, "#VID_Demo1", 2.0f, "");
    EXPECT_EQ(Lines(), "101") << "a title leaves the bands as they are";
    EXPECT_TRUE(Shown("pPilot"));
    EXPECT_EQ(text->GetLeft(), 80);
    ASSERT_NE(face->GetTexture(), nullptr);
    EXPECT_STREQ(face->GetTexture()->GetPart(0).GetTexture()->GetTextureFile().c_str(),
                 "INTERFACE\\PILOT\\64\\face_hero.dds");
    EXPECT_FLOAT_EQ(video.GetCountdown(), 2.0f) << "without a voice the title keeps its duration";

    // A text line and a title of a pilot who is not alive have no face.
    for (const UniqID& pilot : {UniqID(), UniqID::Next()})
    {
        video.ShowTitle(hero, "#VID_Demo1", 2.0f, "");
        video.ShowTitle(pilot, "#VID_Demo2", 3.0f, "");
        EXPECT_FALSE(Shown("pPilot"));
        EXPECT_EQ(text->GetLeft(), 10);
        EXPECT_EQ(Lines(), "100");
        EXPECT_FLOAT_EQ(video.GetCountdown(), 3.0f);
    }
    video.ShowTitle(hero, "#VID_Demo1", 2.0f, "");
    video.ShowText("#VID_Demo2", 1.0f);
    EXPECT_FALSE(Shown("pPilot"));
    EXPECT_EQ(text->GetLeft(), 10);
}

// A pilot's title and a radio message would speak at once: the title stops the message.
TEST_F(GameVideoWindowTest, APilotsTitleStopsTheBattleScreensRadioMessage)
{
    const UniqID hero = Hero();
    ASSERT_TRUE(hero.IsValid());
    auto* battle = static_cast<GameWindow2*>(Windows().OpenWindow(GW_GAMEWINDOW2, false));
    ASSERT_NE(battle, nullptr);
    ASSERT_NE(battle->GetMessageLog(), nullptr);
    const auto* message = static_cast<GUIVisual*>(battle->GetRoot()->FindChild("pMessage", true));
    ASSERT_NE(message, nullptr);
    m_face->ShowMessage("#UI_Autosave", 5.0f);
    ASSERT_TRUE(message->IsVisible());

    ASSERT_TRUE(Modes().Push(kModeVideo));
    Video()->ShowText("#VID_Demo2", 1.0f);
    EXPECT_TRUE(message->IsVisible()) << "a plain line leaves the radio alone";
    Video()->ShowTitle(hero, "#VID_Demo1", 2.0f, "");
    EXPECT_FALSE(message->IsVisible());
    EXPECT_TRUE(Shown("pPilot"));
    MessageLog::SetLogExpanded(false);
}

TEST_F(GameVideoWindowTest, EveryLineJoinsThePlayersMessageHistory)
{
    const UniqID hero = Hero();
    ASSERT_TRUE(Modes().Push(kModeVideo));
    GameVideoWindow& video = *Video();
    // Without a player's team the lines go nowhere.
    video.ShowText("#VID_Demo2", 1.0f);
    TeamManager* teams = g_Root->Set(std::make_unique<TeamManager>());
    ASSERT_EQ(teams->InitPlayerTeam(), 1);
    // The lines are localised as they go in.
    LocalizationManager* texts = g_Root->Set(std::make_unique<LocalizationManager>());
    ASSERT_TRUE(texts->LoadLOCFile("DATA\\LocData\\English\\ui.loc"));
    ASSERT_TRUE(texts->LoadLOCFile("DATA\\LocData\\English\\pilots.loc"));
    const TextHistory& history = teams->GetGamePlayer()->GetTextHistory();

    video.ShowText("#VID_Demo2", 1.0f);
    video.ShowTitle(hero, "#VID_Demo1", 2.0f, "");
    ASSERT_EQ(history.GetCount(), 3);
    EXPECT_STREQ(history.GetLine(0).c_str(), "</color:0.55 0.67 0.67/>A demo of the video player");
    EXPECT_STREQ(history.GetLine(2).c_str(),
                 "</color:1 1 1, font:int01/>[Talia Wren]</color:0.55 0.67 0.67/> Kestrane");
    teams->ClearAllTeams();
}

// A title's end function runs once: when its line has ended, or early when the next pilot's title
// comes. Text lines and titles without a pilot leave it pending; closing the window drops it.
TEST_F(GameVideoWindowTest, ATitlesEndFunctionRunsOnceWhenItsLineEnds)
{
    const UniqID hero = Hero();
    ASSERT_TRUE(ScriptBase::ExecuteChunk("Ends = ''\n"
                                         "function EndA() Ends = Ends .. 'A' end\n"
                                         "function EndB() Ends = Ends .. 'B' end\n"
                                         "function EndC() Ends = Ends .. 'C' end\n"
                                         "return 1"));
    ASSERT_TRUE(Modes().Push(kModeVideo));
    GameVideoWindow& video = *Video();
    struct Step
    {
        const char* name;
        void (*action)(GameVideoWindow&, const UniqID&);
        const char* ends;
        const char* pending;
    };
    const Step steps[] = {
        {"a title keeps its function",
         [](GameVideoWindow& v, const UniqID& h) { v.ShowTitle(h, "t", 1.0f, "EndA"); }, "", "EndA"},
        {"a text line leaves it pending", [](GameVideoWindow& v, const UniqID&) { v.ShowText("x", 1.0f); },
         "", "EndA"},
        {"a title without a pilot too",
         [](GameVideoWindow& v, const UniqID&) { v.ShowTitle(UniqID(), "x", 1.0f, "EndB"); }, "", "EndA"},
        {"not before the end", [](GameVideoWindow& v, const UniqID&) { v.Tick(0.5f); }, "", "EndA"},
        {"at the end", [](GameVideoWindow& v, const UniqID&) { v.Tick(0.6f); }, "A", ""},
        {"once", [](GameVideoWindow& v, const UniqID&) { v.Tick(5.0f); }, "A", ""},
        {"the next pilot's title runs the pending one early",
         [](GameVideoWindow& v, const UniqID& h)
         {
             v.ShowTitle(h, "t", 0.0f, "EndB");
             v.ShowTitle(h, "t", 0.0f, "EndC");
         },
         "AB", "EndC"},
        {"a line without end keeps it", [](GameVideoWindow& v, const UniqID&) { v.Tick(100.0f); }, "AB",
         "EndC"},
        {"a function that is not there is only logged",
         [](GameVideoWindow& v, const UniqID& h)
         {
             v.ShowTitle(h, "t", 1.0f, "NoSuchEnd");
             v.Tick(2.0f);
         },
         "ABC", ""},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        step.action(video, hero);
        EXPECT_EQ(EndsCalled(), step.ends);
        EXPECT_STREQ(video.GetEndFunction().c_str(), step.pending);
    }
    video.ShowTitle(hero, "t", 1.0f, "EndA");
    EXPECT_TRUE(Modes().PopIfTop(kModeVideo));
    EXPECT_EQ(EndsCalled(), "ABC") << "closing the window drops the pending function";
}

// An end function that shows the next title with its own end function keeps that one pending
// instead of calling itself again.
GameVideoWindow* g_chainedWindow = nullptr;
UniqID g_chainedPilot;

TEST_F(GameVideoWindowTest, AnEndFunctionMayShowTheNextTitle)
{
    g_chainedPilot = Hero();
    ASSERT_TRUE(Modes().Push(kModeVideo));
    g_chainedWindow = Video();
    lua_register(ScriptBase::GetState(), "ShowNextTitle",
                 [](lua_State*) -> int
                 {
                     g_chainedWindow->ShowTitle(g_chainedPilot, "next", 1.0f, "EndNext");
                     return 0;
                 });
    ASSERT_TRUE(ScriptBase::ExecuteChunk("Ends = ''\n"
                                         "function EndFirst() Ends = Ends .. 'F' ShowNextTitle() end\n"
                                         "function EndNext() Ends = Ends .. 'N' end\n"
                                         "return 1"));
    g_chainedWindow->ShowTitle(g_chainedPilot, "first", 1.0f, "EndFirst");
    g_chainedWindow->Tick(1.5f);
    EXPECT_EQ(EndsCalled(), "F");
    EXPECT_STREQ(g_chainedWindow->GetEndFunction().c_str(), "EndNext");
    EXPECT_EQ(Lines(), "100") << "the next title is on screen";
    g_chainedWindow->Tick(1.5f);
    EXPECT_EQ(EndsCalled(), "FN");
    EXPECT_EQ(g_chainedWindow->GetEndFunction(), String());
    g_chainedWindow = nullptr;
}

// A voice holds its line past the countdown until it has ended; a voice that cannot be opened
// leaves the countdown alone. A pilot's title speaks the voice of its text key and lasts as long.
TEST_F(GameVideoWindowTest, AVoiceHoldsItsLineUntilItHasEnded)
{
    const UniqID hero = Hero();
    ASSERT_TRUE(ScriptBase::ExecuteChunk("Ends = ''\nfunction EndA() Ends = Ends .. 'A' end\nreturn 1"));
    Platform::UseSoundLoopback(true);
    SoundManager* sound = g_Root->Set(std::make_unique<SoundManager>());
    sound->Init(nullptr, 2, 44100, 16);
    Platform::UseSoundLoopback(false);
    ASSERT_TRUE(sound->IsInitialised());
    // The test mixes the sound and refills the streams itself.
    sound->GetMusicManager()->StopThread();
    ASSERT_TRUE(Modes().Push(kModeVideo));
    GameVideoWindow& video = *Video();
    EXPECT_FALSE(video.PlayTitleVoice("no such voice"));
    video.ShowText("t", 1.0f);
    video.Tick(1.5f);
    EXPECT_EQ(Lines(), "000") << "without a voice the line ends with its countdown";

    // The seconds a line stays on screen while the sound is mixed.
    const auto shownFor = [&]
    {
        std::vector<int16_t> mix(4410 * 2);
        float shown = 0.0f;
        while (Lines() == "100" && shown < 20.0f)
        {
            sound->GetDevice()->RenderLoopback(mix.data(), 4410);
            sound->GetMusicManager()->Update(0.0f);
            video.Tick(0.1f);
            shown += 0.1f;
        }
        return shown;
    };
    // The demo's menu music, 8 s long, stands in for a voice.
    ASSERT_TRUE(video.PlayTitleVoice("Menu"));
    video.ShowText("t", 1.0f);
    float shown = shownFor();
    EXPECT_GT(shown, 7.5f) << "the line stays while the voice speaks";
    EXPECT_LT(shown, 10.0f);
    EXPECT_EQ(Lines(), "000");

    video.ShowTitle(hero, "Menu", 2.0f, "EndA");
    EXPECT_NEAR(video.GetCountdown(), 8.0f, 0.1f) << "the voice's length";
    shown = shownFor();
    EXPECT_GT(shown, 7.5f);
    EXPECT_LT(shown, 10.0f);
    EXPECT_EQ(EndsCalled(), "A") << "the end function runs when the voice has ended";

    // A key names a voice of the level's folder only, never one in a folder below.
    std::filesystem::create_directories(m_folder.Path() / "DATA" / "MUSIC" / "Voices");
    const std::filesystem::path build =
        std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
    std::filesystem::copy_file(build / "DATA" / "MUSIC" / "Menu.ogg",
                               m_folder.Path() / "DATA" / "MUSIC" / "Voices" / "Menu.ogg");
    EXPECT_FALSE(video.PlayTitleVoice("Voices\\Menu"));
    EXPECT_FALSE(video.PlayTitleVoice("Voices/Menu"));
}
} // namespace
