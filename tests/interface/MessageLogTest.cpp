// The battle screen's message log over a screen description of its panels: the
// panels fitted to the screen, a radio message for its time, its background
// giving way to the open history, the open history carried to the next screen,
// the lines the player's history keeps, and each end function run once.
#include "interface/battle/MessageLog.h"
#include "core/LocalizationManager.h"
#include "forces/GamePlayer.h"
#include "forces/TeamManager.h"
#include "gui/GUIAdvText.h"
#include "gui/GUIButton.h"
#include "gui/GUIText.h"
#include "tests/interface/BattleScreenHost.h"
#include "tests/interface/SpokenLineFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
// The names txtGameLog and btTopLogButton are listed under both pGameLog and pMessage, so one
// section serves two parents and the tests must tell the copies apart by path. The widths are
// chosen to be wider than the 106 pixels left for the panels, which makes the fitting visible. The
// history panel starts hidden through Visible=0.
constexpr const char* kScreen = R"([BattleLog]
Left=0
Top=0
Width=800
Height=600
Child=3
Object1=pGameLog
Object2=pMessage
Object3=btTalk

[pGameLog]
Class=GUIPanel
Width=400
Height=200
Visible=0
Child=2
Object1=txtGameLog
Object2=btTopLogButton

[txtGameLog]
Class=GUIAdvText
Width=380
Height=180

[btTopLogButton]
Class=GUIButton
Width=365
Height=10

[pMessage]
Class=GUIPanel
Width=400
Height=60
Child=4
Object1=pMessagePanel
Object2=txtGameLog
Object3=btTopLogButton
Object4=pPilotInfo

[pMessagePanel]
Class=GUIPanel
Width=400
Height=60

[pPilotInfo]
Class=GUIPanel
Width=100
Height=60
Child=2
Object1=lbPilotName
Object2=pPilotImage

[lbPilotName]
Class=GUIText
Width=100
Height=12

[pPilotImage]
Class=GUIPanel
Width=48
Height=48

[btTalk]
Class=GUIButton
Width=20
Height=20
)";

class MessageLogTest : public SpokenLineTest
{
protected:
    // The order follows the pointers: the host needs the loaded root, and the log needs the host
    // before Init can run. The fatal checks stop the set-up before a missing root is passed on.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SpokenLineTest::SetUp());
        m_root = LoadShown(kScreen, "BattleLog");
        ASSERT_NE(m_root, nullptr);
        m_host = std::make_unique<BattleScreenHost>(m_root);
        m_log = std::make_unique<MessageLog>(m_host.get());
        ASSERT_EQ(m_log->Init(), 1);
    }
    void TearDown() override
    {
        // The open history is the run's, so each test starts with it closed.
        m_log->CollapseLog();
        m_log->Done();
        // A test that never calls PlayerHistory may leave no team manager in the root, hence the
        // check for null.
        if (TeamManager* teams = Root::Find<TeamManager>())
            teams->ClearAllTeams();
        SpokenLineTest::TearDown();
    }
    // Walks a path such as "pMessage/txtGameLog" one name at a time: the loop moves the parent to
    // pMessage and cuts the text to "txtGameLog", which is then looked up below it. A bare name is
    // searched from the root and may lie deeper, as lbPilotName does. The cast is unchecked, so
    // the path has to name an existing visual.
    GUIVisual* Panel(const char* path)
    {
        GUIComponent* parent = m_root;
        std::string rest = path;
        for (size_t slash; (slash = rest.find('/')) != std::string::npos; rest.erase(0, slash + 1))
            parent = parent->FindChild(rest.substr(0, slash).c_str(), true);
        return static_cast<GUIVisual*>(parent->FindChild(rest.c_str(), true));
    }
    // Which of the message panel, its background, its pilot box and the history are shown.
    std::string Shown()
    {
        // Gives one digit for each name in the list's order, so "1001" means message and history
        // shown, background and pilot box hidden. A child's digit is its own flag: it can be 1
        // while pMessage is hidden, as in "0110".
        std::string shown;
        for (const char* name : {"pMessage", "pMessagePanel", "pPilotInfo", "pGameLog"})
            shown += Panel(name)->IsVisible() ? "1" : "0";
        return shown;
    }
    bool TalkChecked() { return static_cast<GUIButton*>(Panel("btTalk"))->IsChecked(); }
    // The player's team, whose history keeps every line.
    const TextHistory& PlayerHistory()
    {
        TeamManager* teams = g_Root->Set(std::make_unique<TeamManager>());
        // A non-fatal check, since the fatal gtest macros return without a value and cannot be
        // used in a function that returns a reference.
        EXPECT_EQ(teams->InitPlayerTeam(), 1);
        return teams->GetGamePlayer()->GetTextHistory();
    }

    GUIWindow* m_root = nullptr;
    // Declared before the log, so it is destroyed after the log that was given its pointer.
    std::unique_ptr<BattleScreenHost> m_host;
    std::unique_ptr<MessageLog> m_log;
};

TEST_F(MessageLogTest, ThePanelsFitTheScreenAndTheMessageWaitsHidden)
{
    // The screen is 320 pixels wide; the panels leave 214 of them to the buttons.
    const struct
    {
        const char* path;
        int32_t width;
    } widths[] = {
        {"pMessage", 106},         {"pMessage/pMessagePanel", 106}, {"pMessage/txtGameLog", 86},
        {"pMessage/btTopLogButton", 71}, {"pGameLog", 106},          {"pGameLog/txtGameLog", 86},
        {"pGameLog/btTopLogButton", 71},
    };
    // The inner parts keep their distance from the panel's width: the text was 400 - 380 = 20
    // narrower, so it becomes 106 - 20 = 86, and the button was 35 narrower, so it becomes 71.
    for (const auto& row : widths)
        EXPECT_EQ(Panel(row.path)->GetWidth(), row.width) << row.path;
    EXPECT_EQ(Shown(), "0110");
}

TEST_F(MessageLogTest, AMessageShowsForItsTimeAndJoinsThePlayersHistory)
{
    // The team has to exist before the first message, or there would be no player's history for
    // the lines to join.
    const TextHistory& history = PlayerHistory();
    LocalizationManager* texts = g_Root->Set(std::make_unique<LocalizationManager>());
    ASSERT_TRUE(texts->LoadLOCFile("DATA\\LocData\\English\\ui.loc"));
    for (const float none : {0.0f, -1.0f})
        m_log->ShowMessage("#UI_Autosave", none);
    EXPECT_FALSE(m_log->IsActive()) << "a message without time shows nothing";
    EXPECT_EQ(history.GetCount(), 0);

    m_log->ShowMessage("#UI_Autosave", 2.0f);
    EXPECT_EQ(Shown(), "1100") << "a message without a pilot hides the pilot box";
    ASSERT_EQ(history.GetCount(), 1);
    EXPECT_STREQ(history.GetLine(0).c_str(),
                 (std::string("</color:0.55 0.67 0.67/>") + texts->GetString("#UI_Autosave").c_str()).c_str());
    // The panels take the text's height.
    auto* text = static_cast<GUIAdvText*>(Panel("pMessage/txtGameLog"));
    const int32_t height = text->GetTextHeight() + 10;
    // Proves that the text has a measured height of its own; with an empty text the comparisons
    // below would pass on the margins alone.
    EXPECT_GT(height, 10);
    EXPECT_EQ(text->GetHeight(), height);
    EXPECT_EQ(Panel("pMessage")->GetHeight(), height + 14);
    EXPECT_EQ(Panel("pMessage/pMessagePanel")->GetHeight(), height + 14);
    EXPECT_EQ(Panel("pMessage/btTopLogButton")->GetTop(), height);

    m_log->Tick(1.5f);
    EXPECT_TRUE(m_log->IsActive());
    // The two ticks add up to exactly 2.0, so this also pins the edge: the message ends when its
    // time is reached, not after it.
    m_log->Tick(0.5f);
    EXPECT_FALSE(m_log->IsActive());
    // Ending the message clears the flag of pMessage alone; the background keeps its 1 for the
    // next message.
    EXPECT_EQ(Shown(), "0100");
}

TEST_F(MessageLogTest, TheOpenHistoryHidesTheMessageBackgroundAndOutlivesTheScreen)
{
    m_log->ShowMessage("line", 5.0f);
    m_log->ExpandLog();
    EXPECT_EQ(Shown(), "1001") << "the message stays over the history, without its background";
    EXPECT_TRUE(TalkChecked());
    m_log->CollapseLog();
    EXPECT_EQ(Shown(), "1100");
    EXPECT_FALSE(TalkChecked());

    m_log->ExpandLog();
    m_log->Done();
    // The next battle screen's log opens as the player left it.
    MessageLog next(m_host.get());
    ASSERT_EQ(next.Init(), 1);
    EXPECT_TRUE(MessageLog::IsLogExpanded());
    // Hidden by hand so that the 1 for the history below can come from Refresh alone and not be
    // left over from the first log.
    Panel("pGameLog")->SetVisible(0);
    next.Refresh();
    // With no message running the background keeps its flag even over the open history, unlike the
    // "1001" above.
    EXPECT_EQ(Shown(), "0101");
    next.Done();
    // The fixture's log was ended above, so it is started again for the TearDown, which collapses
    // and ends it.
    ASSERT_EQ(m_log->Init(), 1);
}

// A pilot's message keeps its end function until it ends, is stopped, or the next pilot's message
// comes; the function runs once. A pilot who is not there gives a plain message.
TEST_F(MessageLogTest, AnEndFunctionRunsOnceWhenItsMessageEnds)
{
    const UniqID hero = Hero();
    // Each function appends its letter to one string, which records both order and number of runs:
    // a second run of EndA would show as "AA".
    ASSERT_TRUE(ScriptBase::ExecuteChunk("Ends = ''\n"
                                         "function EndA() Ends = Ends .. 'A' end\n"
                                         "function EndB() Ends = Ends .. 'B' end\n"
                                         "function EndC() Ends = Ends .. 'C' end\n"
                                         "return 1"));
    LocalizationManager* texts = g_Root->Set(std::make_unique<LocalizationManager>());
    ASSERT_TRUE(texts->LoadLOCFile("DATA\\LocData\\English\\pilots.loc"));
    using Action = void (*)(MessageLog&, const UniqID&);
    const struct
    {
        const char* name;
        // A plain function pointer, so the lambdas capture nothing and get the log and the pilot's
        // id as arguments.
        Action action;
        // The rows share one log and build on each other, so this is the whole string so far, not
        // what the row added. EndC, refused with its zero time, must not replace EndB: the stop
        // that follows gives "AB", not "AC".
        const char* ends;
        const char* shown;
    } steps[] = {
        {"a pilot's message shows his box",
         [](MessageLog& log, const UniqID& h) { log.ShowPilotMessage(h, "hello", 1.0f, "EndA"); }, "", "1110"},
        {"not before its end", [](MessageLog& log, const UniqID&) { log.Tick(0.5f); }, "", "1110"},
        {"the next pilot's message runs it early",
         [](MessageLog& log, const UniqID& h) { log.ShowPilotMessage(h, "again", 1.0f, "EndB"); }, "A", "1110"},
        {"a message without time changes nothing",
         [](MessageLog& log, const UniqID& h) { log.ShowPilotMessage(h, "none", 0.0f, "EndC"); }, "A", "1110"},
        {"stopping runs the pending one", [](MessageLog& log, const UniqID&) { log.StopMessage(); }, "AB",
         "0110"},
        {"a pilot not there gives a plain message that keeps its function",
         [](MessageLog& log, const UniqID&) { log.ShowPilotMessage(UniqID(), "x", 1.0f, "EndC"); }, "AB",
         "1100"},
        {"it runs when that message ends", [](MessageLog& log, const UniqID&) { log.Tick(1.0f); }, "ABC",
         "0100"},
        {"stopping with no message runs nothing",
         [](MessageLog& log, const UniqID&) { log.StopMessage(); }, "ABC", "0100"},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.name);
        step.action(*m_log, hero);
        EXPECT_EQ(EndsCalled(), step.ends);
        EXPECT_EQ(Shown(), step.shown);
    }
    // The plain message hid the pilot box but left the name from the last pilot's message in it.
    EXPECT_STREQ(static_cast<GUIText*>(Panel("lbPilotName"))->GetCaption().c_str(), "Talia Wren");
}

TEST_F(MessageLogTest, TheCheckerSetsOnlyAButtonOfThatName)
{
    const ButtonChecker& checker = *m_host->InterfaceQuery17();
    EXPECT_TRUE(checker.SetChecked("btTalk", true));
    EXPECT_TRUE(TalkChecked());
    // Both failing names return false for different reasons: pGameLog exists but has another
    // class, while btNone is not on the screen at all.
    EXPECT_FALSE(checker.SetChecked("pGameLog", true)) << "a panel is no button";
    EXPECT_FALSE(checker.SetChecked("btNone", true));
    EXPECT_TRUE(checker.SetChecked("btTalk", false));
    EXPECT_FALSE(TalkChecked());
    // A checker without a root finds nothing and answers false instead of reaching through the
    // null pointer.
    EXPECT_FALSE(ButtonChecker(nullptr).SetChecked("btTalk", true));
}
} // namespace
