// The dispatch of world trigger events to the script triggers: which one fires,
// what the context functions and methods answer inside and after an action,
// and triggers deleted or made while a dispatch runs.
#include "ScriptTriggerFixture.h"
#include "game/Game.h"

#include <string>
#include <utility>
#include <vector>

namespace
{
class ScriptTriggerDispatchTest : public ScriptTriggerFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ScriptTriggerFixture::SetUp());
        // Each condition and action notes its name in RAN.
        ASSERT_EQ(Run(R"lua(
RAN = ""
function Note(name) RAN = RAN .. name .. " " end
function Yes() Note("yes") return 1 end
function True() Note("true") return true end
function No() Note("no") return 0 end
function Act() Note("act") end
function Fail() Note("fail") error("the action fails") end
return 1)lua"),
                  "1");
    }
    // A script trigger global on the world trigger of event 9 of the first, with the condition
    // and action given, active.
    void Armed(const std::string& name, const std::string& condition, const std::string& action,
               int event = kEventTimer)
    {
        Run(name + " = CreateTrigger():AttachEvent(" + std::to_string(event) + ") " + name + ":AttachCondition(" +
            condition + ") " + name + ":AttachAction(" + action + ") " + name + ":Activate()");
    }
    // A second active script trigger on the same world trigger as the first (as a loaded one may
    // be), with the condition and action given.
    void Sharing(const std::string& name, const std::string& with, const std::string& condition,
                 const std::string& action)
    {
        Run(name + " = CreateTrigger() AttachConditionToTrigger(" + name + ", " + condition +
            ") AttachActionToTrigger(" + name + ", " + action + ")");
        ScriptTriggerOf(name)->SetEvent(ScriptTriggerOf(with)->GetEvent());
        ScriptTriggerOf(name)->SetActive(1);
    }
    std::string Ran() { return Run("local r = RAN RAN = '' return r"); }
};

TEST_F(ScriptTriggerDispatchTest, TheFirstTriggerWhoseConditionHoldsAndWhoseActionRunsFires)
{
    struct Case
    {
        const char* what;
        const char* first[2];
        const char* second[2];
        int32_t fired;
        const char* ran;
    } cases[] = {
        {"the first fires, the second is not tested", {"Yes", "Act"}, {"Yes", "Act"}, 1, "yes act "},
        {"true counts as 1", {"True", "Act"}, {"Yes", "Act"}, 1, "true act "},
        {"a condition of 0 runs no action", {"No", "Act"}, {"No", "Act"}, 0, "no no "},
        {"an erroring action lets the next be tested", {"Yes", "Fail"}, {"Yes", "Act"}, 1, "yes fail yes act "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Armed("a", c.first[0], c.first[1]);
        Sharing("b", "a", c.second[0], c.second[1]);
        EXPECT_EQ(Raise("a"), c.fired);
        EXPECT_EQ(Ran(), c.ran);
        EXPECT_EQ(m_dispatcher->GetInTrigger(), c.fired);
        Run("a:Delete() b:Delete()");
    }
}

TEST_F(ScriptTriggerDispatchTest, OnlyAnActiveTriggerOfThatVeryEventIsTested)
{
    Armed("a", "Yes", "Act");
    Run("a:Activate(0)");
    EXPECT_EQ(Raise("a"), 0) << "inactive";
    const UniqID world = ScriptTriggerOf("a")->GetEvent().GetObjectID();
    Run("a:Activate()");
    EXPECT_EQ(m_dispatcher->OnEvent(std::make_unique<TriggerEvent>(kEventInsideVolume, world.Get())), 0)
        << "another event number";
    EXPECT_EQ(m_dispatcher->OnEvent(std::make_unique<TriggerEvent>(kEventTimer, world.Get() + 1000)), 0)
        << "another world trigger";
    EXPECT_EQ(Ran(), "");
    Run("a:AttachAction(Yes) AttachActionToTrigger(a, function() end)");
    EXPECT_EQ(Raise("a"), 0) << "no action";
    EXPECT_EQ(Ran(), "yes ");
    EXPECT_EQ(Raise("a"), 0);
    EXPECT_EQ(m_dispatcher->GetInTrigger(), 0);
}

TEST_F(ScriptTriggerDispatchTest, ContextFunctionsAnswerForTheLastEventInsideAndAfterItsAction)
{
    // Outside any dispatch.
    Armed("t", "Yes", "Act", kEventInsideVolume);
    Run("t:SetObject(ship) t:SetVolume(Vector3(1, 2, 3), 5)");
    Armed("dead", "Yes", "Act", kEventObjectDied);
    const CallCase outside[] = {
        {"GetTriggerUnit", "", "nil"},
        {"t.GetTargetObject, t", "", "nil"},
        {"t.GetDestination, t", "", "nil"},
        {"dead.GetLastPosition, dead",
         "(ERROR) [ScriptSystem] TriggerObjectDied:GetLastPosition is invalid! Event is not valid!", "none"},
        {"GetTriggerContext", "(WARN) [Script System] GetTriggerContext - no valid trigger context!", "value"},
    };
    ExpectCalls(outside);

    // Inside the action.
    Run(R"lua(function Look()
  local c = GetTriggerContext()
  IN = { class = ClassOf(c), id = c.id, unit = GetTriggerUnit() ~= nil, target = c:GetTargetObject(),
         centre = c:GetDestination(), wrongKind = Outcome(dead.GetLastPosition, dead) }
end)lua");
    Run("t:AttachAction(Look)");
    EXPECT_EQ(Raise("t"), 1);
    EXPECT_EQ(Run("return IN.class"), "2");
    EXPECT_EQ(Run("return tostring(IN.id == t.id)"), "true");
    EXPECT_EQ(Run("return tostring(IN.unit)"), "true");
    EXPECT_EQ(Run("return ClassOf(IN.target) .. ' ' .. tostring(IN.target.id == ship.id)"), "23 true");
    EXPECT_EQ(Run("return IN.centre.x .. IN.centre.y .. IN.centre.z"), "123");
    EXPECT_EQ(Run("return IN.wrongKind"), "none") << "a method of another kind";

    // After it, until the next event.
    EXPECT_EQ(Run("return Outcome(GetTriggerUnit)"), "none");
    EXPECT_EQ(Run("return tostring(GetTriggerContext().id == t.id)"), "true");
    EXPECT_EQ(Run("return tostring(t:GetTargetObject().id == ship.id)"), "true");
    const TriggerEvent* previous = m_dispatcher->GetTriggerContext();
    Run("t:AttachCondition(No)");
    EXPECT_EQ(Raise("t"), 0);
    EXPECT_NE(m_dispatcher->GetTriggerContext(), previous);
    EXPECT_EQ(m_dispatcher->GetTriggerContext()->GetValue(), kEventInsideVolume);
    EXPECT_EQ(Run("return GetTriggerUnit()"), "nil");
    EXPECT_EQ(Run("return t:GetTargetObject()"), "nil");
}

TEST_F(ScriptTriggerDispatchTest, ContextHandlesTakeTheClassOfTheEvent)
{
    Run("function Keep() CLASS = ClassOf(GetTriggerContext()) end");
    struct Case
    {
        int event;
        const char* scriptClass;
    } cases[] = {{kEventCameraReach, "12"}, {kEventFlightDied, "1"}, {kEventCameraRotate, "12"}, {kEventOnHealth, "1"}};
    for (const Case& c : cases)
    {
        Armed("t", "Yes", "Keep", c.event);
        EXPECT_EQ(Raise("t"), 1);
        EXPECT_EQ(Run("return CLASS"), c.scriptClass) << c.event;
        EXPECT_EQ(Run("return ClassOf(GetTriggerContext(t.id))"), c.scriptClass) << "by id";
    }
    MarkLog();
    EXPECT_EQ(Run("return GetTriggerContext(999999).id"), "0");
    ExpectLogged("(WARN) [Script System] GetTriggerContext - no valid trigger context!");
}

// The dispatch finds the triggers of an event by the world trigger they are attached to; each step
// changes the triggers after an event was dispatched, and the next event goes by the change.
TEST_F(ScriptTriggerDispatchTest, AnEventReachesTheTriggersAttachedToItWhenItIsRaised)
{
    Armed("a", "Yes", "Act");
    const TriggerEvent first = ScriptTriggerOf("a")->GetEvent();
    const auto raiseFirst = [&] {
        return m_dispatcher->OnEvent(std::make_unique<TriggerEvent>(first.GetValue(), first.GetObjectID().Get()));
    };
    EXPECT_EQ(raiseFirst(), 1);
    EXPECT_EQ(Ran(), "yes act ");

    // Attached to a new world trigger, the old one's events no longer reach it.
    Run("AttachEventToTrigger(a, 9) a:Activate()");
    EXPECT_NE(ScriptTriggerOf("a")->GetEvent().GetObjectID(), first.GetObjectID());
    EXPECT_EQ(raiseFirst(), 0);
    EXPECT_EQ(Ran(), "");
    EXPECT_EQ(Raise("a"), 1);
    EXPECT_EQ(Ran(), "yes act ");

    // A trigger made later and attached to the same world trigger is reached, after a.
    Run("a:AttachCondition(No)");
    Sharing("b", "a", "Yes", "Act");
    EXPECT_EQ(Raise("a"), 1);
    EXPECT_EQ(Ran(), "no yes act ");

    // A loaded record attaches its trigger to the record's world trigger.
    ScriptTrigger& loaded = m_dispatcher->CreateTrigger();
    EXPECT_EQ(Raise("a"), 1);
    EXPECT_EQ(Ran(), "no yes act ");
    MemoryStream record(0);
    ScriptTrigger saved;
    saved.SetEvent(first);
    saved.SetCondition(String("Yes"));
    saved.SetAction(String("Act"));
    saved.SetActive(1);
    ASSERT_TRUE(saved.SaveState(record));
    ASSERT_TRUE(loaded.LoadState(record));
    EXPECT_EQ(raiseFirst(), 1);
    EXPECT_EQ(Ran(), "yes act ");

    // A deleted one is reached no more; the other still is.
    Run("b:Delete()");
    EXPECT_EQ(Raise("a"), 0);
    EXPECT_EQ(Ran(), "no ");
}

// Script triggers of several world triggers lie interleaved in the list; each world trigger's
// event reaches its own ones only, in list order, also once one of them moves to a newer world
// trigger.
TEST_F(ScriptTriggerDispatchTest, EachWorldTriggersEventReachesItsOwnTriggersInListOrder)
{
    for (const std::string name : {"a", "b", "c", "d", "e", "f"})
        Run("function No" + name + "() Note('" + name + "') return 0 end");
    Armed("a", "Noa", "Act");
    Armed("b", "Nob", "Act");
    Sharing("c", "a", "Noc", "Act");
    Sharing("d", "b", "Nod", "Act");
    Armed("e", "Noe", "Act");
    Sharing("f", "a", "Nof", "Act");
    const auto expectReached = [&](const std::vector<std::pair<std::string, std::string>>& cases) {
        for (const auto& [handle, reached] : cases)
        {
            EXPECT_EQ(Raise(handle), 0) << handle;
            EXPECT_EQ(Ran(), reached) << handle;
        }
    };
    expectReached({{"a", "a c f "}, {"b", "b d "}, {"e", "e "}});

    Run("AttachEventToTrigger(a, 9) a:Activate()");
    expectReached({{"a", "a "}, {"c", "c f "}, {"b", "b d "}, {"e", "e "}});

    // Moved onto world triggers that others are attached to, one or several between events, they
    // take their places in list order among them.
    const auto moveOnto = [&](const std::string& name, const std::string& with) {
        ScriptTriggerOf(name)->SetEvent(ScriptTriggerOf(with)->GetEvent());
    };
    moveOnto("e", "b");
    expectReached({{"a", "a "}, {"b", "b d e "}, {"c", "c f "}});
    moveOnto("d", "a");
    moveOnto("b", "c");
    moveOnto("f", "a");
    expectReached({{"a", "a d f "}, {"c", "b c "}, {"e", "e "}});
}

// The dispatch looks the raised world trigger up among the attached ones: in lists of every length
// up to past a few halvings, each attached id reaches its own trigger, and the ids between, below
// and above them reach none.
TEST_F(ScriptTriggerDispatchTest, EachIdIsFoundAmongListsOfAnyLength)
{
    constexpr uint32_t kLongest = 20;
    for (uint32_t k = 0; k < kLongest; ++k)
        Run("function C" + std::to_string(k) + "() Note('" + std::to_string(k) + "') return 0 end");
    // Trigger k is attached to the id base + 2k, so every other id is no trigger's.
    const uint32_t base = UniqID::GetCounter() + 1000;
    for (uint32_t length = 0; length <= kLongest; ++length)
    {
        std::vector<ScriptTrigger*> made;
        // Made from the highest id down, so the list's order is not the ids' order.
        for (uint32_t k = length; k-- > 0;)
        {
            ScriptTrigger& trigger = m_dispatcher->CreateTrigger();
            trigger.SetEvent(TriggerEvent(kEventTimer, base + 2 * k));
            trigger.SetCondition(String(("C" + std::to_string(k)).c_str()));
            trigger.SetAction(String("Act"));
            trigger.SetActive(1);
            made.push_back(&trigger);
        }
        for (uint32_t id = base - 1; id <= base + 2 * length; ++id)
        {
            EXPECT_EQ(m_dispatcher->OnEvent(std::make_unique<TriggerEvent>(kEventTimer, id)), 0);
            const uint32_t k = (id - base) / 2;
            const bool attached = id >= base && (id - base) % 2 == 0 && k < length;
            EXPECT_EQ(Ran(), attached ? std::to_string(k) + " " : "") << "length " << length << ", id " << id - base;
        }
        for (const ScriptTrigger* trigger : made)
            m_dispatcher->DeleteTrigger(*trigger);
    }
}

TEST_F(ScriptTriggerDispatchTest, TriggersDeletedWhileADispatchRunsAreNotTestedAndGoWhenItEnds)
{
    Run(R"lua(function DeleteSelfAndNext()
  Note("delete")
  a:Delete() b:Delete()
  for i = 1, 50 do CreateTrigger() end
  error("after deleting")
end)lua");
    Armed("a", "Yes", "DeleteSelfAndNext");
    Armed("b", "Yes", "Act", kEventInsideVolume);
    Sharing("c", "a", "Yes", "Act");
    Sharing("d", "a", "Yes", "Act");
    const size_t before = m_dispatcher->GetTriggers().size();
    EXPECT_EQ(Raise("a"), 1);
    EXPECT_EQ(Ran(), "yes delete yes act ") << "c fired; nothing skipped";
    EXPECT_EQ(ScriptTriggerOf("a"), nullptr);
    EXPECT_EQ(ScriptTriggerOf("b"), nullptr);
    EXPECT_EQ(m_dispatcher->GetTriggers().size(), before - 2 + 50);

    // A condition deleting the trigger under test: its action still runs.
    Run("function DeleteOwn() Note('own') e:Delete() return 1 end");
    Armed("e", "DeleteOwn", "Act");
    EXPECT_EQ(Raise("e"), 1);
    EXPECT_EQ(Ran(), "own act ");
    EXPECT_EQ(ScriptTriggerOf("e"), nullptr);
    EXPECT_NE(ScriptTriggerOf("d"), nullptr);
}

TEST_F(ScriptTriggerDispatchTest, AResetWhileADispatchRunsEmptiesTheListWhenItEnds)
{
    Run("function ResetAll() Note('reset') RESET() error('stop') end");
    Armed("a", "Yes", "ResetAll");
    Sharing("b", "a", "Yes", "Act");
    lua_pushcfunction(L(), [](lua_State*) {
        Root::GetScriptDispatcher()->Reset();
        return 0;
    });
    lua_setglobal(L(), "RESET");
    MarkLog();
    EXPECT_EQ(Raise("a"), 0);
    EXPECT_TRUE(m_dispatcher->GetTriggers().empty());
    // The reset cleared the script's functions too; b was not tested, or it would miss them.
    EXPECT_EQ(NewLog().find("hasn't into script scope"), std::string::npos) << NewLog();
}

// A mission arms its closing timer from the action of another trigger: the new world trigger
// joins the layer while the poll walks it, or while an event outside the poll is dispatched.
TEST_F(ScriptTriggerDispatchTest, ATimerMadeInsideAnActionFiresAtItsTime)
{
    ASSERT_EQ(m_game->InitGame(), 1);
    Run(R"lua(function MakeTimer()
  Note("make")
  later = CreateTrigger():AttachEvent(_EVENT_TIMER)
  later:SetTime(7)
  later:AttachCondition(Yes)
  later:AttachAction(Act)
  later:Activate()
end)lua");
    struct Case
    {
        const char* what;
        bool raisedByPoll;
    } cases[] = {{"made during a poll", true}, {"made by an event outside the poll", false}};
    for (const Case& c : cases)
    {
        Armed("first", "Yes", "MakeTimer");
        if (c.raisedByPoll)
        {
            Run("first:SetTime(1)");
        }
        else
        {
            Raise("first");
            Run("first:Delete()");
        }
        // The polls (of 3 s) after which a trigger acted; 7 s need the third after the timer's birth.
        std::vector<std::string> polls;
        for (int poll = 0; poll < 6; ++poll)
        {
            if (c.raisedByPoll || poll > 0)
                m_game->PollTriggers(3.0f);
            polls.push_back(Ran());
        }
        const std::vector<std::string> expected = {"yes make ", "", "", "yes act ", "", ""};
        EXPECT_EQ(polls, expected) << c.what;
        Run(c.raisedByPoll ? "first:Delete() later:Delete()" : "later:Delete()");
    }
}
} // namespace
