// The quest functions over the game's quest list of a set-up level: what each
// call does to the list, what it logs and the battle-log lines it shows; and the
// script's own battle-log lines.
#include "DispatcherFixture.h"

#include "core/LocalizationManager.h"
#include "engine/LayerManager.h"
#include "forces/QuestList.h"
#include "game/Game.h"
#include "interface/GameInterface.h"
#include "tests/interface/ScreenLogWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Sets up a game with a level and a battle-log window that writes into m_lines, so a test can
// compare the quest list and the shown lines after each script call.
class ScriptQuestTest : public DispatcherFixture
{
protected:
    void SetUp() override
    {
        // A fatal failure in the base set-up ends this one too, before anything is built on it.
        ASSERT_NO_FATAL_FAILURE(DispatcherFixture::SetUp());
        m_root.Set(std::make_unique<LayerManager>());
        m_game = m_root.Set(std::make_unique<Game>());
        m_face = m_root.Set(std::make_unique<GameInterface>());
        // The creator has to be in place before OpenWindow below, which uses it to build the
        // window.
        m_face->GetWindows().SetCreator(GW_GAMEWINDOW2,
                                        [this] { return std::make_unique<ScreenLogWindow>(m_lines); });
        // The line formats are outside data: a stray directive stays text.
        m_folder.WriteFile("quests.loc", "LOCALE_FILE\nFILETYPE STANDART\n"
                                         "#UI_QuestAddedStr = Added: %s %d%n\n"
                                         "#UI_QuestCompletedStr = Done: %s\n"
                                         "#UI_QuestFailedStr = Failed %s!\n"
                                         "#Q_Title = The beacon\n");
        m_root.Set(std::make_unique<LocalizationManager>())->LoadLOCFile("quests.loc");
        ASSERT_EQ(m_game->InitGame(), 1);
        ASSERT_NE(m_face->GetWindows().OpenWindow(GW_GAMEWINDOW2, false), nullptr);
        MarkLog();
    }
    void TearDown() override
    {
        // The level and the windows go first, while m_game and m_face still point to live objects;
        // the Set calls after them destroy those objects.
        m_game->ReleaseLevel();
        m_face->GetWindows().CloseAll();
        m_root.Set<GameInterface>(nullptr);
        m_root.Set<Game>(nullptr);
        m_root.Set<LocalizationManager>(nullptr);
        m_root.Set<LayerManager>(nullptr);
        DispatcherFixture::TearDown();
    }

    // Every quest as "name:title:description:state", in list order.
    std::string Journal() const
    {
        // Needs a level: without one GetQuestList returns null, so a test that releases the level
        // must not call this.
        const QuestList& quests = *m_game->GetQuestList();
        std::string text;
        for (int32_t i = 0; i < quests.GetCount(); ++i)
        {
            const Quest* quest = quests.GetQuest(i);
            text += std::string(i ? " " : "") + quest->name.c_str() + ":" + quest->title.c_str() + ":" +
                    quest->description.c_str() + ":" + std::to_string(quest->state);
        }
        return text;
    }
    // The battle-log lines shown since the last call.
    std::vector<std::string> TakeLines() { return std::exchange(m_lines, {}); }

    // Plain pointers to objects that m_root owns; they dangle once TearDown has reset their slots.
    Game* m_game = nullptr;
    GameInterface* m_face = nullptr;
    // Filled by the battle-log window and emptied by TakeLines.
    std::vector<std::string> m_lines;
};

TEST_F(ScriptQuestTest, EachCallChangesTheJournalAndShowsItsLine)
{
    // AddQuest and SetQuestState both log this text on a wrong argument count, so the rows of both
    // use it.
    constexpr const char* kCountText = "(ERROR) [ScriptSystem] AddQuest Error!! wrong number of args!";
    struct Row
    {
        CallCase call;
        const char* journal;
        std::vector<std::string> lines;
    };
    // The rows run in order on one list, so each journal depends on the rows before it. Names are
    // case-sensitive: 'Q' does not find 'q'. States lose their fraction: 2.9 becomes 2 and 0.5
    // becomes 0, which shows the completed line. A state of 7 is stored but shows nothing. The
    // journal keeps the title as the key #Q_Title; it is translated only for the shown line, where
    // @-1 is the display time.
    const Row rows[] = {
        {{"AddQuest, 'q', '#Q_Title', 'desc', QUEST_PROCESS", "", "none"},
         "q:#Q_Title:desc:2",
         {"Added: The beacon %d%n @-1"}},
        // The same name keeps the first quest; the line is shown all the same.
        {{"AddQuest, 'q', 'Other', 'other', QUEST_DONE", "", "none"}, "q:#Q_Title:desc:2", {"Added: Other %d%n @-1"}},
        {{"AddQuest, 'r', 'R', 'd'", kCountText, "none"}, "q:#Q_Title:desc:2", {}},
        {{"AddQuest, 'r', 'R', 'd', 2, 5", kCountText, "none"}, "q:#Q_Title:desc:2", {}},
        {{"SetQuestState, 'q'", kCountText, "none"}, "q:#Q_Title:desc:2", {}},
        {{"SetQuestState, 'Q', QUEST_DONE", "", "none"}, "q:#Q_Title:desc:2", {}},
        {{"SetQuestState, 'q', 2.9", "", "none"}, "q:#Q_Title:desc:2", {}},
        {{"SetQuestState, 'q', QUEST_FAILED", "", "none"}, "q:#Q_Title:desc:1", {"Failed The beacon! @-1"}},
        {{"SetQuestState, 'q', 0.5", "", "none"}, "q:#Q_Title:desc:0", {"Done: The beacon @-1"}},
        {{"SetQuestState, 'q', 7", "", "none"}, "q:#Q_Title:desc:7", {}},
        {{"RemoveQuest", "(ERROR) [ScriptSystem] RemoveQuest Error!! wrong number of args!", "none"},
         "q:#Q_Title:desc:7",
         {}},
        {{"RemoveQuest, 'Q'", "", "none"}, "q:#Q_Title:desc:7", {}},
        {{"RemoveQuest, 'q'", "", "none"}, "", {}},
        {{"SetQuestState, 'q', QUEST_DONE", "", "none"}, "", {}},
    };
    for (const Row& row : rows)
    {
        ExpectCall(row.call);
        EXPECT_EQ(Journal(), row.journal) << row.call.call;
        // Taking the lines also clears them, so each row sees only what its own call showed.
        EXPECT_EQ(TakeLines(), row.lines) << row.call.call;
    }
}

TEST_F(ScriptQuestTest, WithoutALevelTheCallsOnlyCheckTheirCounts)
{
    // TearDown releases the level again, so ReleaseLevel has to accept a second call.
    m_game->ReleaseLevel();
    ASSERT_EQ(m_game->GetQuestList(), nullptr);
    // A wrong count is still logged, while a correct call does nothing and stays silent.
    const CallCase cases[] = {
        {"AddQuest, 'q', 't', 'd', 2", "", "none"},
        {"AddQuest, 'q'", "(ERROR) [ScriptSystem] AddQuest Error!! wrong number of args!", "none"},
        {"SetQuestState, 'q', 0", "", "none"},
        {"RemoveQuest, 'q'", "", "none"},
    };
    ExpectCalls(cases);
    // Even the well-formed AddQuest shows no line when there is no list to add to.
    EXPECT_TRUE(TakeLines().empty());
}
TEST_F(ScriptQuestTest, AScriptLineGoesToTheBattleLogAsGiven)
{
    struct Row
    {
        CallCase call;
        std::vector<std::string> lines;
    };
    // The display time is cut to a whole number, 4.7 to 4, and -1 passes through unchanged.
    // Leaving the time out is logged as an error and shows no line.
    const Row rows[] = {
        // The text is no format and no key: it is shown as it stands, with its display time.
        {{"OutputToScreenLog, '%s 100%', 4.7", "", "none"}, {"%s 100% @4"}},
        {{"OutputToScreenLog, 'Hold', -1", "", "none"}, {"Hold @-1"}},
        {{"OutputToScreenLog, 'Hold'", "OutputToScreenLog: invalid number of arguments!\n", "none"}, {}},
        // Experience needs the player's team, which this level has not made.
        {{"AddPlayerExperience, 5", "", "none"}, {}},
    };
    for (const Row& row : rows)
    {
        ExpectCall(row.call);
        // Read after every row, including those that expect nothing, so a stray line is blamed on
        // the call that caused it.
        EXPECT_EQ(TakeLines(), row.lines) << row.call.call;
    }
}
} // namespace
