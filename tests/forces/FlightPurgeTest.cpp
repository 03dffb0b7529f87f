// A flight's purge of members whose pilot is gone: a pilot that dies while it flies for the flight
// leaves by itself, so the flight looks only after the changes that can leave a dead pilot behind.
#include "FlightFixture.h"
#include "core/StreamBytes.h"
#include "game/ObjectLinkResolver.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
using FlightPurgeTest = FlightFixture;

// The members whose pilot lives, counted afresh.
int32_t LiveMembers(const ShipFlight& flight)
{
    int32_t count = 0;
    for (auto it = flight.MembersBegin(); it != flight.MembersEnd(); ++it)
        count += (*it)->GetPilot() != nullptr ? 1 : 0;
    return count;
}

std::vector<unsigned char> FlightRecord(ShipFlight& flight)
{
    MemoryStream out(0);
    EXPECT_TRUE(flight.SaveState(out));
    return Drain(out);
}

// The record loaded into the flight, its pilots bound.
void LoadInto(ShipFlight& flight, const std::vector<unsigned char>& record)
{
    ObjectLinkResolver resolver;
    MemoryStream in = StreamOf(record);
    ASSERT_TRUE(flight.LoadState(in));
    resolver.ResolveAll();
}

TEST_F(FlightPurgeTest, APilotThatDiesAfterAnyChangeIsDroppedByTheNextPurge)
{
    struct Case
    {
        const char* what;
        // Makes the flights, the first the one the purge is asked of, and answers the pilot to
        // kill; that flight's leader lives on.
        std::function<GamePilot*(std::vector<ShipFlight*>& flights)> arrange;
    };
    const Case cases[] = {
        {"a member",
         [this](std::vector<ShipFlight*>& flights)
         {
             const auto [alpha, lead, wing] = LeadAndWing();
             flights = {alpha};
             alpha->RemoveDeadMembers();
             return wing->GetPilot();
         }},
        {"a member another flight took",
         [this](std::vector<ShipFlight*>& flights)
         {
             const auto [alpha, lead, wing] = LeadAndWing();
             flights = {alpha, NewFlight("Beta")};
             alpha->RemoveDeadMembers();
             flights[1]->AddShip(wing);
             return wing->GetPilot();
         }},
        {"a member of a loaded record that flies for another flight",
         [this](std::vector<ShipFlight*>& flights)
         {
             const auto [alpha, lead, wing] = LeadAndWing();
             flights = {NewFlight("Copy"), alpha};
             flights[0]->RemoveDeadMembers();
             LoadInto(*flights[0], FlightRecord(*alpha));
             flights[0]->RemoveDeadMembers();
             return wing->GetPilot();
         }},
        {"a pilot a loaded record holds twice",
         [this](std::vector<ShipFlight*>& flights)
         {
             const auto [alpha, lead, wing] = LeadAndWing();
             flights = {NewFlight("Copy"), alpha};
             std::vector<unsigned char> record = FlightRecord(*alpha);
             // Three members: the wingman's entry again after the two.
             const std::vector<unsigned char> wingEntry(record.end() - 12, record.end());
             record.insert(record.end(), wingEntry.begin(), wingEntry.end());
             record[record.size() - 3 * 12 - 4] = 3;
             LoadInto(*flights[0], record);
             // The pilots' own records name the flight they fly for.
             lead->GetPilot()->SetFlight(flights[0]);
             wing->GetPilot()->SetFlight(flights[0]);
             flights[0]->RemoveDeadMembers();
             return wing->GetPilot();
         }},
        {"a member taken in by a dead flight",
         [this](std::vector<ShipFlight*>& flights)
         {
             flights = {NewFlight()};
             flights[0]->RemoveDeadMembers();
             flights[0]->Kill();
             RecordingShip* lead = Ship("lead");
             RecordingShip* wing = Ship("wing");
             flights[0]->AddShip(lead);
             flights[0]->AddShip(wing);
             // The pilots let go of the dead flight when they next ask for it.
             EXPECT_EQ(wing->GetPilot()->GetFlight(), nullptr);
             EXPECT_EQ(lead->GetPilot()->GetFlight(), nullptr);
             return wing->GetPilot();
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<ShipFlight*> flights;
        GamePilot* doomed = c.arrange(flights);
        ASSERT_NE(doomed, nullptr);
        ShipFlight& flight = *flights.front();
        doomed->Kill();
        const int32_t live = LiveMembers(flight);
        flight.RemoveDeadMembers();
        EXPECT_EQ(flight.GetMemberCount(), live);
        EXPECT_EQ(live, 1);
        EXPECT_NE(flight.GetLeaderPilot(), nullptr);
        // A pilot two flights hold leaves only one of them as it goes at shut-down.
        for (ShipFlight* made : flights)
            made->ClearMembers();
    }
}
} // namespace
