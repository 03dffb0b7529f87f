/*
 * Checks the shared machinery that composite AI tasks rest on: switching between member tasks,
 * passing services down a task tree, naming, and saving the running member by its class id. It
 * also covers the free helpers for judging targets, searching for enemies, asking the duel scripts
 * and skipping helper lines. Stub tasks write their starts and stops to one journal, and the
 * fixture arranges them as a tree in which A holds B and E, and B holds C and D. Scripted services
 * supply the position, time and sight that the helpers read.
 */
#include "ai/AIFixture.h"
#include "ai/AIParameters.h"
#include "ai/CommandSamples.h"
#include "ai/ScriptedServices.h"
#include "ai/TaskConventions.h"
#include "core/Rand.h"
#include "script/Lua4.h"
#include "script/ScriptBase.h"
#include "script/ScriptParam.h"

#include <gtest/gtest.h>

#include <climits>
#include <initializer_list>
#include <string>
#include <vector>

namespace
{
// A task of the tests that writes what happens to it into a shared journal.
class JournalTask : public Task
{
public:
    // The name is copied but the journal is held by reference, so the vector has to outlive the
    // task.
    JournalTask(int32_t id, const char* name, std::vector<std::string>& journal)
        : m_id(id), m_name(name), m_journal(journal)
    {
    }
    const ClassID& GetClassID() const override { return m_id; }
    bool IsKindOf(const ClassID& id) const override { return id == m_id || Task::IsKindOf(id); }
    // A leaf has no state of its own, so its whole record is the separator word.
    bool SaveState(StreamOut& out) override { return WriteSeparator(out); }
    bool LoadState(StreamIn& in) override { return ReadSeparator(in); }
    void Process(float) override {}
    bool IsOver() override { return false; }
    String GetName() override { return String(m_name.c_str()); }
    void Stop() override { m_journal.push_back("stop " + m_name); }
    // Notes whether the owner already runs this task when it starts.
    void Start(const Task* ownersCurrent)
    {
        // The suffix comes from comparing pointers, so it shows whether the owner had made this
        // very object current before the start callback ran.
        m_journal.push_back("start " + m_name + (ownersCurrent == this ? " current" : ""));
    }

protected:
    ClassID m_id;
    std::string m_name;
    std::vector<std::string>& m_journal;
};

// A task with two member tasks, named by its prefix and its running member.
class JournalComposite final : public JournalTask
{
public:
    JournalComposite(int32_t id, const char* name, std::vector<std::string>& journal, Task& first,
                     Task& second)
        : JournalTask(id, name, journal)
    {
        // The members are registered by reference and belong to the fixture. Their class ids must
        // differ within one composite, because a saved record tells them apart by id alone.
        subtasks.Add(first);
        subtasks.Add(second);
    }
    // The composite's own services are not enough: a single detached member makes the whole answer
    // false.
    bool IsAttached() const override { return Task::IsAttached() && subtasks.AreAttached(); }
    void Attach(PilotServices* services) override
    {
        // Both calls are needed. Without the second, the members would stay unattached and
        // IsAttached would remain false.
        Task::Attach(services);
        subtasks.Attach(services);
    }
    String GetName() override
    {
        // The second text is the complete answer when no member runs; otherwise the first is the
        // prefix to the running member's own name, which is how nested composites build a path.
        return subtasks.GetName((m_name + "\\").c_str(), (m_name + "\\none").c_str());
    }
    // The separator comes before the running member's id, and LoadState has to read them in the
    // same order.
    bool SaveState(StreamOut& out) override { return WriteSeparator(out) && subtasks.SaveCurrent(out); }
    bool LoadState(StreamIn& in) override { return ReadSeparator(in) && subtasks.LoadCurrent(in); }

    Subtasks subtasks;
};

// Registered outside the game's table.
const ClassRegistrar kLeafRow(9960, "JournalLeaf", 108);
// D and E share this id without a clash because they sit in different composites.
const ClassRegistrar kOtherLeafRow(9961, "JournalOtherLeaf", 108);
const ClassRegistrar kCompositeRow(9962, "JournalComposite", 108);

class TaskFrameworkTest : public AIFixture
{
protected:
    // Declaration order matters here: the journal precedes the tasks that refer to it, and members
    // precede the composite that registers them.
    std::vector<std::string> m_journal;
    JournalTask m_c{9960, "C", m_journal};
    JournalTask m_d{9961, "D", m_journal};
    JournalComposite m_b{9962, "B", m_journal, m_c, m_d};
    JournalTask m_e{9961, "E", m_journal};
    JournalComposite m_a{9962, "A", m_journal, m_b, m_e};
    ScriptedServices m_services;
};

TEST_F(TaskFrameworkTest, SwitchingStopsTheOldTaskBeforeTheNewStartsAsCurrent)
{
    // Nothing runs yet: nothing is stopped.
    m_a.subtasks.StopSubtask();
    // The callback asks for the current task while the switch is still under way, which is what
    // puts "current" into the journal.
    m_a.subtasks.Switch(m_b, [this](JournalTask& task) { task.Start(m_a.subtasks.GetCurrent()); });
    m_a.subtasks.Switch(m_e, [this](JournalTask& task) { task.Start(m_a.subtasks.GetCurrent()); });
    m_a.subtasks.StopSubtask();
    EXPECT_EQ(m_journal,
              (std::vector<std::string>{"start B current", "stop B", "start E current", "stop E"}));
    // Stopping the running member does not clear it; E is still the current one.
    EXPECT_EQ(m_a.subtasks.GetCurrent(), &m_e);
}

// A composite keeps its answer between attachments; detaching any task of the tree, deep or near,
// changes the answers above it at once, and attaching it again restores them.
TEST_F(TaskFrameworkTest, AttachmentAnswersFollowEveryTaskOfTheTree)
{
    m_a.Attach(&m_services);
    ASSERT_TRUE(m_a.IsAttached());
    for (Task* task : std::initializer_list<Task*>{&m_c, &m_d, &m_b, &m_e})
    {
        task->Attach(nullptr);
        EXPECT_FALSE(m_a.IsAttached());
        // E lies outside B, so detaching it leaves B attached, while losing C, D or B itself does
        // not.
        EXPECT_EQ(m_b.IsAttached(), task == &m_e);
        task->Attach(&m_services);
        EXPECT_TRUE(m_a.IsAttached());
        EXPECT_TRUE(m_b.IsAttached());
    }
}

TEST_F(TaskFrameworkTest, AttachingReachesEveryMemberAndNamesReadAsAPath)
{
    EXPECT_FALSE(m_a.IsAttached());
    // The qualified call bypasses the composite's override, so A gets services but its members do
    // not.
    m_a.Task::Attach(&m_services);
    EXPECT_FALSE(m_a.IsAttached());
    m_a.Attach(&m_services);
    EXPECT_TRUE(m_a.IsAttached());
    EXPECT_EQ(m_c.GetServices(), &m_services);

    EXPECT_STREQ(m_a.GetName().c_str(), "A\\none");
    const auto start = [](JournalTask& task) { task.Start(nullptr); };
    m_a.subtasks.Switch(m_b, start);
    m_b.subtasks.Switch(m_c, start);
    EXPECT_STREQ(m_a.GetName().c_str(), "A\\B\\C");

    // The running member goes into the record by its class id and comes back from it.
    MemoryStream out(0);
    ASSERT_TRUE(m_b.SaveState(out));
    // Cleared first, so that finding C afterwards can only be the work of the load.
    m_b.subtasks.ClearCurrent();
    ASSERT_TRUE(m_b.LoadState(out));
    EXPECT_EQ(m_b.subtasks.GetCurrent(), &m_c);
    // The id -1 stands for no running member, and 9999 belongs to neither C nor D. Both records
    // load successfully and leave nothing running.
    const std::vector<unsigned char> none = WordBytes({0x0ABCDEF0, 0xFFFFFFFF});
    const std::vector<unsigned char> stranger = WordBytes({0x0ABCDEF0, 9999});
    for (const auto& record : {none, stranger})
    {
        MemoryStream in = StreamOf(record);
        ASSERT_TRUE(m_b.LoadState(in));
        EXPECT_EQ(m_b.subtasks.GetCurrent(), nullptr);
    }
    MemoryStream empty(0);
    ASSERT_TRUE(m_b.SaveState(empty));
    EXPECT_EQ(Drain(empty), none);
}

TEST_F(TaskFrameworkTest, ATargetIsLostUnattachedGoneDeadOrUnseen)
{
    TestShip* target = MakeShip(Vector3(0.0f, 0.0f, 100.0f));
    GameObjectRef reference(target);
    GameObjectRef nothing;
    // The target is alive here; the task's missing services alone make it lost and the gap zero.
    EXPECT_TRUE(IsTargetLost(m_c, reference));
    EXPECT_EQ(GetGapToTarget(m_c, reference), 0.0f);
    m_c.Attach(&m_services);
    EXPECT_FALSE(IsTargetLost(m_c, reference));
    EXPECT_TRUE(IsTargetLost(m_c, nothing));
    EXPECT_EQ(GetGapToTarget(m_c, nothing), 0.0f);
    // Centre distance less half of each size.
    m_services.position = Vector3(0.0f, 0.0f, 10.0f);
    // The centres are 100 - 10 = 90 apart, and 5 is half the size the services report for the
    // task's own ship.
    EXPECT_NEAR(GetGapToTarget(m_c, reference), 90.0f - 5.0f - 0.5f * target->GetSize(), 1e-4f);

    m_services.canSee = [](BaseCarcass*) { return false; };
    EXPECT_TRUE(IsTargetLost(m_c, reference));
    // Sight is restored before the kill, so that death alone accounts for the loss.
    m_services.canSee = [](BaseCarcass*) { return true; };
    target->Kill();
    EXPECT_TRUE(IsTargetLost(m_c, reference));
    EXPECT_EQ(reference.Peek(), nullptr);
}

TEST_F(TaskFrameworkTest, TheEnemySearchWaitsItsPeriodAndPicksAShipAtRandom)
{
    g_AIParameters->m_enemySearchFrequency = 5.0f;
    TestShip* first = MakeShip(Vector3(100.0f, 0.0f, 0.0f));
    TestShip* second = MakeShip(Vector3(200.0f, 0.0f, 0.0f));
    SpaceCarcass* rock = Make(Vector3(300.0f, 0.0f, 0.0f));
    m_services.visibleEnemies = {first, second};
    float last = 0.0f;
    // Only 3 of the 5 seconds have passed since 0, so the services are not even asked; at 5.5 they
    // are.
    m_services.time = 3.0f;
    EXPECT_EQ(SearchEnemy(m_services, last), nullptr);
    EXPECT_EQ(m_services.enemySearches, 0);
    m_services.time = 5.5f;
    // Seeding twice with the same value lets the test draw the number that the search will draw
    // next.
    SeedRand(11);
    const int pick = Rand() % 2;
    SeedRand(11);
    EXPECT_EQ(SearchEnemy(m_services, last), pick == 0 ? first : second);
    EXPECT_EQ(last, 5.5f);
    EXPECT_EQ(m_services.enemySearches, 1);

    m_services.time = 20.0f;
    // A visible object that is not a ship is no candidate, although the period has long passed.
    m_services.visibleEnemies = {rock};
    EXPECT_EQ(SearchEnemy(m_services, last), nullptr);
    m_services.visibleEnemies = {};
    m_services.time = 40.0f;
    EXPECT_EQ(SearchEnemy(m_services, last), nullptr);
    m_services.visibleEnemies = {first};
    m_services.playerMothership = true;
    m_services.time = 60.0f;
    EXPECT_EQ(SearchEnemy(m_services, last), nullptr);
    // The empty search at 40 still restarted the period, whereas the call at 60 with the player's
    // mothership left the time alone.
    EXPECT_EQ(last, 40.0f);
}

TEST_F(TaskFrameworkTest, TheDuelHooksAnswerTheScriptsNumberTruncated)
{
    ASSERT_EQ(Lua4::DoString(ScriptBase::GetState(),
                             "calls = 0\nanswer = 0\n"
                             "function Case_Attack(a, b) calls = calls + 1 return answer end\n"
                             "function Case_AttackFrontal(a, b) error('broken') end\n"
                             "function GetCalls() return calls end\n"),
              Lua4::kStatusOk);
    const UniqID one(501);
    const UniqID two(502);
    // Fractions are cut toward zero (-2.7 gives -2, not -3), numbers beyond int stop at its
    // limits, and NaN or text gives 0.
    const struct
    {
        const char* answer;
        int expected;
    } answers[] = {{"2.7", 2},        {"-2.7", -2},       {"0/0", 0},
                   {"1e20", INT_MAX}, {"-1e20", INT_MIN}, {"'text'", 0}};
    for (const auto& row : answers)
    {
        ASSERT_EQ(Lua4::DoString(ScriptBase::GetState(), (std::string("answer = ") + row.answer).c_str()),
                  Lua4::kStatusOk);
        EXPECT_EQ(Case_Attack(one, two), row.expected) << row.answer;
    }
    ASSERT_EQ(Lua4::DoString(ScriptBase::GetState(), "calls = 0"), Lua4::kStatusOk);
    // The script's answer is still the text, which would give 0, so this 1 comes from the missing
    // second id. The zero call count below confirms that neither call with an empty id reached the
    // script.
    EXPECT_EQ(Case_Attack(one, UniqID()), 1);
    EXPECT_EQ(Case_Attack(UniqID(), two), 0);
    ScriptParam calls("GetCalls", 0, 1);
    calls.Execute();
    EXPECT_EQ(calls.GetNumber(1), 0.0);
    // A script error and, below, a function that no longer exists both read as 0.
    EXPECT_EQ(Case_AttackFrontal(one, two), 0);
    ASSERT_EQ(Lua4::DoString(ScriptBase::GetState(), "Case_Attack = nil"), Lua4::kStatusOk);
    EXPECT_EQ(Case_Attack(one, two), 0);
}

TEST_F(TaskFrameworkTest, UnsetHelperLinesAreWrittenAndReadOver)
{
    MemoryStream out(0);
    ASSERT_TRUE(SaveUnsetHelperLines(out));
    const std::vector<unsigned char> bytes = Drain(out);
    // Fifteen words, 60 bytes in all, stand for the two unset lines.
    EXPECT_EQ(bytes, WordBytes({0xFFFFFFFF, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFFFFFFFF, 0, 0, 0}));
    MemoryStream in = StreamOf(bytes);
    EXPECT_TRUE(SkipHelperLines(in));
    EXPECT_EQ(in.BytesLeft(), 0);
    // One byte short, 59 of 60, is enough to make the skip fail.
    MemoryStream shorter = StreamOf(std::vector<unsigned char>(bytes.begin(), bytes.end() - 1));
    EXPECT_FALSE(SkipHelperLines(shorter));
}
} // namespace
