// The ship selection over flights of recording ships: membership, the orders to the live flights,
// the scripted formation move, the acknowledgement's pick and the record. Flights join through the
// record here: adding needs the player's team, over which ShipSelectionTeamsTest adds them.
#include "tests/forces/FlightFixture.h"

#include "ai/CommandKinds.h"
#include "core/MemoryStream.h"
#include "core/Rand.h"
#include "game/ObjectLinkResolver.h"
#include "interface/ShipSelection.h"
#include "script/Lua4.h"
#include "script/ScriptBase.h"
#include "tests/interface/StreamBytes.h"

#include <string>
#include <vector>

namespace
{
class ShipSelectionTest : public FlightFixture
{
protected:
    // The selection lets go of its flights before the layers delete them.
    void TearDown() override
    {
        selection.Clear();
        selection.ClearGroups();
        FlightFixture::TearDown();
    }

    // A record of these flights (null for an empty entry) and of groups holding the first flight
    // in group 3.
    static void WriteRecord(MemoryStream& out, const std::vector<ShipFlight*>& flights, int32_t groups = 10)
    {
        out.WriteInt32(static_cast<int32_t>(flights.size()));
        for (ShipFlight* flight : flights)
            out.WriteUInt32(flight != nullptr ? flight->GetUniqID().Get() : 0);
        out.WriteInt32(groups);
        for (int32_t g = 0; g < groups; ++g)
        {
            const bool held = g == 3 && !flights.empty() && flights[0] != nullptr;
            out.WriteInt32(held ? 1 : 0);
            if (held)
                out.WriteUInt32(flights[0]->GetUniqID().Get());
        }
    }
    void Select(const std::vector<ShipFlight*>& flights)
    {
        MemoryStream record(0);
        WriteRecord(record, flights);
        ObjectLinkResolver resolver;
        ASSERT_TRUE(selection.Load(record));
        resolver.ResolveAll();
    }
    // A flight of one recording ship at the position.
    std::pair<ShipFlight*, RecordingShip*> OneShipFlight(const char* name, const Vector3& position)
    {
        ShipFlight* flight = NewFlight(name);
        RecordingShip* ship = Ship(name, position);
        flight->AddShip(ship);
        return {flight, ship};
    }
    static Vector3 MovedTo(RecordingShip& ship)
    {
        const std::vector<CommandManeuver*> sent = ship.Received<CommandManeuver>();
        return sent.empty() ? Vector3(-1.0f, -1.0f, -1.0f) : sent.back()->GetPosition();
    }

    ShipSelection selection;
};

TEST_F(ShipSelectionTest, MembershipDropsDeadFlights)
{
    auto [alpha, alphaShip] = OneShipFlight("Alpha", {0.0f, 0.0f, 0.0f});
    auto [beta, betaShip] = OneShipFlight("Beta", {10.0f, 0.0f, 20.0f});
    // Null, and a flight of no team, are refused.
    EXPECT_FALSE(selection.CanAdd(nullptr));
    EXPECT_FALSE(selection.Add(nullptr));
    EXPECT_FALSE(selection.Add(alpha));
    ExpectNearVector(selection.GetCenter(), Vector3::kZero);
    EXPECT_EQ(selection.IndexOf(nullptr), -1);

    Select({alpha, beta});
    EXPECT_EQ(selection.IndexOf(beta), 1);
    // Already selected is refused too.
    EXPECT_FALSE(selection.CanAdd(alpha));
    ExpectNearVector(selection.GetCenter(), Vector3(5.0f, 0.0f, 10.0f));
    EXPECT_FALSE(selection.IsSingle(alpha));

    // A dead flight stays until an operation drops it.
    alphaShip->Kill();
    alpha->Kill();
    EXPECT_EQ(selection.GetCount(), 2);
    ExpectNearVector(selection.GetCenter(), Vector3(10.0f, 0.0f, 20.0f));
    EXPECT_FALSE(selection.IsEmpty());
    EXPECT_EQ(selection.GetCount(), 1);
    EXPECT_TRUE(selection.IsSingle(beta));
    EXPECT_TRUE(selection.Remove(beta));
    EXPECT_FALSE(selection.Remove(beta));

    // A dead single flight is let go.
    Select({beta});
    betaShip->Kill();
    beta->Kill();
    EXPECT_FALSE(selection.IsSingle(beta));
    EXPECT_EQ(selection.GetCount(), 0);
    EXPECT_TRUE(selection.IsEmpty());
}

TEST_F(ShipSelectionTest, OrdersReachTheLiveFlightsAndOneAnswers)
{
    auto [alpha, alphaShip] = OneShipFlight("Alpha", {0.0f, 0.0f, 0.0f});
    auto [beta, betaShip] = OneShipFlight("Beta", {0.0f, 0.0f, 50.0f});
    ShipFlight* empty = NewFlight("Empty");
    Select({alpha, nullptr, beta});
    selection.StopFlights(1);
    EXPECT_EQ(alphaShip->Received<CommandStop>().size(), 1u);
    EXPECT_EQ(betaShip->Received<CommandStop>().size(), 1u);

    // An empty selection orders nothing and nobody answers.
    ShipSelection none;
    none.StopFlights(0);
    none.ChooseFlightAndPlayAcknowledgement(kAckAttack);

    // A flight without a leader cannot answer: the pick is logged, and is the only line.
    Select({empty, empty});
    SeedRand(11);
    const int expected = Rand() % 2;
    SeedRand(11);
    selection.ChooseFlightAndPlayAcknowledgement(kAckMove);
    const std::string log = LoggedText();
    const std::string line =
        "ShipSelection::ChooseFlightAndPlayAcknowledgement(*) [c] flight_list.Count() == 2 "
        "flightIndex == " +
        std::to_string(expected) + " ack.== 1\n";
    ASSERT_GE(log.size(), line.size());
    EXPECT_EQ(log.find("ShipSelection::ChooseFlightAndPlayAcknowledgement"), log.size() - line.size());
    EXPECT_EQ(log.substr(log.size() - line.size()), line);
    alphaShip->GetPilot()->GetAI()->GetCommandQueue()->Clear();
    betaShip->GetPilot()->GetAI()->GetCommandQueue()->Clear();
}

TEST_F(ShipSelectionTest, AFormationMoveTakesItsPlacesFromTheScript)
{
    // The script's answer: vector m at (0, m, m), and what it was asked.
    ASSERT_EQ(Lua4::DoString(ScriptBase::GetState(), "function group_formation(r, n)\n"
                                                     "  asked_r = r; asked_n = n\n"
                                                     "  local t = {}\n"
                                                     "  for m = 1, n do t[m] = Vector3(0, m, m) end\n"
                                                     "  return t\n"
                                                     "end\n"),
              Lua4::kStatusOk);
    std::vector<RecordingShip*> ships;
    std::vector<ShipFlight*> flights;
    for (const char* name : {"One", "Two", "Three"})
    {
        auto [flight, ship] = OneShipFlight(name, {0.0f, 0.0f, 0.0f});
        flights.push_back(flight);
        ships.push_back(ship);
    }
    Select(flights);
    struct Case
    {
        Vector3 target;
        // Where vector m = (0, m, m) points after the turn, per unit of m.
        Vector3 perStep;
    };
    const Case cases[] = {
        {{0.05f, 0.0f, 0.05f}, {0.0f, 1.0f, 1.0f}}, // under 0.1 away: not turned
        {{100.0f, 7.0f, 0.0f}, {1.0f, 1.0f, 0.0f}}, // along +X: +Z onto +X, Y up
        {{0.0f, 0.0f, -50.0f}, {0.0f, 1.0f, -1.0f}},
    };
    for (const Case& c : cases)
    {
        selection.FormationMoveTo(c.target, 0);
        for (int m = 1; m <= 3; ++m)
            ExpectNearVector(MovedTo(*ships[static_cast<size_t>(m - 1)]),
                             c.target + c.perStep * static_cast<float>(m));
    }
    lua_getglobal(ScriptBase::GetState(), "asked_n");
    EXPECT_EQ(lua_tonumber(ScriptBase::GetState(), -1), 3.0);
    lua_getglobal(ScriptBase::GetState(), "asked_r");
    EXPECT_FLOAT_EQ(static_cast<float>(lua_tonumber(ScriptBase::GetState(), -1)),
                    2.0f * flights[0]->GetFormationRadius());
    lua_settop(ScriptBase::GetState(), 0);

    // A short answer leaves the flights without a place at the target itself.
    ASSERT_EQ(Lua4::DoString(ScriptBase::GetState(), "function group_formation(r, n)\n"
                                                     "  return { Vector3(1, 0, 0), 5 }\n"
                                                     "end\n"),
              Lua4::kStatusOk);
    selection.FormationMoveTo({0.0f, 0.0f, 0.0f}, 1);
    ExpectNearVector(MovedTo(*ships[0]), Vector3(1.0f, 0.0f, 0.0f));
    ExpectNearVector(MovedTo(*ships[1]), Vector3::kZero);
    ExpectNearVector(MovedTo(*ships[2]), Vector3::kZero);
    EXPECT_NE(LoggedText().find("isn't a Vector3"), std::string::npos);
    for (RecordingShip* ship : ships)
        ship->GetPilot()->GetAI()->GetCommandQueue()->Clear();
}

TEST_F(ShipSelectionTest, TheRecordComesBackByteForByteAndRefusesBadCounts)
{
    // An empty selection: no flights and ten empty groups.
    MemoryStream empty(0);
    ASSERT_TRUE(selection.Save(empty));
    const std::vector<unsigned char> emptyBytes = StreamBytes(empty);
    ASSERT_EQ(emptyBytes.size(), 48u);
    EXPECT_EQ(emptyBytes[4], 10);

    ShipFlight* alpha = NewFlight("Alpha");
    ShipFlight* beta = NewFlight("Beta");
    MemoryStream full(0);
    WriteRecord(full, {alpha, nullptr, beta});
    const std::vector<unsigned char> fullBytes = StreamBytes(full);
    MemoryStream in(0);
    in.Write(fullBytes.data(), static_cast<unsigned>(fullBytes.size()));
    ObjectLinkResolver resolver;
    ASSERT_TRUE(selection.Load(in));
    resolver.ResolveAll();
    EXPECT_EQ(selection.GetGroup(3).size(), 1u);
    MemoryStream out(0);
    ASSERT_TRUE(selection.Save(out));
    EXPECT_EQ(StreamBytes(out), fullBytes);

    // Counts the record cannot hold fail before anything is made.
    const std::vector<std::vector<int32_t>> bad = {
        {1000, 1, 2},    // more flights than bytes
        {0, 11},         // more groups than ten
        {0, -1},         // a negative group count
        {-3},            // a negative flight count
        {0, 2, 5, 1, 2}, // a group longer than its bytes
    };
    for (const std::vector<int32_t>& words : bad)
    {
        MemoryStream record(0);
        for (const int32_t word : words)
            record.WriteInt32(word);
        EXPECT_FALSE(selection.Load(record)) << words[0] << " " << words.size();
    }
}
} // namespace
