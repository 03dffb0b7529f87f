// The interface-mode stack: pushes by priority, the pops, the input dispatch with
// its pass bits and finished modes, and the frame pass.
#include "interface/InterfaceModeStack.h"
#include "interface/SystemModes.h"
#include "tests/interface/RecordingModes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Kinds 7 (priority 0), 15 (1), 17 (2) and 1 (3) stand for the four priorities.
class ModeStackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallMode(m_stack, 7, 0, m_log);
        InstallMode(m_stack, 15, 1, m_log);
        InstallMode(m_stack, 17, 2, m_log);
        InstallMode(m_stack, 1, 3, m_log);
    }
    // Pushes the kinds and forgets what that logged.
    void Build(const std::vector<int32_t>& kinds)
    {
        for (const int32_t kind : kinds)
            ASSERT_TRUE(m_stack.Push(kind));
        m_log.clear();
    }

    std::string m_log;
    InterfaceModeStack m_stack;
};

TEST_F(ModeStackTest, PushPopsOnlyStrictlyLowerPrioritiesOnTop)
{
    struct Case
    {
        std::vector<int32_t> before;
        int32_t pushed;
        const char* after;
        const char* log;
    };
    const Case cases[] = {
        // A window ends a half-given order: the order mode goes, the battle mode is uncovered.
        {{1, 15}, 17, "1 17", "17.init 15.deactivate 15.delete 1.activate 1.deactivate 17.activate "},
        {{1, 17}, 15, "1 17 15", "15.init 17.deactivate 15.activate "},
        // Equal priority stays.
        {{17}, 17, "17 17", "17.init 17.deactivate 17.activate "},
        // The pops stop at the first top of equal or higher priority.
        {{1, 17, 15},
         17,
         "1 17 17",
         "17.init 15.deactivate 15.delete 17.activate 17.deactivate 17.activate "},
        // Several lower modes go one after the other.
        {{1, 15, 7},
         17,
         "1 17",
         "17.init 7.deactivate 7.delete 15.activate 15.deactivate 15.delete 1.activate 1.deactivate "
         "17.activate "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.after);
        m_stack.Clear();
        Build(c.before);
        EXPECT_TRUE(m_stack.Push(c.pushed));
        EXPECT_EQ(Kinds(m_stack), c.after);
        EXPECT_EQ(m_log, c.log);
    }
}

TEST_F(ModeStackTest, KindsOutsideTheTableOrNotBuiltAreRefused)
{
    Build({1});
    InterfaceModeStack plain;
    for (const int32_t kind : {0, -1, 27, 1000})
    {
        EXPECT_FALSE(m_stack.Push(kind)) << kind;
        EXPECT_EQ(m_stack.CreateMode(kind), nullptr) << kind;
    }
    // The editor classes join with their Parts.
    for (const int32_t kind : {kModeEnvironmentEditor, kModeCloudEditor})
        EXPECT_FALSE(plain.Push(kind)) << kind;
    EXPECT_EQ(plain.GetCount(), 0);
    EXPECT_EQ(Kinds(m_stack), "1");
    EXPECT_EQ(m_log, "");
}

TEST_F(ModeStackTest, EmptyStackAnswersNothing)
{
    EXPECT_FALSE(m_stack.Pop());
    EXPECT_FALSE(m_stack.PopIfTop(1));
    EXPECT_FALSE(m_stack.PopThrough(1));
    EXPECT_EQ(m_stack.GetTop(), nullptr);
    EXPECT_EQ(m_stack.Find(1), nullptr);
    EXPECT_EQ(m_stack.GetTopKind(), 0);
    m_stack.HandleInput(0.1f);
    m_stack.UpdateFrame();
}

TEST_F(ModeStackTest, PopsAndTheirActivations)
{
    struct Case
    {
        const char* name;
        bool (*operation)(InterfaceModeStack&);
        bool result;
        const char* after;
        const char* log;
    };
    // Over [battle, window, window, attack]: pushes keep the priorities falling towards the top.
    const Case cases[] = {
        {"Pop", [](InterfaceModeStack& s) { return s.Pop(); }, true, "1 17 17",
         "15.deactivate 15.delete 17.activate "},
        {"PopIfTop match", [](InterfaceModeStack& s) { return s.PopIfTop(15); }, true, "1 17 17",
         "15.deactivate 15.delete 17.activate "},
        {"PopIfTop other", [](InterfaceModeStack& s) { return s.PopIfTop(17); }, false, "1 17 17 15", ""},
        // The topmost mode of the kind becomes the top.
        {"PopToOrPush below", [](InterfaceModeStack& s) { return s.PopToOrPush(1); }, true, "1",
         "15.deactivate 15.delete 17.activate 17.deactivate 17.delete 17.activate 17.deactivate 17.delete "
         "1.activate "},
        // Already the top: nothing is popped and nothing activated again.
        {"PopToOrPush top", [](InterfaceModeStack& s) { return s.PopToOrPush(15); }, true, "1 17 17 15", ""},
        {"PopToOrPush none", [](InterfaceModeStack& s) { return s.PopToOrPush(7); }, true, "1 17 17 15 7",
         "7.init 15.deactivate 7.activate "},
        // The topmost of the kind goes with everything above it.
        {"PopThrough", [](InterfaceModeStack& s) { return s.PopThrough(17); }, true, "1 17",
         "15.deactivate 15.delete 17.activate 17.deactivate 17.delete 17.activate "},
        {"PopThrough none", [](InterfaceModeStack& s) { return s.PopThrough(7); }, false, "1 17 17 15", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_stack.Clear();
        Build({1, 17, 17, 15});
        EXPECT_EQ(c.operation(m_stack), c.result);
        EXPECT_EQ(Kinds(m_stack), c.after);
        EXPECT_EQ(m_log, c.log);
    }
}

TEST_F(ModeStackTest, ClearDeletesWithoutDeactivate)
{
    Build({1, 17});
    m_stack.Clear();
    EXPECT_EQ(m_stack.GetCount(), 0);
    EXPECT_EQ(m_log, "17.delete 1.delete ");
}

TEST_F(ModeStackTest, FinishedModesAreDeletedByTheDispatchWithoutDeactivateOrInput)
{
    Build({1, 17, 15});
    m_stack.GetAt(1)->SetFinished();
    m_stack.HandleInput(0.1f);
    EXPECT_EQ(m_log, "15.input 17.delete 1.input ");
    EXPECT_EQ(Kinds(m_stack), "1 15");
}

TEST_F(ModeStackTest, DispatchStopsAtNoBitsButTheFramePassGoesOn)
{
    InstallMode(m_stack, 17, 2, m_log, kPassGUI | kPassGame);
    InstallMode(m_stack, 15, 1, m_log, kPassSystem);
    Build({1, 17, 15});
    m_stack.HandleInput(0.1f);
    EXPECT_EQ(m_log, "15.input 17.input ");
    m_log.clear();
    m_stack.UpdateFrame();
    EXPECT_EQ(m_log, "15.update 17.update 1.update ");
}

TEST_F(ModeStackTest, MainMenuStopsTheFramePassForTheModesBelow)
{
    m_stack.SetCreator(kModeMainMenu, [] { return std::make_unique<MainMenuMode>(); });
    Build({1, kModeMainMenu, 15});
    m_stack.UpdateFrame();
    EXPECT_EQ(m_log, "15.update ");
}

// A mode that removes itself from inside its own input handling, as modes that have done their job do.
class SelfRemovingMode final : public InterfaceMode
{
public:
    explicit SelfRemovingMode(std::string& log) : InterfaceMode(8), m_log(log) {}
    ~SelfRemovingMode() override { m_log += "8.delete "; }
    int32_t GetPriority() const override { return 1; }
    void HandleInput(float, PassBits*) override
    {
        GetStack()->PopIfTop(8);
        m_log += "8.after ";
    }

private:
    std::string& m_log;
};

TEST_F(ModeStackTest, AModeRemovingItselfIsDeletedAfterItsCallAndTheModesBelowStillGetInput)
{
    m_stack.SetCreator(8, [this] { return std::make_unique<SelfRemovingMode>(m_log); });
    Build({1, 8});
    m_stack.HandleInput(0.1f);
    EXPECT_EQ(m_log, "1.activate 8.after 8.delete 1.input ");
    EXPECT_EQ(Kinds(m_stack), "1");
}
} // namespace
