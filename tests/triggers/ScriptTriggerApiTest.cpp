// The script trigger API: creating triggers, attaching events, conditions and
// actions, and every method of the trigger classes with good and bad handles
// and arguments, its log text and result, and what it did to the world trigger.
#include "ScriptTriggerFixture.h"

#include <cmath>
#include <string>

namespace
{
// Drives the trigger API from Lua snippets and then checks the C++ side. A Lua handle is a table
// whose id finds a ScriptTrigger in the dispatcher, and that trigger's event holds the id of the
// world trigger that raises it. A handle starts in class 1; attaching an event makes the world
// trigger and gives the handle the class with that kind's methods, so an event has to come before
// setters or activation. Failure cases are tables of a call, its expected log text and its
// outcome; methods are called with a dot there so that foreign or unknown handles can be passed.
class ScriptTriggerApiTest : public ScriptTriggerFixture
{
protected:
    // A global of a new script trigger attached to the event.
    void NewTrigger(const char* name, int event)
    {
        // The chained assignment works because AttachEvent returns the handle itself. Nothing here
        // activates the trigger, so its world trigger is still passive when a test receives it.
        Run(std::string(name) + " = CreateTrigger():AttachEvent(" + std::to_string(event) + ")");
        // A fatal assertion in a helper leaves only the helper: the calling test goes on, so a
        // later null pointer there may stem from a failure reported here.
        ASSERT_NE(WorldOf(name), nullptr) << name;
    }
};

// Lua source pasted into a chunk, not a handle made by the API. It has an id but no class and no
// methods, so tests borrow a method from a real handle to reach the lookup by id.
constexpr const char* kUnknown = "{id = 999999}";

// Class 1 is the stage before any event: the handle can attach one or delete itself, but it has no
// Activate yet.
TEST_F(ScriptTriggerApiTest, CreateTriggerGivesAClassOneHandleOfANewEventlessTrigger)
{
    // Read before the creation, because the new trigger takes the counter's present value and then
    // moves it on: with the counter at n, t.id is n and the counter ends at n + 1.
    const uint32_t before = UniqID::GetCounter();
    Run("t = CreateTrigger()");
    EXPECT_EQ(Run("return ClassOf(t)"), "1");
    EXPECT_EQ(Run("return t.id"), std::to_string(before)) << "an id from the object ids' counter";
    EXPECT_EQ(UniqID::GetCounter(), before + 1);
    const ScriptTrigger* trigger = ScriptTriggerOf("t");
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(trigger->GetEvent().GetValue(), 0);
    EXPECT_EQ(trigger->GetActive(), 0);
    // Joining the three type names checks them in one string; the closing "nil" is the absent
    // Activate.
    EXPECT_EQ(Run("return type(t.AttachEvent) .. type(t.Delete) .. type(t.Activate)"), "functionfunctionnil");
}

// Wrong argument counts and an unknown id are expected to give nil, while a refused event number
// gives none. A refusal must leave the trigger as it was created.
TEST_F(ScriptTriggerApiTest, AttachEventChecksItsArgumentsAndEvent)
{
    Run("t = CreateTrigger()");
    constexpr const char* kZero = "(ERROR) [ScriptSystem] Error: EVENTID equal ZERO into AttachEventToTrigger func!";
    constexpr const char* kNoSuch = "(ERROR) [ScriptSystem] No such EVENTID into AttachEventToTrigger func!";
    // 0.5 earns the zero text, so the number is cut to an integer before it is tested. 5 and 23
    // are the neighbours of the accepted range 6 to 22, and -6 shows that the sign is not dropped.
    const CallCase cases[] = {
        {"AttachEventToTrigger, t", "", "nil"},
        {"AttachEventToTrigger, t, 9, 1", "", "nil"},
        {"AttachEventToTrigger, {id = 999999}, 9",
         "(ERROR) ScriptDispatcher::AttachEventToTrigger(): trigger by id = 999999 not found!", "nil"},
        {"AttachEventToTrigger, t, 0", kZero, "none"},
        {"AttachEventToTrigger, t, 0.5", kZero, "none"},
        {"AttachEventToTrigger, t, 5", kNoSuch, "none"},
        {"AttachEventToTrigger, t, 23", kNoSuch, "none"},
        {"AttachEventToTrigger, t, -6", kNoSuch, "none"},
    };
    ExpectCalls(cases);
    // Event 0 and class 1 together show that no refused call got halfway, such as retagging the
    // handle without storing an event.
    EXPECT_EQ(ScriptTriggerOf("t")->GetEvent().GetValue(), 0);
    EXPECT_EQ(Run("return ClassOf(t)"), "1");
}

// Attaching an event must leave three things in agreement: the handle's class, the event stored in
// the script trigger and the world trigger that was made.
TEST_F(ScriptTriggerApiTest, EachEventMakesItsPassiveWorldTriggerAndRetagsTheHandle)
{
    // The numbers are spelled out since no single formula gives them. The script class is the
    // event less 4, as 9 gives 5, except that 7 and 8 swap to 4 and 3. The world kind is the event
    // plus 58 only from 11 on.
    struct Case
    {
        int event;
        int32_t kind;
        int scriptClass;
    } cases[] = {
        {6, 59, 2},   {7, 63, 4},   {8, 62, 3},   {9, 68, 5},   {10, 66, 6},  {11, 69, 7},
        {12, 70, 8},  {13, 71, 9},  {14, 72, 10}, {15, 73, 11}, {16, 74, 12}, {17, 75, 13},
        {18, 76, 14}, {19, 77, 15}, {20, 78, 16}, {21, 79, 17}, {22, 80, 18},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.event);
        Run("t = CreateTrigger()");
        // rawequal compares the tables themselves, without metamethods: the handle passed in is
        // retagged and returned, not replaced by a new one, so other script variables holding it
        // see the new class too.
        EXPECT_EQ(Run("return tostring(rawequal(AttachEventToTrigger(t, " + std::to_string(c.event) + "), t))"), "true");
        EXPECT_EQ(Run("return ClassOf(t)"), std::to_string(c.scriptClass));
        const ScriptTrigger* trigger = ScriptTriggerOf("t");
        EXPECT_EQ(trigger->GetEvent().GetValue(), c.event);
        Trigger* world = WorldOf("t");
        ASSERT_NE(world, nullptr);
        EXPECT_EQ(world->GetClassID(), ClassID(c.kind));
        // A fresh world trigger is passive, which leaves the script time to set conditions and
        // parameters before it calls Activate.
        EXPECT_EQ(world->GetPassive(), 1);
        // This id is the link between the two sides: a raised event is matched to script triggers
        // by the world trigger's id it carries.
        EXPECT_EQ(trigger->GetEvent().GetObjectID(), world->GetUniqID());
        // The methods have changed over: Activate is now there and AttachEvent is gone, so a
        // second event can only be attached through the global AttachEventToTrigger.
        EXPECT_EQ(Run("return type(t.Activate) .. type(t.AttachEvent)"), "functionnil");
    }
    // The kinds' own methods come with the class: 7 watches a carried sphere, 8 a death.
    Run("a = CreateTrigger():AttachEvent(7) b = CreateTrigger():AttachEvent(8)");
    EXPECT_EQ(Run("return type(a.SetObjects) .. type(a.SetVolume) .. type(a.SetObject)"), "functionfunctionnil");
    EXPECT_EQ(Run("return type(b.SetObject) .. type(b.GetLastPosition) .. type(b.SetVolume)"),
              "functionfunctionnil");
}

// Attaching again moves the script trigger to a new world trigger but does not stop the old one,
// which was activated and goes on being polled.
TEST_F(ScriptTriggerApiTest, ASecondEventLeavesTheFirstWorldTriggerRaisingEventsThatMatchNothing)
{
    // FIRED stays nil until the action first runs, so nil at the end means it did not run even
    // once. The condition holds every time and cannot be what kept the action back.
    Run("function Always() return 1 end function Act() FIRED = (FIRED or 0) + 1 end");
    NewTrigger("t", 9);
    // Kept as a pointer because WorldOf follows the trigger's current event and finds the second
    // world trigger after the next attachment.
    auto* first = WorldOf<TriggerOnTime>("t");
    Run("t:SetTime(1) t:AttachCondition(Always) t:AttachAction(Act) t:Activate()");
    Run("AttachEventToTrigger(t, 9)");
    auto* second = WorldOf<TriggerOnTime>("t");
    ASSERT_NE(second, first);
    EXPECT_FALSE(first->IsDead());
    // The old timer still raises its event, once in two polls. The event carries the first world
    // trigger's id while t now holds the second's, so no condition is tested and FIRED is
    // untouched.
    EXPECT_EQ(PollsThatRaised(*first, 2), std::vector<int>{1});
    EXPECT_EQ(Run("return FIRED"), "nil");
}

// Conditions and actions are stored as Lua source that calls a global by name, not as references
// to the function value. The function must therefore be held by a global when it is attached.
TEST_F(ScriptTriggerApiTest, AttachConditionAndActionTakeTheNameOfTheGlobalFunction)
{
    Run("function Cond() return 1 end function Act() end");
    Run("t = CreateTrigger()");
    // The string 'Act' is refused although a global function has that name: the argument must be
    // the function, from which the name is then looked up.
    const CallCase cases[] = {
        {"AttachConditionToTrigger, t", "", "nil"},
        {"AttachConditionToTrigger, t, 5", "(ERROR) [ScriptSystem] Trigger:AttachCondition  arg is not function", "nil"},
        {"AttachConditionToTrigger, {id = 999999}, Cond",
         "(ERROR) ScriptDispatcher::AttachConditionToTrigger() : trigger by id = 999999 not found!", "nil"},
        {"AttachActionToTrigger, t, Act, 1", "", "nil"},
        {"AttachActionToTrigger, t, 'Act'", "(ERROR) [ScriptSystem] Trigger:AttachAction  arg is not function", "nil"},
        {"AttachActionToTrigger, {id = 999999}, Act",
         "(ERROR) ScriptDispatcher::AttachActionToTrigger() : trigger by id = 999999 not found!", "nil"},
    };
    ExpectCalls(cases);
    // None of the refused calls may have stored a chunk; the valid ones follow only after this
    // check.
    EXPECT_TRUE(ScriptTriggerOf("t")->GetCondition().IsEmpty());
    EXPECT_EQ(Run("return tostring(rawequal(AttachConditionToTrigger(t, Cond), t))"), "true");
    EXPECT_EQ(Run("return tostring(rawequal(AttachActionToTrigger(t, Act), t))"), "true");
    // The condition's chunk returns the call's result because the dispatch has to judge it; the
    // action's chunk needs no return. Since the name is resolved when the chunk runs, redefining
    // Cond later changes what is tested.
    EXPECT_EQ(ScriptTriggerOf("t")->GetCondition(), "return Cond();");
    EXPECT_EQ(ScriptTriggerOf("t")->GetAction(), "Act();");
    // A function no global holds empties the chunk, and the log says why the trigger stays silent.
    MarkLog();
    // Both chunks are filled at this point, so finding them empty afterwards proves that a
    // nameless function clears the old text and does not leave it in force.
    Run("local f = function() return 1 end "
        "AttachConditionToTrigger(t, f) AttachActionToTrigger(t, function() end)");
    EXPECT_TRUE(ScriptTriggerOf("t")->GetCondition().IsEmpty());
    EXPECT_TRUE(ScriptTriggerOf("t")->GetAction().IsEmpty());
    for (const char* attach : {"AttachCondition", "AttachAction"})
        ExpectLogged(std::string("(ERROR) [ScriptSystem] Trigger:") + attach +
                     "  arg is a function no global holds; the trigger cannot call it\n");
}

// Activation is kept twice, as a flag in the script trigger and as its inverse in the world
// trigger's passiveness; the two must change together.
TEST_F(ScriptTriggerApiTest, ActivateSetsTheFlagAndTheWorldTriggersPassiveness)
{
    NewTrigger("t", 9);
    // Without an event this handle has no Activate of its own, so the cases below borrow the
    // method from t.
    Run("bare = CreateTrigger()");
    const CallCase cases[] = {
        {"t.Activate, t, 1, 2", "(ERROR) ScriptDispatcher::Activate() : Trigger by id = 0 not found!", "nil"},
        {"t.Activate", "(ERROR) ScriptDispatcher::Activate() : Trigger by id = 0 not found!", "nil"},
        {"t.Activate, {id = 999999}", "(ERROR) ScriptDispatcher::Activate() : Trigger by id = 999999 not found!",
         "nil"},
        {"t.Activate, bare", "", "none"},
    };
    ExpectCalls(cases);
    EXPECT_EQ(ScriptTriggerOf("bare")->GetActive(), 1) << "without an event only the flag";

    // The flag keeps the number given, cut to an integer, with 1 as the default: 7.9 is stored as
    // 7. Passiveness only tells zero from non-zero, so 7 gives 0 just as 1 does.
    struct Case
    {
        const char* call;
        int32_t active;
        int32_t passive;
    } flags[] = {{"t:Activate()", 1, 0}, {"t:Activate(0)", 0, 1}, {"t:Activate(7.9)", 7, 0}};
    for (const Case& c : flags)
    {
        Run(c.call);
        EXPECT_EQ(ScriptTriggerOf("t")->GetActive(), c.active) << c.call;
        EXPECT_EQ(WorldOf("t")->GetPassive(), c.passive) << c.call;
    }
}

// The associated data is a plain id stored in the trigger.
TEST_F(ScriptTriggerApiTest, AssociatedDataComesBackAsTheOtherHandlesIdUntouchedByPolls)
{
    NewTrigger("t", 9);
    Run("bare = CreateTrigger()");
    const CallCase cases[] = {
        {"t.AssotiateTrigger, {id = 999999}, bare",
         "(ERROR) ScriptDispatcher::AssotiateTrigger() : Trigger by id = 999999 not found!", "nil"},
        {"t.GetAssotiatedData, {id = 999999}",
         "(ERROR) ScriptDispatcher::GetAssotiatedData() : Trigger by id = 999999 not found!", "nil"},
        {"t.GetAssotiatedData, bare", "", "none"},
        {"t.AssotiateTrigger, t, bare", "", "none"},
    };
    ExpectCalls(cases);
    EXPECT_EQ(Run("return tostring(t:GetAssotiatedData() == bare.id)"), "true");
    // Makes the timer live so that the polls can raise its event; the stored id has to survive
    // that.
    Run("t:SetTime(1) t:Activate()");
    PollsThatRaised(*WorldOf("t"), 3);
    EXPECT_EQ(Run("return tostring(t:GetAssotiatedData() == bare.id)"), "true");
    // The second handle's id is stored without being looked up, so one that belongs to no trigger
    // is accepted. This value has all 32 bits set and would come back as -1 if it were read as
    // signed.
    Run("t:AssotiateTrigger({id = 4294967295})");
    EXPECT_EQ(Run("return t:GetAssotiatedData()"), "4294967295") << "read back unsigned";
}

// Deletion hangs on the world trigger: with one, the script trigger goes and the world trigger is
// marked dead; without one, the call changes nothing.
TEST_F(ScriptTriggerApiTest, DeleteKillsTheWorldTriggerAndKeepsATriggerWithoutOne)
{
    NewTrigger("t", 9);
    // Fetched before the deletion, since WorldOf needs the script trigger to find it. The object
    // is only marked dead and can still be asked afterwards.
    Trigger* world = WorldOf("t");
    Run("bare = CreateTrigger()");
    const CallCase cases[] = {
        {"t.Delete, t, 1", "", "nil"},
        {"t.Delete, {id = 999999}", "", "nil"},
        {"t.Delete, bare", "", "none"},
        {"t.Delete, t", "", "none"},
    };
    // Deleting bare and deleting t give the same outcome, so only the lookups below tell the kept
    // trigger from the deleted one.
    ExpectCalls(cases);
    const ScriptTrigger* bare = ScriptTriggerOf("bare");
    EXPECT_NE(bare, nullptr) << "no world trigger: kept";
    EXPECT_EQ(ScriptTriggerOf("t"), nullptr);
    EXPECT_TRUE(world->IsDead());
    EXPECT_EQ(Run("return t:Delete()"), "nil") << "gone";
    // Copied out first because the reset removes the trigger and leaves the pointer dangling.
    const uint32_t bareId = bare->GetID();
    m_dispatcher->Reset();
    EXPECT_EQ(m_dispatcher->FindTrigger(bareId), nullptr) << "the reset takes it";
}

// Every setter's failure paths: the count, the tag, an unknown id.
TEST_F(ScriptTriggerApiTest, SettersCheckTheirArgumentsWithTheirTexts)
{
    // One trigger for each event, named e6 to e22, so the name in a case tells which kind's method
    // it calls. The temporary string lives until the call ends, which makes passing its c_str()
    // valid.
    for (int event = 6; event <= 22; ++event)
        NewTrigger(("e" + std::to_string(event)).c_str(), event);
    Run("v = Vector3(1, 2, 3) u = " + std::string(kUnknown));
    // A wrong count or class gives none and an unknown id mostly nil; the exceptions are the two
    // SetSide methods, which log but give none, and e20, which gives none without a log. The texts
    // follow no common pattern, so each is written out in full.
    const CallCase cases[] = {
        {"e6.SetObject, e6, flight", "(ERROR) [ScriptSystem] SetObject for ObjectInsideVolume param isn't 'carcass' classname", "none"},
        {"e6.SetObject, u, ship", "(ERROR) ScriptDispatcher::SetObject() : trigger by id = 999999 not found!", "nil"},
        {"e6.SetVolume, u, v, 5", "(ERROR) ScriptDispatcher::SetVolume() : trigger by id = 999999 not found!", "nil"},
        {"e8.SetObject, e8, pilot", "(ERROR) [ScriptSystem] FocusOn() param isn't 'carcass' classname", "none"},
        {"e8.SetObject, u, ship", "(ERROR) ScriptDispatcher::TriggerObjectDied_SetObject() : Trigger by id = 999999 not found!", "nil"},
        {"e7.SetObjects, e7, ship", "(ERROR) [ScriptSystem] TriggerInsideObjectVolume_SetObjects() gets invalid number of args!!", "none"},
        {"e7.SetObjects, e7, ship, flight", "(ERROR) [ScriptSystem] Error : TriggerInsideObjectVolume_SetObjects() params aren't carcases", "none"},
        {"e7.SetObjects, u, ship, ship", "(ERROR) ScriptDispatcher::TriggerInsideObjectVolume_SetObjects() : Trigger by id = 999999 not found!", "nil"},
        {"e7.SetVolume, e7", "(ERROR) [ScriptSystem] TriggerInsideObjectVolume_SetVolume() gets invalid number of args!!", "none"},
        {"e7.SetVolume, u, 5", "(ERROR) ScriptDispatcher::TriggerInsideObjectVolume_SetVolume() : Trigger by id = 999999 not found!", "nil"},
        {"e9.SetTime, e9, 5, 6", "(ERROR) [ScriptSystem] Invalid params into TriggerTimer:SetTime()", "none"},
        {"e9.SetTime, u, 5", "(ERROR) ScriptDispatcher::TriggerTimer_SetTime() : Trigger by id = 999999 not found!", "nil"},
        {"e9.SetObject, e9, ship", "(ERROR) [ScriptSystem] Error : SetObject for Timer param isn't 'flight' classname", "none"},
        {"e9.SetObject, u, flight", "(ERROR) ScriptDispatcher::TriggerTimer_SetObject() : Trigger by id = 999999 not found!", "nil"},
        {"e9.SetDestination, u, v", "(ERROR) ScriptDispatcher::TriggerTimer_SetDestination() : Trigger by id = 999999 not found!", "nil"},
        {"e10.SetObject, e10, flight", "(ERROR) [ScriptSystem] TriggerSideInsideObjectVolume_SetSide() param isn't 'carcass' classname", "none"},
        {"e10.SetObject, u, ship", "(ERROR) ScriptDispatcher::TriggerSideInsideObjectVolume_SetObject() : Trigger by id = 999999 not found!", "nil"},
        {"e10.SetVolume, e10, 5, 6", "(ERROR) [ScriptSystem] TriggerSideInsideObjectVolume_SetSide() gets invalid number of args!!", "none"},
        {"e10.SetVolume, u, 5", "(ERROR) ScriptDispatcher::TriggerSideInsideObjectVolume_SetVolume() : Trigger by id = 999999 not found!", "nil"},
        {"e10.SetSide, e10", "(ERROR) [ScriptSystem] TriggerSideInsideObjectVolume_SetSide() gets invalid number of args!!", "none"},
        {"e10.SetSide, u, 'Blue'", "(ERROR) TriggerSideInsideObjectVolume_SetSide - scriptDispatcher.FindTrigger(scriptTriggerID) returned NULL!", "none"},
        {"e11.SetSide, e11", "(ERROR) [ScriptSystem] TriggerSideInsideVolume_SetSide() gets invalid number of args!!", "none"},
        {"e11.SetSide, u, 'Blue'", "(ERROR) TriggerSideInsideVolume_SetSide - scriptDispatcher.FindTrigger(scriptTriggerID) returned NULL!", "none"},
        {"e11.SetVolume, u, v, 5", "(ERROR) ScriptDispatcher::TriggerSideInsideVolume_SetVolume() : Trigger by id = 999999 not found!", "nil"},
        {"e12.SetObject, e12, ship", "(ERROR) [ScriptSystem]  SetObject for FlightInsideVolume param isn't 'flight' classname", "none"},
        {"e12.SetObject, u, flight", "(ERROR) ScriptDispatcher::TriggerFlightInsideVolume_SetObject() : Trigger by id = 999999 not found!", "nil"},
        {"e12.SetVolume, u, v, 5", "(ERROR) ScriptDispatcher::TriggerFlightInsideVolume_SetVolume() : Trigger by id = 999999 not found!", "nil"},
        {"e13.SetObjects, e13, flight, ship", "(ERROR) [ScriptSystem] TriggerFlightInsideObjectVolume_SetObjects gets wrong number of args!", "none"},
        {"e13.SetObjects, e13, ship, ship, 5", "(ERROR) [ScriptSystem] SetObject for FlightInsideObjectVolume first param isn't 'flight' classname", "none"},
        {"e13.SetObjects, u, flight, ship, 5", "(ERROR) ScriptDispatcher::TriggerFlightInsideObjectVolume_SetObjects() : Trigger by id = 999999 not found!", "nil"},
        {"e14.SetObject, e14, ship", "(ERROR) [ScriptSystem] TriggerFlightDied SetObject()' param isn't 'flight' classname", "none"},
        {"e14.SetObject, u, flight", "(ERROR) ScriptDispatcher::TriggerFlightDied_SetObject() : Trigger by id = 999999 not found!", "nil"},
        {"e15.SetParams, u, 30", "(ERROR) ScriptDispatcher::TriggerCameraRotate_SetParams() : Trigger by id = 999999 not found!", "nil"},
        {"e16.SetParams, e16, flight, 10", "[ScriptSystem] Error : TriggerCameraReach()::SetParams first param isn't 'carcass' classname", "none"},
        {"e16.SetParams, u, ship, 10", "(ERROR) ScriptDispatcher::TriggerCameraReach_SetParams() : Trigger by id = 999999 not found!", "nil"},
        {"e17.SetObject, e17", "(ERROR) [ScriptSystem] TriggerOnfocus_SetObject() gets invalid number of args!!", "none"},
        {"e17.SetObject, e17, flight", "(ERROR) [ScriptSystem] TriggerOnfocus_SetObject() param isn't carcass", "none"},
        {"e17.SetObject, u, ship", "(ERROR) ScriptDispatcher::TriggerOnFocus_SetObject() : Trigger by id = 999999 not found!", "nil"},
        {"e18.SetObject, e18, ship, 1", "(ERROR) [ScriptSystem] TriggerOnHealth_SetObject() gets invalid number of args!!", "none"},
        {"e18.SetObject, e18, pilot", "(ERROR) [ScriptSystem] Error : TriggerOnHealth_SetObject() param isn't carcass", "none"},
        {"e18.SetObject, u, ship", "(ERROR) ScriptDispatcher::TriggerOnHealth_SetObject() : Trigger by id = 999999 not found!", "nil"},
        {"e18.SetHealth, e18", "(ERROR) [ScriptSystem] TriggerOnHealth_SetHealth() gets invalid number of args!!", "none"},
        {"e18.SetHealth, u, 50", "(ERROR) ScriptDispatcher::TriggerOnHealth_SetHealth() : Trigger by id = 999999 not found!", "nil"},
        {"e19.SetCameraType, e19", "(ERROR) [ScriptSystem] TriggerOnCameraSwitch_SetCameraType() gets invalid number of args!!", "none"},
        {"e19.SetCameraType, u, 4", "(ERROR) ScriptDispatcher::TriggerOnCameraSwitch_SetCameraType() : Trigger by id = 999999 not found!", "nil"},
        {"e20.SetObject, u, ship", "", "none"},
        {"e21.SetObject, e21, ship", "(ERROR) [ScriptSystem] TriggerOnPilotIntoBase_SetObject()' param isn't 'pilot' classname", "none"},
        {"e21.SetObject, u, pilot", "(ERROR) ScriptDispatcher::TriggerOnPilotIntoBase_SetObject() : Trigger by id = 999999 not found!", "nil"},
        {"e22.SetObject, e22, ship", "(ERROR) [ScriptSystem] TriggerOnUseSpecial_SetObject()' param isn't 'pilot' classname", "none"},
        {"e22.SetObject, u, pilot", "(ERROR) ScriptDispatcher::TriggerOnUseSpecial_SetObject() : Trigger by id = 999999 not found!", "nil"},
        {"e6.Test, e6", "", "value"},
    };
    ExpectCalls(cases);
    EXPECT_EQ(Run("return e6:Test()"), "TEst string");
    // A method of one kind given a trigger of another changes nothing.
    MarkLog();
    // Unlike an unknown id, e6 is found, but its world trigger is no timer. The call then ends
    // without a log line, so a script gets no hint of the mix-up.
    EXPECT_EQ(Run("return Outcome(e9.SetTime, e6, 5)"), "none");
    EXPECT_EQ(NewLog(), "");
}

// Each value set from Lua is read back from the world trigger, where the polls will use it.
TEST_F(ScriptTriggerApiTest, SettersFillTheirWorldTriggers)
{
    // A second ship, so that a setter taking both a target and an owner cannot swap them
    // unnoticed.
    ShipCarcass* owner = BlueShip(Vector3(100.0f, 0.0f, 0.0f), "G");
    Global("owner", kScriptClassCarcass, *owner);
    GameObject* blueFlight = m_ship->GetPilot()->GetFlight();
    for (int event = 6; event <= 22; ++event)
        NewTrigger(("e" + std::to_string(event)).c_str(), event);
    // The radii all differ (5, 40, 30, 6, 7 and 25), so a volume that landed in the wrong trigger
    // would show.
    Run(R"lua(
        v = Vector3(1, 2, 3)
        e6:SetObject(ship) e6:SetVolume(v, 5)
        e8:SetObject(ship)
        e7:SetObjects(ship, owner) e7:SetVolume(40)
        e9:SetTime(7.5) e9:SetObject(flight) e9:SetDestination(v)
        e10:SetObject(owner) e10:SetVolume(30) e10:SetSide("Blue")
        e11:SetSide("Red") e11:SetVolume(v, 6, 0)
        e12:SetObject(flight) e12:SetVolume(v, 7, 2.9)
        e13:SetObjects(flight, owner, 25)
        e14:SetObject(flight)
        e15:SetParams(45, ROTATE_BY_Z)
        e16:SetParams(ship, 80, 0)
        e17:SetObject(ship)
        e18:SetObject(ship) e18:SetHealth(50, 0)
        e19:SetCameraType(TYPE_CHASECAM)
        e21:SetObject(pilot) e22:SetObject(pilot))lua");
    // Refused arguments are reported through the log, so its silence shows that every call in the
    // chunk was accepted.
    EXPECT_EQ(NewLog(), "");

    auto* inside = WorldOf<TriggerInsideVolume>("e6");
    EXPECT_EQ(inside->GetTargetObject(), m_ship);
    ExpectNearVector(inside->GetSphere().centre, Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(inside->GetSphere().radius, 5.0f);
    // The handle counts as an argument: handle, centre and radius make three, and the inside flag,
    // which would be the fourth, falls back to 1.
    EXPECT_EQ(inside->GetInside(), 1) << "three arguments";
    EXPECT_EQ(WorldOf("e8")->GetTargetObject(), m_ship);
    auto* carried = WorldOf<TriggerInsideObjectVolume>("e7");
    EXPECT_EQ(carried->GetTargetObject(), m_ship);
    EXPECT_EQ(carried->GetOwner(), owner);
    EXPECT_EQ(carried->GetSphere().radius, 40.0f);
    auto* timer = WorldOf<TriggerOnTime>("e9");
    EXPECT_EQ(timer->GetTime(), 7.5f);
    EXPECT_EQ(timer->GetTargetObject(), blueFlight);
    ExpectNearVector(timer->GetDestination(), Vector3(1.0f, 2.0f, 3.0f));
    auto* sideCarried = WorldOf<TriggerSideInsideObjectVolume>("e10");
    EXPECT_EQ(sideCarried->GetOwner(), owner);
    EXPECT_EQ(sideCarried->GetSphere().radius, 30.0f);
    // The side is kept as a hash of its name, so the test hashes the same spelling to compare.
    EXPECT_EQ(sideCarried->GetSide(), HashString("Blue"));
    auto* side = WorldOf<TriggerSideInsideVolume>("e11");
    EXPECT_EQ(side->GetSide(), HashString("Red"));
    EXPECT_EQ(side->GetSphere().radius, 6.0f);
    auto* flightInside = WorldOf<TriggerFlightInsideVolume>("e12");
    EXPECT_EQ(flightInside->GetTargetObject(), blueFlight);
    EXPECT_EQ(flightInside->GetInside(), 2) << "the fourth argument truncated";
    auto* flightCarried = WorldOf<TriggerFlightInsideObjectVolume>("e13");
    EXPECT_EQ(flightCarried->GetTargetObject(), blueFlight);
    EXPECT_EQ(flightCarried->GetOwner(), owner);
    EXPECT_EQ(flightCarried->GetSphere().radius, 25.0f);
    EXPECT_EQ(WorldOf("e14")->GetTargetObject(), blueFlight);
    auto* rotate = WorldOf<TriggerCameraRotate>("e15");
    EXPECT_EQ(rotate->GetLimit(), 45.0f);
    EXPECT_EQ(rotate->GetAxisMode(), TriggerCameraRotate::kRotateByZ);
    auto* reach = WorldOf<TriggerCameraReach>("e16");
    EXPECT_EQ(reach->GetTargetObject(), m_ship);
    EXPECT_EQ(reach->GetDistance(), 80.0f);
    EXPECT_EQ(reach->GetNearer(), 0);
    EXPECT_EQ(WorldOf("e17")->GetTargetObject(), m_ship);
    auto* health = WorldOf<TriggerOnHealth>("e18");
    EXPECT_EQ(health->GetTargetObject(), m_ship);
    EXPECT_EQ(health->GetThreshold(), 50.0f);
    EXPECT_EQ(health->GetBelow(), 0);
    // The script constant TYPE_CHASECAM reaches the world trigger as the number 4.
    EXPECT_EQ(WorldOf<TriggerOnCameraSwitch>("e19")->GetCameraType(), 4);
    EXPECT_EQ(WorldOf("e21")->GetTargetObject(), m_ship->GetPilot());
    EXPECT_EQ(WorldOf("e22")->GetTargetObject(), m_ship->GetPilot());

    // The defaults of the optional arguments.
    Run("e15:SetParams(10) e16:SetParams(ship, 20) e18:SetHealth(5)");
    EXPECT_EQ(rotate->GetAxisMode(), 4);
    // Both flags were set to 0 above and are 1 now, so leaving out an optional argument restores
    // its default and does not keep the last value. The pointers taken earlier still serve, as a
    // setter changes the existing world trigger.
    EXPECT_EQ(reach->GetNearer(), 1);
    EXPECT_EQ(health->GetBelow(), 1);
}
} // namespace
