// The stack of game windows: exclusive and non-exclusive windows over one another,
// re-opening with and without refresh, the closes, reuse, the hidden interface, the
// pause each shown window holds, the mode of the top window, and the broadcast.
#include "tests/interface/InterfaceFixture.h"

#include <gtest/gtest.h>

namespace
{
class GameWindowManagerTest : public InterfaceTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(InterfaceTest::SetUp());
        InstallWindow(Windows(), GW_BASEWINDOW2, {}, m_log);
        InstallWindow(Windows(), GW_LEVELUP2, {}, m_log);
        InstallWindow(Windows(), GW_AFTERMATH, {}, m_log);
        InstallWindow(Windows(), GW_GAMEMAINMENU2, {true, kModeModalWindow, true}, m_log);
        InstallWindow(Windows(), GW_HINTBOX, {false, kModeModalWindow, true}, m_log);
        InstallWindow(Windows(), GW_OBJECTINFO, {false, kModeWindow, false}, m_log);
    }
    RecordingWindow* Open(int32_t kind, bool reuse = false)
    {
        return static_cast<RecordingWindow*>(Windows().OpenWindow(kind, reuse));
    }
    int32_t Pause() const { return m_game->GetPauseDepth(); }
};

TEST_F(GameWindowManagerTest, AnExclusiveWindowHidesTheOneBelowUntilItCloses)
{
    RecordingWindow* hint = Open(GW_HINTBOX);
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->IsShown());
    EXPECT_TRUE(hint->RootShown());
    EXPECT_EQ(Kinds(Modes()), "20");
    EXPECT_EQ(Pause(), 1);
    EXPECT_EQ(hint->m_refreshes, 1);

    RecordingWindow* base = Open(GW_BASEWINDOW2);
    EXPECT_EQ(Kinds(Windows()), "19 5");
    EXPECT_FALSE(hint->IsShown());
    EXPECT_FALSE(hint->RootShown());
    EXPECT_TRUE(base->RootShown());
    EXPECT_EQ(m_gui->GetFocus(), base->GetRoot());
    EXPECT_EQ(Kinds(Modes()), "17");
    EXPECT_EQ(Pause(), 1);

    EXPECT_TRUE(Windows().CloseWindow(GW_BASEWINDOW2, 0));
    EXPECT_EQ(Kinds(Windows()), "19");
    EXPECT_TRUE(hint->IsShown());
    EXPECT_TRUE(hint->RootShown());
    EXPECT_EQ(hint->m_refreshes, 2);
    EXPECT_EQ(Kinds(Modes()), "20");
    EXPECT_EQ(Pause(), 1);
    EXPECT_EQ(m_log, "5.delete ");
}

TEST_F(GameWindowManagerTest, ANonExclusiveWindowLeavesTheOneBelowShownAndOnlyPopsItsMode)
{
    RecordingWindow* base = Open(GW_BASEWINDOW2);
    Open(GW_HINTBOX);
    EXPECT_TRUE(base->IsShown());
    EXPECT_TRUE(base->RootShown());
    EXPECT_EQ(Kinds(Modes()), "20");
    EXPECT_EQ(Pause(), 2);

    Windows().PopTop(false);
    EXPECT_EQ(Kinds(Modes()), "17");
    EXPECT_EQ(base->m_refreshes, 2);
    // The window below was never hidden, so its second Show holds one pause more; the battle
    // screen drops such levels when it is shown.
    EXPECT_EQ(Pause(), 2);
}

TEST_F(GameWindowManagerTest, ClosingObjectInfoReopensTheWindowBelowWithoutRefresh)
{
    RecordingWindow* base = Open(GW_BASEWINDOW2);
    Open(GW_OBJECTINFO);
    EXPECT_TRUE(Windows().CloseWindow(GW_OBJECTINFO, 1));
    EXPECT_EQ(base->m_refreshes, 1);
    EXPECT_TRUE(base->IsShown());
    EXPECT_EQ(Kinds(Modes()), "17");
}

TEST_F(GameWindowManagerTest, Closes)
{
    struct Case
    {
        const char* name;
        int32_t kind;
        int32_t allAbove;
        const char* after;
        const char* modes;
        int32_t pause;
    };
    // Over [base, level-up, aftermath], each exclusive: only the top is shown.
    const Case cases[] = {
        // A kind that is not open, with allAbove: everything closes.
        {"absent all", GW_HINTBOX, 1, "", "", 0},
        {"middle all", GW_LEVELUP2, 1, "5", "17", 1},
        // allAbove clear and another kind on top: nothing.
        {"middle only", GW_LEVELUP2, 0, "5 13 16", "17", 1},
        {"top only", GW_AFTERMATH, 0, "5 13", "17", 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Windows().CloseAll();
        for (const int32_t kind : {GW_BASEWINDOW2, GW_LEVELUP2, GW_AFTERMATH})
            Open(kind);
        EXPECT_TRUE(Windows().CloseWindow(c.kind, c.allAbove));
        EXPECT_EQ(Kinds(Windows()), c.after);
        EXPECT_EQ(Kinds(Modes()), c.modes);
        EXPECT_EQ(Pause(), c.pause);
    }
    // The window hidden under the top one holds no pause: closing it gives none back.
    Windows().CloseAll();
    EXPECT_EQ(Pause(), 0);
    EXPECT_EQ(Kinds(Modes()), "");
    EXPECT_FALSE(Windows().CloseWindow(GW_BASEWINDOW2, 1));
    EXPECT_FALSE(Windows().PopTop(false));
    EXPECT_EQ(Windows().GetTopKind(), 0);
    EXPECT_EQ(Windows().GetWindow(GW_BASEWINDOW2), nullptr);
    EXPECT_EQ(Windows().IndexOf(GW_BASEWINDOW2), -1);
}

TEST_F(GameWindowManagerTest, ReuseClosesTheWindowsAboveAndOpensTheOpenOneAgain)
{
    RecordingWindow* base = Open(GW_BASEWINDOW2);
    Open(GW_LEVELUP2);
    Open(GW_AFTERMATH);
    m_log.clear();
    EXPECT_EQ(Open(GW_BASEWINDOW2, true), base);
    EXPECT_EQ(m_log, "16.delete 13.delete ");
    EXPECT_EQ(Kinds(Windows()), "5");
    EXPECT_TRUE(base->RootShown());
    // Opened once by the last pop: one mode, one pause.
    EXPECT_EQ(Kinds(Modes()), "17");
    EXPECT_EQ(Pause(), 1);

    // Without reuse a second window of the kind goes on top.
    Open(GW_BASEWINDOW2);
    EXPECT_EQ(Kinds(Windows()), "5 5");
    EXPECT_EQ(Windows().IndexOf(GW_BASEWINDOW2), 0);
    EXPECT_EQ(Windows().GetWindow(GW_BASEWINDOW2), base);
}

TEST_F(GameWindowManagerTest, ReusingTheTopWindowOpensItAgainWithoutASecondModeOrPause)
{
    RecordingWindow* menu = Open(GW_GAMEMAINMENU2, true);
    EXPECT_EQ(Open(GW_GAMEMAINMENU2, true), menu);
    EXPECT_EQ(Kinds(Windows()), "17");
    EXPECT_EQ(Kinds(Modes()), "20");
    EXPECT_EQ(Pause(), 1);
    EXPECT_EQ(menu->m_refreshes, 2);
    Windows().CloseWindow(GW_GAMEMAINMENU2, 1);
    EXPECT_EQ(Kinds(Modes()), "");
    EXPECT_EQ(Pause(), 0);
}

TEST_F(GameWindowManagerTest, KindsWithoutAClassOpenNothing)
{
    Open(GW_BASEWINDOW2);
    for (const int32_t kind : {0, -3, 28, static_cast<int32_t>(GW_DIALOGWINDOW)})
        EXPECT_EQ(Windows().OpenWindow(kind, false), nullptr) << kind;
    EXPECT_EQ(Kinds(Windows()), "5");
    EXPECT_EQ(Kinds(Modes()), "17");
    EXPECT_EQ(Pause(), 1);
}

// A window whose screen does not load goes at once: it keeps neither the input nor a pause, and the
// window below is shown again with its mode and the focus.
TEST_F(GameWindowManagerTest, AWindowThatFailsToOpenGoesAtOnceAndGivesBackWhatItTook)
{
    InstallWindow(Windows(), GW_WINDOWSAVE, {true, kModeModalWindow, true, false}, m_log);
    InstallWindow(Windows(), GW_HELPSCREEN, {false, kModeModalWindow, true, false}, m_log);
    for (const int32_t failing : {GW_WINDOWSAVE, GW_HELPSCREEN})
    {
        SCOPED_TRACE(failing == GW_WINDOWSAVE ? "exclusive" : "non-exclusive");
        Windows().CloseAll();
        RecordingWindow* base = Open(GW_BASEWINDOW2);
        m_log.clear();
        EXPECT_EQ(Open(failing), nullptr);
        EXPECT_EQ(m_log, std::to_string(failing) + ".delete ");
        EXPECT_EQ(Kinds(Windows()), "5");
        EXPECT_EQ(Kinds(Modes()), "17");
        EXPECT_EQ(Pause(), 1);
        EXPECT_TRUE(base->IsShown());
        EXPECT_TRUE(base->RootShown());
        EXPECT_EQ(m_gui->GetFocus(), base->GetRoot());
    }
    // With nothing below, nothing stays.
    Windows().CloseAll();
    EXPECT_EQ(Open(GW_WINDOWSAVE), nullptr);
    EXPECT_EQ(Windows().GetCount(), 0);
    EXPECT_EQ(Kinds(Modes()), "");
    EXPECT_EQ(Pause(), 0);
}

TEST_F(GameWindowManagerTest, WindowsOpenedWhileTheInterfaceIsHiddenStayHiddenUntilItIsShown)
{
    RecordingWindow* base = Open(GW_BASEWINDOW2);
    MouseCursor* cursor = Root::GetMouseControl()->GetCursor();
    m_face->HideInterface();
    EXPECT_FALSE(base->RootShown());
    EXPECT_FALSE(cursor->IsShown());

    RecordingWindow* hint = Open(GW_HINTBOX);
    EXPECT_TRUE(hint->IsShown());
    EXPECT_FALSE(hint->RootShown());
    Windows().PopTop(false);
    EXPECT_TRUE(base->IsShown());
    EXPECT_FALSE(base->RootShown());

    m_face->ShowInterface();
    EXPECT_TRUE(base->RootShown());
    EXPECT_TRUE(cursor->IsShown());
    EXPECT_EQ(m_gui->GetFocus(), base->GetRoot());
}

TEST_F(GameWindowManagerTest, LevelNoticesGoBottomFirstAndABroadcastStopsAtTheFirstRefusal)
{
    Open(GW_BASEWINDOW2);
    Open(GW_OBJECTINFO);
    Open(GW_HINTBOX);
    m_log.clear();
    m_face->OnLevelStart(true);
    m_face->ClearLevel();
    EXPECT_EQ(m_log, "5.start 14.start 19.start 5.released 14.released 19.released ");

    GUIMessage message;
    m_log.clear();
    EXPECT_TRUE(Window(GW_HINTBOX)->BroadcastEvent(&message));
    EXPECT_EQ(m_log, "5.event 14.event 19.event ");
    Window(GW_OBJECTINFO)->m_takesEvents = false;
    m_log.clear();
    EXPECT_FALSE(Windows().BroadcastEvent(&message));
    EXPECT_EQ(m_log, "5.event 14.event ");
}
} // namespace
