// The script classes over the forces and their pilots: each method with good
// and bad handles and arguments, its log text and result, and what it did to
// the flights, groups and teams or to the commands the leader's ship received.
#include "ai/CommandKinds.h"
#include "forces/FlightControls.h"
#include "forces/GameTeam.h"
#include "forces/PlayerFixture.h"
#include "interface/GameInterface.h"
#include "script/ScriptBase.h"
#include "tests/script/ScriptCalls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
// Drives the script methods of pilots, teams, groups and flights from Lua chunks and checks three
// things: the result, the log text and the effect on the C++ objects. SetUp prepares a Lua helper,
// Outcome, that turns any call's result into a short text, and a raider team with one group. Tests
// build ships and flights, publish handles to them as Lua globals, then run tables of calls or
// single chunks against those globals. Handles carry only a class and an id, so a test can also
// hand out ids of dead objects or of objects of another kind. The derived flight fixture adds a
// two-ship flight on top of the same set-up.
class ScriptForcesTest : public ScriptCalls<PlayerFixture>
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, since the Lua state and the teams used below come
        // from it. A fatal assertion only leaves the function it stands in, so without this
        // wrapper a failed base set-up would run on into the lines below.
        ASSERT_NO_FATAL_FAILURE(ScriptCalls::SetUp());
        // Builds CLASS_OF_TAG, the way back from a Lua tag to its class index, so that Outcome can
        // name the class of a handle. An entry of 0 has no tag to map and is skipped. Each chunk
        // keeps the table if it is already there, so the entries add up over the loop.
        for (int index = 1; index < kScriptClassCount; ++index)
        {
            if (ScriptClassTable[index] == 0)
                continue;
            const std::string line = "CLASS_OF_TAG[" + std::to_string(ScriptClassTable[index]) +
                                     "] = " + std::to_string(index);
            ASSERT_EQ(Lua4::DoString(L(), ("CLASS_OF_TAG = CLASS_OF_TAG or {}\n" + line).c_str()),
                      Lua4::kStatusOk);
        }
        // Outcome with the value a call gave: a number, a 'text' or the class of a handle.
        ASSERT_EQ(Lua4::DoString(L(), R"lua(
function Outcome(f, ...)
  local n = select("#", ...)
  local r = f(...)
  if r == nil then return "nil" end
  if (n > 0 and rawequal(r, (select(n, ...)))) or (n == 0 and rawequal(r, f)) then return "none" end
  if type(r) == "string" then return "'" .. r .. "'" end
  if type(r) == "table" then return "class " .. tostring(CLASS_OF_TAG[tag(r)]) end
  return tostring(r)
end)lua"),
                  Lua4::kStatusOk);
        m_raiders = m_teams->GetOrCreateTeam("Raiders");
        m_raiderGroup = m_raiders->GetOrCreateGroup(HashString("RaiderGroup"));
        // Drops whatever the chunks above left on the stack, so each test starts with an empty
        // one.
        lua_settop(L(), 0);
    }

    // The handle of the class with the object's id as a global.
    void Global(const char* name, int classIndex, const GameObject* object)
    {
        // The class index is not checked against the object. Tests rely on this to make handles
        // whose class and object disagree, such as a ship published as a pilot.
        ScriptBase::PushScriptHandle(L(), classIndex, object->GetUniqID());
        lua_setglobal(L(), name);
    }
    // A global handle of the class whose id names no object.
    void GoneGlobal(const char* name, int classIndex)
    {
        // A pilot serves for every class here, so for a team, group or flight handle the id never
        // named an object of that kind. The handle must be made before Kill, while the id can
        // still be read from a living pilot.
        GamePilot* gone = NewPilot("gone");
        Global(name, classIndex, gone);
        gone->Kill();
    }

    GameTeam* m_raiders = nullptr;
    ShipGroup* m_raiderGroup = nullptr;
};

// Shared by two rows, because a pilot without a flight and a pilot that no longer exists are
// answered with the same text.
constexpr const char* kNoFlightForShip = "[ScriptError] Can't get ship or flight into Pilot_GetShip func!\n";

TEST_F(ScriptForcesTest, PilotMethodsAnswerForTheirPilot)
{
    RecordingShip* lead = Ship("lead");
    RecordingShip* wing = Ship("wing");
    ShipFlight* flight = FlightOf(*m_raiderGroup, "R1", {lead, wing});
    RecordingShip* loner = Ship("loner");
    // One active and one inactive perk on the same pilot show that owning a perk is not enough:
    // 'calm' answers 1, while 'idle' answers nil just like 'bold', which was never added.
    Perk perk(HashString("calm"));
    perk.SetActive(true);
    ASSERT_TRUE(wing->GetPilot()->GetPerkDefines().Add(perk));
    Perk idle(HashString("idle"));
    idle.SetActive(false);
    ASSERT_TRUE(wing->GetPilot()->GetPerkDefines().Add(idle));
    Global("p", kScriptClassPilot, wing->GetPilot());
    Global("loner", kScriptClassPilot, loner->GetPilot());
    // A living object of the wrong kind. Its id resolves to a ship, yet the pilot methods must
    // answer as they do for a pilot that is gone.
    Global("ship", kScriptClassPilot, lead);
    GoneGlobal("gone", kScriptClassPilot);
    const std::string goneId = Run("return gone.id");

    // The class numbers are indices into ScriptClassTable: 21 for the flight, 23 for the ship, 19
    // for the group. The pilot p flies the second ship of R1, hence flight role 2. Mind the
    // difference between "nil" and "none" in the failure rows: GetShip without a flight pushes a
    // nil, while GetGroup without one gives no value at all.
    const CallCase cases[] = {
        {"p.GetSide, p", "", "'Raiders'"},
        {"loner.GetSide, loner", "", "''"},
        {"gone.GetSide, gone", "", "'No such pilot!'"},
        {"ship.GetSide, ship", "", "'No such pilot!'"},
        {"p.HavePerk, p, 'calm'", "", "1"},
        {"p.HavePerk, p, 'idle'", "", "nil"},
        {"p.HavePerk, p, 'bold'", "", "nil"},
        {"p.HasProperty, p, 'bold'", "", "nil"},
        {"gone.HasProperty, gone, 'idle'", "", "nil"},
        {"p.GetPiloting, p", "", "0"},
        {"p.GetGunnery, p", "", "0"},
        {"p.GetMissiles, p", "", "0"},
        {"p.GetElectronicsOperation, p", "", "0"},
        {"gone.GetGunnery, gone", "", "nil"},
        {"p.GetFlight, p", "", "class 21"},
        {"loner.GetFlight, loner", "[ScriptError] Can't get ship or flight into Pilot_GetFlight func!\n", "nil"},
        {"p.GetFlightRole, p", "", "2"},
        {"loner.GetFlightRole, loner", "[ScriptError] Can't get ship or flight into Pilot_GetFlightRole func!\n",
         "nil"},
        {"p.GetShip, p", "", "class 23"},
        {"loner.GetShip, loner", kNoFlightForShip, "nil"},
        {"gone.GetShip, gone", kNoFlightForShip, "nil"},
        {"p.GetGroup, p", "", "class 19"},
        {"loner.GetGroup, loner", "", "none"},
        {"p.IsAlive, p", "", "1"},
        {"gone.IsAlive, gone", "", "nil"},
        {"ship.IsAlive, ship", "", "nil"},
        {"p.IsInBase, p", "", "nil"},
        {"p.IsCanSayReplica, p", "", "1"},
        {"gone.IsCanSayReplica, gone", "", "nil"},
        {"p.Message, p, 'hello', 2", "", "none"},
        {"gone.Message, gone, 'hello', 2", "", "none"},
        {"gone.FocusOnFirstRocket, gone, 1", "", "none"},
        {"gone.Kill, gone", "", "none"},
    };
    ExpectCalls(cases);
    // The rows above prove only the class of each handle. Comparing ids proves that it is the
    // right flight, ship and group.
    EXPECT_EQ(Run("return p:GetFlight().id"), std::to_string(flight->GetUniqID().Get()));
    EXPECT_EQ(Run("return p:GetShip().id"), std::to_string(wing->GetUniqID().Get()));
    EXPECT_EQ(Run("return p:GetGroup().id"), std::to_string(m_raiderGroup->GetUniqID().Get()));

    // The log keeps growing during a test, so its size is noted before the call and only text
    // after that point is counted.
    const size_t mark = LogText().size();
    EXPECT_EQ(Run("return Outcome(gone.GetPiloting, gone)"), "nil");
    // The id is logged as a signed number, as ids past 2^31 show.
    const auto signedId = static_cast<int32_t>(static_cast<uint32_t>(std::stoll(goneId)));
    // For example, an id of 2147483649 has to be looked for as -2147483647. It is read as a 64-bit
    // number first because it would not fit a signed 32-bit one.
    EXPECT_EQ(CountLogged(mark, "(ERROR) No pilot uid(" + std::to_string(signedId) + ") found\n"), 1);
}

TEST_F(ScriptForcesTest, APilotsPlaceDecidesWhatItMaySay)
{
    RecordingShip* ship = Ship("ace");
    GamePilot* pilot = ship->GetPilot();
    Global("p", kScriptClassPilot, pilot);
    struct Case
    {
        int32_t state;
        const char* inBase;
        const char* canSay;
    };
    // The two questions are independent: a pilot in base may speak just as one in space may, and
    // of these three states only ejection silences him.
    const Case cases[] = {{GamePilot::kLocationInSpace, "nil", "1"},
                          {GamePilot::kLocationInBase, "1", "1"},
                          {GamePilot::kLocationEjected, "nil", "nil"}};
    for (const Case& c : cases)
    {
        pilot->SetLocationState(c.state);
        EXPECT_EQ(Run("return Outcome(p.IsInBase, p)"), c.inBase) << c.state;
        EXPECT_EQ(Run("return Outcome(p.IsCanSayReplica, p)"), c.canSay) << c.state;
    }
}

TEST_F(ScriptForcesTest, FirstRocketFocusTakesTheGivenValuesAndDefaultsTheRest)
{
    GamePilot* pilot = Ship("ace")->GetPilot();
    Global("p", kScriptClassPilot, pilot);
    struct Case
    {
        const char* arguments;
        float values[3];
    };
    // Each row leaves out a different number of trailing arguments. A missing one falls back to
    // its own default, so ", 5" changes the first value and keeps 1.2566371 and 4.
    const Case cases[] = {
        {"", {0.0f, 1.2566371f, 4.0f}},
        {", 5", {5.0f, 1.2566371f, 4.0f}},
        {", 5, 6, 7", {5.0f, 6.0f, 7.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.arguments);
        // Sets all three values to -1, which no row expects, so a value left over from the
        // previous row cannot pass for a default.
        pilot->SetFocusOnFirstRocket(-1.0f, -1.0f, -1.0f);
        EXPECT_EQ(Run(std::string("return Outcome(p.FocusOnFirstRocket, p") + c.arguments + ")"), "none");
        EXPECT_TRUE(pilot->IsFocusOnFirstRocket());
        EXPECT_FLOAT_EQ(pilot->GetFocusValue1(), c.values[0]);
        EXPECT_FLOAT_EQ(pilot->GetFocusValue2(), c.values[1]);
        EXPECT_FLOAT_EQ(pilot->GetFocusValue3(), c.values[2]);
    }
}

TEST_F(ScriptForcesTest, KillEndsThePilotAndItsHandleFindsNothingAfterwards)
{
    GamePilot* pilot = Ship("ace")->GetPilot();
    Global("p", kScriptClassPilot, pilot);
    EXPECT_EQ(Run("return Outcome(p.Kill, p)"), "none");
    // The C++ object can still be read after Kill. What ends is the lookup by id, which is why the
    // same handle answers as a missing pilot in the next two checks.
    EXPECT_TRUE(pilot->IsDead());
    EXPECT_EQ(Run("return Outcome(p.GetSide, p)"), "'No such pilot!'");
    EXPECT_EQ(Run("return Outcome(p.IsAlive, p)"), "nil");
}

TEST_F(ScriptForcesTest, IsEscortAsksTheFlightLeadersStrategy)
{
    RecordingShip* lead = Ship("lead");
    RecordingShip* wing = Ship("wing");
    FlightOf(*m_raiderGroup, "R1", {lead, wing});
    // A flight whose only member has no ship. It gives IsEscort a second way to find no leader's
    // ship, next to the pilot who has no flight at all.
    ShipFlight* pilotsOnly = m_raiderGroup->GetOrCreateFlight(HashString("Walkers"));
    pilotsOnly->AddMember(ShiplessPilot("walker"));
    Global("wing", kScriptClassPilot, wing->GetPilot());
    Global("loner", kScriptClassPilot, Ship("loner")->GetPilot());
    Global("walker", kScriptClassPilot, pilotsOnly->GetPilotByNumber(0));
    Global("f", kScriptClassFlight, lead->GetFlight());
    Global("rock", kScriptClassCarcass, Make(Vector3(0.0f, 0.0f, 1500.0f)));

    EXPECT_EQ(Run("return Outcome(loner.IsEscort, loner)"), "none");
    EXPECT_EQ(Run("return Outcome(walker.IsEscort, walker)"), "none");
    // A flight with a leader's ship but no escort order gives a real nil, unlike the two "none"
    // answers above, where there was no leader to ask.
    EXPECT_EQ(Run("return Outcome(wing.IsEscort, wing)"), "nil");
    EXPECT_EQ(Run("return Outcome(f.Escort, f, rock)"), "none");
    // The order lands on the leader's ship. The wingman's own answer turns to 1 only because the
    // question goes through his flight to that leader.
    ASSERT_EQ(lead->Received<CommandEscort>().size(), 1u);
    EXPECT_EQ(Run("return Outcome(wing.IsEscort, wing)"), "1");
    // The escort and the recorded order hold the target: both go before the target does.
    lead->GetPilot()->Kill();
    Forget({lead});
}

TEST_F(ScriptForcesTest, TeamMethods)
{
    RecordingShip* lead = Ship("lead");
    RecordingShip* wing = Ship("wing");
    FlightOf(*m_raiderGroup, "R1", {lead, wing});
    RecordingShip* scout = Ship("scout");
    FlightOf(*m_raiderGroup, "R2", {scout});
    Global("raiders", kScriptClassTeam, m_raiders);
    Global("player", kScriptClassTeam, m_player);
    Global("wing", kScriptClassPilot, wing->GetPilot());
    // The same ship and pilot pair is published twice, once under each class, so AddPilot can be
    // refused for the class of its argument alone.
    Global("wingAsShip", kScriptClassCarcass, wing);
    GoneGlobal("gone", kScriptClassTeam);
    Global("groupAsTeam", kScriptClassTeam, m_raiderGroup);
    constexpr const char* kNotPlayer = "[ScriptError] Team:AddPilot - team is not GamePlayer class!";
    // The argument's class and the team are separate refusals with separate texts. A missing team
    // is reported with the same text as a team that is not the player's. Asking CreateGroup for a
    // name already in use is no error and gives back the group of that name.
    const CallCase cases[] = {
        {"raiders.CreateGroup, raiders, 'RaiderGroup'", "", "class 19"},
        {"raiders.CreateGroup, raiders, 'Second'", "", "class 19"},
        {"gone.CreateGroup, gone, 'Third'", "", "nil"},
        {"groupAsTeam.CreateGroup, groupAsTeam, 'Third'", "", "nil"},
        {"raiders.AddPilot, raiders, wingAsShip", "[ScriptError]Team:AddPilot gets a invalid class! Check it out!",
         "none"},
        {"raiders.AddPilot, raiders, wing", kNotPlayer, "none"},
        {"gone.AddPilot, gone, wing", kNotPlayer, "none"},
        {"gone.CheckAllegiance, gone", "[ScriptError]CheckAllegiance() - team not found!", "none"},
    };
    ExpectCalls(cases);
    EXPECT_EQ(Run("return raiders:CreateGroup('RaiderGroup').id"), std::to_string(m_raiderGroup->GetUniqID().Get()));
    EXPECT_NE(m_raiders->FindGroup(HashString("Second")), nullptr);
    EXPECT_EQ(m_raiders->FindGroup(HashString("Third")), nullptr);
    EXPECT_EQ(wing->GetFlight(), lead->GetFlight()) << "a refused AddPilot moves nobody";

    // Every member of every flight, leaders included, hears of the relations once.
    EXPECT_EQ(Run("return Outcome(raiders.CheckAllegiance, raiders)"), "none");
    // Exactly one message each: the earlier CheckAllegiance call on the missing team must not have
    // reached these ships.
    for (RecordingShip* ship : {lead, wing, scout})
        EXPECT_EQ(ship->Received<CommandGroupRelationUpdated>().size(), 1u);

    // The player's team takes the pilot into a new flight of its first group.
    EXPECT_EQ(Run("return Outcome(player.AddPilot, player, wing)"), "none");
    ASSERT_NE(wing->GetFlight(), nullptr);
    EXPECT_EQ(wing->GetFlight()->GetGroup(), m_group);
    // Joining the player's team also takes the pilot out of his old flight, which shrinks from two
    // members to the leader alone.
    EXPECT_EQ(lead->GetFlight()->GetMemberCount(), 1);
}

TEST_F(ScriptForcesTest, GroupMethods)
{
    RecordingShip* calm = Ship("calm");
    Perk perk(HashString("calm"));
    perk.SetActive(true);
    ASSERT_TRUE(calm->GetPilot()->GetPerkDefines().Add(perk));
    Global("g", kScriptClassGroup, m_raiderGroup);
    Global("empty", kScriptClassGroup, m_raiders->GetOrCreateGroup(HashString("Empty")));
    Global("ship", kScriptClassCarcass, calm);
    Global("pilot", kScriptClassCarcass, calm->GetPilot());
    GoneGlobal("gone", kScriptClassGroup);
    // Expected only when the group exists and the attached object is not a ship. The row with a
    // missing group passes the same pilot handle and expects no text, so the group has to be
    // looked up before the object.
    constexpr const char* kNoHull = "(ERROR) В момент создания 'корабельного' радара ничего не вышло - из скрипта "
                                    "передан UID неопознанного космического объекта";
    const CallCase cases[] = {
        {"g.CreateFlight, g, 'R1'", "", "class 21"},
        {"gone.CreateFlight, gone, 'R1'", "", "nil"},
        {"g.CreateRadar, g, Vector3(1, 2, 3), 100, 5", "", "nil"},
        {"gone.CreateRadar, gone, Vector3(1, 2, 3), 100, 5", "", "nil"},
        {"g.CreateShipAttachedRadar, g, ship", "", "nil"},
        {"g.CreateShipAttachedRadar, g, pilot", kNoHull, "nil"},
        {"gone.CreateShipAttachedRadar, gone, pilot", "", "nil"},
        {"g.DeleteRadar, g, {id = 5}", "", "none"},
        {"gone.DeleteRadar, gone, {id = 5}", "", "nil"},
        {"empty.HavePerk, empty, 'calm'", "", "nil"},
        {"g.HavePerk, g, 'calm'", "", "nil"},
        {"gone.HavePerk, gone, 'calm'", "", "nil"},
    };
    ExpectCalls(cases);
    ShipFlight* flight = m_raiderGroup->FindFlight(HashString("R1"));
    ASSERT_NE(flight, nullptr);
    // Creating a flight is a lookup first: a second call with 'R1' gives the flight made by the
    // rows above, not another one.
    EXPECT_EQ(Run("return g:CreateFlight('R1').id"), std::to_string(flight->GetUniqID().Get()));
    EXPECT_EQ(Run("return g:CreateFlight('').id ~= g:CreateFlight('R1').id and 1"), "1");
    // The ship carried its active perk all along, but the group answered nil until now. The group
    // sees only the pilots of its flights, so the answer turns to 1 when the ship joins R1.
    flight->AddShip(calm);
    EXPECT_EQ(Run("return Outcome(g.HavePerk, g, 'calm')"), "1");
}

// A flight "R1" of the raiders with a leader and a wingman, and the handles of both ships, both
// pilots and the flight.
class ScriptFlightTest : public ScriptForcesTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ScriptForcesTest::SetUp());
        // The two ships stand 20 apart on either side of the origin, so a result based on the
        // leader (10, 0, 0) cannot be confused with one based on the wingman or on the middle of
        // the flight. The formation tests derive their expected places from these numbers.
        m_lead = Ship("lead", Vector3(10.0f, 0.0f, 0.0f));
        m_wing = Ship("wing", Vector3(-10.0f, 0.0f, 0.0f));
        m_flight = FlightOf(*m_raiderGroup, "R1", {m_lead, m_wing});
        Global("f", kScriptClassFlight, m_flight);
        Global("lead", kScriptClassCarcass, m_lead);
        Global("wing", kScriptClassCarcass, m_wing);
        Global("leadPilot", kScriptClassPilot, m_lead->GetPilot());
        Global("wingPilot", kScriptClassPilot, m_wing->GetPilot());
        GoneGlobal("gone", kScriptClassFlight);
    }

    RecordingShip* m_lead = nullptr;
    RecordingShip* m_wing = nullptr;
    ShipFlight* m_flight = nullptr;
};

TEST_F(ScriptFlightTest, LookupsAndCounts)
{
    // The extra member has no ship, which separates the two counts: GetCount counts ships and
    // gives 2, GetPilotCount counts pilots and gives 3.
    m_flight->AddMember(ShiplessPilot("walker"));
    constexpr const char* kNoPilot = "ScriptDispatcherServices::Flight_GetPilotByNumber pPilot = NULL;";
    // Scripts number pilots from 1, while the C++ lookup starts at 0. With three pilots, 1 to 3
    // are valid, and 0 and 4 are the nearest misses. The lowest 32-bit integer is tried as well,
    // because taking 1 from it to get a C++ index would overflow.
    const CallCase cases[] = {
        {"f.GetCount, f", "", "2"},
        {"f.GetPilotCount, f", "", "3"},
        {"gone.GetCount, gone", "", "0"},
        {"gone.GetPilotCount, gone", "", "0"},
        {"f.GetPilotByNumber, f, 1", "", "class 22"},
        {"f.GetPilotByNumber, f, 3", "", "class 22"},
        {"f.GetPilotByNumber, f, 4", kNoPilot, "nil"},
        {"f.GetPilotByNumber, f, 0", kNoPilot, "nil"},
        {"f.GetPilotByNumber, f, -2147483648", kNoPilot, "nil"},
        {"gone.GetPilotByNumber, gone, 1", "ScriptDispatcherServices::Flight_GetPilotByNumber pFlight = NULL;", "nil"},
        {"f.GetLeader, f", "", "class 22"},
        {"gone.GetLeader, gone", "[SriptSystem] Error! Flight is absent at Flight_GetPilotLeader command!\n", "none"},
        {"f.GetPosition, f", "", "class 35"},
        {"gone.GetPosition, gone", "[SriptSystem] Error! Flight is absent at Flight_GetPosition command!\n", "none"},
        {"f.IsAlive, f", "", "1"},
        {"gone.IsAlive, gone", "", "nil"},
    };
    ExpectCalls(cases);
    // Every lookup may build a new handle table, so the ids are compared and not the handles. The
    // trailing "and 1" turns a true comparison into a plain 1.
    EXPECT_EQ(Run("return f:GetPilotByNumber(1).id == leadPilot.id and 1"), "1");
    EXPECT_EQ(Run("return f:GetLeader().id == leadPilot.id and 1"), "1");
    // The flight's position is its leader's. An average over the two ships would give 0 for x.
    EXPECT_EQ(Run("local p = f:GetPosition() return p.x .. ' ' .. p.y .. ' ' .. p.z"), "10 0 0");
}

TEST_F(ScriptFlightTest, MembersMoveBetweenFlights)
{
    ShipFlight* other = m_raiderGroup->GetOrCreateFlight(HashString("R2"));
    Global("other", kScriptClassFlight, other);
    RecordingShip* spare = Ship("spare");
    Global("spare", kScriptClassCarcass, spare);
    Global("sparePilot", kScriptClassPilot, spare->GetPilot());
    // AddShip takes only a ship handle and AddPilot only a pilot handle; the first two rows swap
    // them and must move nobody. By the time f is asked to make the wingman its leader he already
    // belongs to the other flight, and the checks below show that this neither brings him back nor
    // displaces the old leader.
    const CallCase cases[] = {
        {"other.AddShip, other, wingPilot", "[ScriptError]Flight:AddShip gets a invalid class! Check it out!",
         "none"},
        {"other.AddPilot, other, wing", "[ScriptError]Flight:AddPilot gets a invalid class! Check it out!", "none"},
        {"other.AddShip, other, wing", "", "none"},
        {"other.AddPilot, other, sparePilot", "", "none"},
        {"f.SetLeader, f, wing", "", "none"},
        {"gone.AddShip, gone, lead", "", "none"},
    };
    ExpectCalls(cases);
    EXPECT_EQ(m_flight->GetMemberCount(), 1);
    // One member came in by ship and one by pilot, and both ways move the ship and its pilot
    // together.
    EXPECT_EQ(other->GetMemberCount(), 2);
    EXPECT_EQ(m_wing->GetFlight(), other);
    EXPECT_EQ(spare->GetFlight(), other);
    EXPECT_EQ(m_lead->GetFlight(), m_flight);

    EXPECT_EQ(Run("return Outcome(other.SetLeader, other, spare)"), "none");
    EXPECT_EQ(other->GetLeaderShip(), spare);
}

TEST_F(ScriptFlightTest, OrdersReachTheLeadersShip)
{
    Global("rock", kScriptClassCarcass, Make(Vector3(0.0f, 0.0f, 1500.0f)));
    // Orders without a value to give answer "none" whether or not they were carried out, so the
    // commands received by the leader's ship are what tells them apart.
    const CallCase cases[] = {
        {"f.Move, f, Vector3(1, 2, 3)", "", "none"},
        {"f.Move, f, Vector3(4, 5, 6), 1.7", "", "none"},
        {"f.Attack, f, rock", "", "none"},
        {"f.Attack, f, leadPilot", "", "none"},
        {"f.Stop, f", "", "none"},
        {"gone.Stop, gone", "ScriptDispatcherServices::Flight_Stop() : flight = NULL!", "none"},
        {"f.Dock, f", "", "none"},
        {"f.Dock, f, rock", "", "none"},
        {"gone.Move, gone, Vector3(1, 2, 3)", "", "none"},
        {"gone.FocusOn, gone", "[SriptSystem] Error! Flight is absent at FocusOn command!\n", "none"},
    };
    ExpectCalls(cases);
    const auto moves = m_lead->Received<CommandManeuver>();
    ASSERT_EQ(moves.size(), 2u);
    ExpectNearVector(moves[0]->GetPosition(), Vector3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(moves[0]->GetEngage(), 0);
    ExpectNearVector(moves[1]->GetPosition(), Vector3(4.0f, 5.0f, 6.0f));
    // The engage argument is cut to an integer, not rounded: 1.7 arrives as 1. Left out, as in the
    // first move, it is 0.
    EXPECT_EQ(moves[1]->GetEngage(), 1);
    // Two Attack calls but one command, because the second named a pilot and a pilot is no target
    // for this order.
    EXPECT_EQ(m_lead->Received<CommandAttack>().size(), 1u);
    ASSERT_EQ(m_lead->Received<CommandStop>().size(), 1u);
    EXPECT_EQ(m_lead->Received<CommandComeToHangar>().size(), 0u) << "no carrier, no mothership";
    EXPECT_TRUE(m_wing->Received<CommandManeuver>().empty());
    // The orders and the AIs that took them hold the target: they go before it does.
    for (RecordingShip* ship : {m_lead, m_wing})
        ship->GetPilot()->Kill();
    Forget({m_lead, m_wing});
}

TEST_F(ScriptFlightTest, FocusOnMakesTheFlightsShipsTheCamerasTargets)
{
    GameInterface* face = Root::GetGameInterface();
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(Run("return Outcome(f.FocusOn, f)"), "none");
    EXPECT_EQ(face->GetCameraModes().GetTargetCount(), 2);
    m_wing->GetPilot()->Kill();
    EXPECT_EQ(Run("return Outcome(f.FocusOn, f)"), "none");
    // Still 1, not 3: each call replaces the camera's targets instead of adding to them, and a
    // ship whose pilot was killed is left out.
    EXPECT_EQ(face->GetCameraModes().GetTargetCount(), 1);
}

TEST_F(ScriptFlightTest, PatrolSendsThePointsInOrderAndRefusesHugeLists)
{
    struct Case
    {
        const char* arguments;
        std::vector<Vector3> points;
        int32_t loop;
    };
    // Loop is 1 unless given, and it is taken from the call only when nothing follows it: with
    // 'extra' behind it, the 0 is ignored. An entry that is not a table becomes (1, 1, 1), while
    // in a table a coordinate that is missing or no number becomes 0. The list's length may come
    // from its field n, so {n = 4096} is a full list of absent entries, the longest one accepted.
    const Case cases[] = {
        {"{Vector3(1, 2, 3), Vector3(4, 5, 6)}", {{1, 2, 3}, {4, 5, 6}}, 1},
        {"{Vector3(1, 2, 3)}, 0", {{1, 2, 3}}, 0},
        {"{Vector3(1, 2, 3)}, 0, 'extra'", {{1, 2, 3}}, 1},
        {"{'x', {x = 'a', y = 2}}", {{1, 1, 1}, {0, 2, 0}}, 1},
        {"'not a list'", {}, 1},
        {"{n = 4096}", std::vector<Vector3>(4096, Vector3(1, 1, 1)), 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.arguments);
        // Clears the commands recorded so far, so the single patrol expected below is the one from
        // this row.
        Forget({m_lead});
        EXPECT_EQ(Run(std::string("return Outcome(f.Patrol, f, ") + c.arguments + ")"), "none");
        const auto patrols = m_lead->Received<CommandRoundPatrol>();
        ASSERT_EQ(patrols.size(), 1u);
        const DynamicArray<Vector3>& points = patrols[0]->GetPoints();
        ASSERT_EQ(points.GetSize(), static_cast<int>(c.points.size()));
        for (int i = 0; i < points.GetSize(); ++i)
            ExpectNearVector(points[i], c.points[i]);
        EXPECT_EQ(patrols[0]->GetLoop(), c.loop);
        EXPECT_EQ(patrols[0]->GetEngage(), 1);
    }

    Forget({m_lead});
    const size_t mark = LogText().size();
    EXPECT_EQ(Run("local points = {} for i = 1, 4097 do points[i] = Vector3(i, 0, 0) end "
                  "return Outcome(f.Patrol, f, points)"),
              "none");
    // This list only claims its length and holds no entries. It must be refused by the count
    // alone, before any room is made for a thousand million points.
    EXPECT_EQ(Run("return Outcome(f.Patrol, f, {n = 1e9})"), "none");
    EXPECT_EQ(CountLogged(mark, "(ERROR) [ScriptSystem] list of 4097 entries refused\n"), 1);
    EXPECT_EQ(CountLogged(mark, "(ERROR) [ScriptSystem] list of 1000000000 entries refused\n"), 1);
    EXPECT_TRUE(m_lead->Received<CommandRoundPatrol>().empty());
}

TEST_F(ScriptFlightTest, SetFormationPlacesTheFirstSixShipsByTheScriptsOffsets)
{
    // The flight grows to seven ships, one more than a formation places. The added ones start at
    // (50, 50, 50), far from every expected place, so a ship that was not moved is easy to tell.
    std::vector<RecordingShip*> ships = {m_lead, m_wing};
    for (const char* name : {"w3", "w4", "w5", "w6", "w7"})
    {
        ships.push_back(Ship(name, Vector3(50.0f, 50.0f, 50.0f)));
        m_flight->AddShip(ships.back());
    }
    // Returns four places for seven ships, the last as a plain table with x, y and z instead of a
    // Vector3. The two globals record the arguments the function was called with.
    ASSERT_EQ(Lua4::DoString(L(), "function FourPlaces(size, count)\n"
                                  "  SIZE, COUNT = size, count\n"
                                  "  return Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(2, 0, 0), {x = 3, y = 0, z = 0}\n"
                                  "end\n"
                                  "NotAFunction = 5\n"),
              Lua4::kStatusOk);
    const CallCase cases[] = {
        {"f.SetFormation, f, 'Missing'",
         "[ScriptSystem] Error Flight:SetFormation! param Missing not exist in scriptspace!!!\n", "none"},
        {"f.SetFormation, f, 'NotAFunction'",
         "[ScriptSystem] Error Flight:SetFormation! param NotAFunction not exist in scriptspace!!!\n", "none"},
        {"gone.SetFormation, gone, 'FourPlaces'", "ScriptDispatcherServices::Flight_SetFormation() : flight = NULL",
         "none"},
        {"f.SetFormation, f, 'FourPlaces'", "Error into ScriptBase::GetNumericField2: table absent\n", "none"},
    };
    ExpectCalls(cases);
    EXPECT_EQ(Run("return SIZE"), "10");
    EXPECT_EQ(Run("return COUNT"), "7");
    const Vector3 leader(10.0f, 0.0f, 0.0f);
    // The offsets are added to the leader's position, so the fourth ship goes to (13, 0, 0). Ships
    // five and six get no place from the function and end up on the leader's point, which is also
    // where the "table absent" text comes from. The seventh stays where it was, although the
    // function was told of all seven.
    const Vector3 expected[] = {leader,
                                leader + Vector3(1, 0, 0),
                                leader + Vector3(2, 0, 0),
                                leader + Vector3(3, 0, 0),
                                leader,
                                leader,
                                Vector3(50.0f, 50.0f, 50.0f)};
    for (size_t i = 0; i < ships.size(); ++i)
        ExpectNearVector(ships[i]->GetPosition(), expected[i], "ship " + std::to_string(i + 1));
}

TEST_F(ScriptFlightTest, SetFormationNeedsMembersAndALeaderShip)
{
    ShipFlight* empty = m_raiderGroup->GetOrCreateFlight(HashString("Empty"));
    ShipFlight* walkers = m_raiderGroup->GetOrCreateFlight(HashString("Walkers"));
    walkers->AddMember(ShiplessPilot("walker"));
    Global("empty", kScriptClassFlight, empty);
    Global("walkers", kScriptClassFlight, walkers);
    // 'X' is no function either, yet the expected texts speak of the flight: members and leader
    // are checked before the name is looked up.
    const CallCase cases[] = {
        {"empty.SetFormation, empty, 'X'", "[ScriptSystem] Error! Cant setFormation via formation is empty!!\n",
         "none"},
        {"walkers.SetFormation, walkers, 'X'",
         "[ScriptSystem] Error! Cant setFormation via formation hasn't leader!!\n", "none"},
    };
    ExpectCalls(cases);
}

TEST_F(ScriptFlightTest, AFormationsFunctionMayEndTheFlightItPlaces)
{
    // The function deletes the very flight being placed and then still returns places for its
    // ships. The caller therefore cannot rely on members or leader it fetched before the call.
    ASSERT_EQ(Lua4::DoString(L(), "function Ending(size, count)\n"
                                  "  f:Delete()\n"
                                  "  return Vector3(5, 5, 5), Vector3(5, 5, 5)\n"
                                  "end\n"),
              Lua4::kStatusOk);
    EXPECT_EQ(Run("return Outcome(f.SetFormation, f, 'Ending')"), "none");
    EXPECT_TRUE(m_lead->IsDead());
    EXPECT_TRUE(m_wing->IsDead());

    // The flight object outlives Delete and can be filled again, so the same function is now
    // reached the second way, by SetOrientation through the formation's stored name.
    m_flight->AddShip(Ship("next", Vector3(0.0f, 30.0f, 0.0f)));
    m_flight->GetAIControl()->SetFormation("Ending", false, false);
    EXPECT_EQ(Run("return Outcome(f.SetOrientation, f, Vector3(1, 0, 0))"), "none");
    EXPECT_EQ(m_flight->GetMemberCount(), 0);
}

TEST_F(ScriptFlightTest, SetOrientationTurnsTheNamedFormationToTheDirection)
{
    ASSERT_EQ(Lua4::DoString(L(), "function Line(size, count)\n"
                                  "  return Vector3(0, 0, 0), Vector3(0, 0, -size)\n"
                                  "end\n"),
              Lua4::kStatusOk);
    // The built-in formation's name is no script function: every ship stands on the leader's point.
    ASSERT_EQ(m_flight->GetAIControl()->GetFormationName(), String("DefaultShipFormation"));
    EXPECT_EQ(Run("return Outcome(f.SetOrientation, f, Vector3(1, 0, 0))"), "none");
    ExpectNearVector(m_wing->GetPosition(), Vector3(10.0f, 0.0f, 0.0f));
    ExpectNearVector(m_wing->GetOrientation().GetAxisZ(), Vector3(1.0f, 0.0f, 0.0f));

    struct Case
    {
        const char* direction;
        Vector3 forward;
        Vector3 wing;
    };
    // Line puts the wingman 10 behind the leader, and the offset turns with the direction. Facing
    // +Z he stands at (10, 0, -10); facing +X his offset becomes (-10, 0, 0), which puts him at
    // the origin. The length of the direction does not matter. A zero direction means +Z, and it
    // follows the +X row so that a leftover heading would show.
    const Case cases[] = {
        {"Vector3(0, 0, 2)", {0, 0, 1}, {10, 0, -10}},
        {"Vector3(3, 0, 0)", {1, 0, 0}, {0, 0, 0}},
        {"Vector3(0, 0, 0)", {0, 0, 1}, {10, 0, -10}},
    };
    m_flight->GetAIControl()->SetFormation("Line", false, false);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.direction);
        EXPECT_EQ(Run(std::string("return Outcome(f.SetOrientation, f, ") + c.direction + ")"), "none");
        ExpectNearVector(m_lead->GetPosition(), Vector3(10.0f, 0.0f, 0.0f));
        ExpectNearVector(m_wing->GetPosition(), c.wing);
        for (RecordingShip* ship : {m_lead, m_wing})
        {
            const Quaternion q = ship->GetOrientation();
            // Normalising a zero direction would divide by zero, and the resulting NaN would
            // spread into the ships' orientation, so each component is checked.
            EXPECT_FALSE(std::isnan(q.x) || std::isnan(q.y) || std::isnan(q.z) || std::isnan(q.w));
            ExpectNearVector(q.GetAxisZ(), c.forward);
        }
    }
    const size_t mark = LogText().size();
    EXPECT_EQ(Run("return Outcome(gone.SetOrientation, gone, Vector3(1, 0, 0))"), "none");
    EXPECT_EQ(CountLogged(mark, "[SriptSystem] Error! Flight is absent at Flight_GetPilotLeader command!\n"), 1);
}

TEST_F(ScriptFlightTest, DeleteAndBlowEndTheShips)
{
    EXPECT_EQ(Run("return Outcome(f.Blow, f)"), "none");
    EXPECT_TRUE(m_lead->IsDead());
    EXPECT_TRUE(m_wing->IsDead());
    const size_t mark = LogText().size();
    EXPECT_EQ(Run("return Outcome(gone.Blow, gone)"), "none");
    EXPECT_EQ(Run("return Outcome(gone.Delete, gone)"), "none");
    EXPECT_EQ(CountLogged(mark, "ScriptDispatcherServices::Flight_Stop() : flight = NULL!"), 1);
    EXPECT_EQ(CountLogged(mark, "[SriptSystem] Error! Flight is absent at FocusOn command!\n"), 1);

    // Blow has already ended the first flight's ships, so Delete gets a flight of its own.
    RecordingShip* ship = Ship("next");
    ShipFlight* next = FlightOf(*m_raiderGroup, "R3", {ship});
    // Fetched before Delete, so his fate can be checked without going through the dead ship.
    // Delete has to end both ship and pilot and leave the flight without members.
    GamePilot* pilot = ship->GetPilot();
    Global("next", kScriptClassFlight, next);
    EXPECT_EQ(Run("return Outcome(next.Delete, next)"), "none");
    EXPECT_TRUE(ship->IsDead());
    EXPECT_TRUE(pilot->IsDead());
    EXPECT_EQ(next->GetMemberCount(), 0);
}
} // namespace
