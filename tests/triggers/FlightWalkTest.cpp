#include "TriggerFixture.h"

#include <functional>
#include <string>

// The flight kinds find a flight's ships through lists kept between walks. Whatever changes which
// ships a flight's members fly, the walk must answer as a walk over the members does, reading
// each member's ship through its pilot.
namespace
{
class FlightWalkTest : public TriggerFixture
{
protected:
    void SetUp() override
    {
        TriggerFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        m_blueGroup = NewTeam("Blue")->GetOrCreateGroup(HashString("blue"));
        m_redGroup = NewTeam("Red")->GetOrCreateGroup(HashString("red"));
        m_b1 = FlightOf(m_blueGroup, "B1", {At(0), At(1), At(2), At(3)});
        m_b2 = FlightOf(m_blueGroup, "B2", {At(4)});
        m_r1 = FlightOf(m_redGroup, "R1", {At(5), At(6)});
        // Ships whose pilots fly for no flight, for members to take over.
        m_spares[0] = Ship("spare 0", At(7));
        m_spares[1] = Ship("spare 1", At(8));
    }

    // The places the ships start at, far enough apart that a probe at one touches no other ship.
    static Vector3 At(int place) { return Vector3(20.0f * static_cast<float>(place), 0.0f, 0.0f); }
    static constexpr int kPlaces = 10;

    struct Walker : Trigger
    {
        static bool Kept(const ShipFlight& flight, const BoundingSphere& sphere)
        {
            return FlightOverlaps(flight, sphere);
        }
        // The members in order, each ship read through its member's pilot.
        static bool Plain(const ShipFlight& flight, const BoundingSphere& sphere)
        {
            for (auto it = flight.MembersBegin(); it != flight.MembersEnd(); ++it)
            {
                ShipCarcass* ship = (*it)->GetShip();
                if (ship != nullptr && Overlaps(SphereOf(*ship), sphere))
                    return true;
            }
            return false;
        }
    };

    // For each live flight, whether a probe at each place meets one of its ships, the flights
    // separated by "|". The kept walks run as in a poll, their spheres kept.
    static std::string Answers(std::vector<GameObjectRef>& flights, bool kept)
    {
        std::string all;
        for (GameObjectRef& reference : flights)
        {
            auto* flight = static_cast<ShipFlight*>(reference.Get());
            if (flight == nullptr)
            {
                all += "gone|";
                continue;
            }
            Trigger::PollScope scope;
            for (int place = 0; place < kPlaces; ++place)
            {
                const BoundingSphere probe{1.0f, At(place)};
                all += (kept ? Walker::Kept(*flight, probe) : Walker::Plain(*flight, probe)) ? "1" : "0";
            }
            all += "|";
        }
        return all;
    }

    static GamePilot* PilotAt(ShipFlight* flight, int32_t n)
    {
        return flight->GetShipByNumber(n)->GetPilot();
    }

    ShipGroup* m_blueGroup = nullptr;
    ShipGroup* m_redGroup = nullptr;
    ShipFlight* m_b1 = nullptr;
    ShipFlight* m_b2 = nullptr;
    ShipFlight* m_r1 = nullptr;
    ShipCarcass* m_spares[2] = {};
};

TEST_F(FlightWalkTest, EveryChangeOfAFlightsShipsShowsInTheNextWalk)
{
    GamePilot* taker = PilotAt(m_b1, 0);
    GamePilot* leaver = PilotAt(m_b1, 1);
    GamePilot* twice = PilotAt(m_b1, 2);
    GamePilot* doomed = PilotAt(m_b1, 3);
    ShipCarcass* r1a = m_r1->GetShipByNumber(0);
    ShipCarcass* r1b = m_r1->GetShipByNumber(1);
    ObjectLinkResolver resolver;
    // Held by the test, so a flight that dies reads as gone.
    std::vector<GameObjectRef> flights = {GameObjectRef(m_b1), GameObjectRef(m_b2), GameObjectRef(m_r1)};
    // B1's record as it starts, loaded over it at the end: its pilots that live are bound again.
    MemoryStream b1Record(0);
    ASSERT_TRUE(m_b1->SaveState(b1Record));

    struct Step
    {
        const char* change;
        bool movesAShip;
        std::function<void()> apply;
    };
    const Step steps[] = {
        {"a pilot leaves its flight", true, [&] { m_b1->RemoveMember(leaver); }},
        {"the pilot joins another flight", true, [&] { m_r1->AddMember(leaver); }},
        {"a member's pilot takes over another ship", true, [&] { m_spares[0]->SetPilot(taker); }},
        {"a member's pilot dies", true, [&] { doomed->Kill(); }},
        {"a member's ship dies", true, [&] { r1a->Kill(); }},
        {"a member's ship goes to the trash alive", true, [&] { r1b->MoveToTrash(); }},
        {"a member's ship goes inactive, which the flight kinds do not read", false,
         [&] { m_b2->GetShipByNumber(0)->SetActive(false, false); }},
        {"a member is added to another flight directly, staying listed in its own", true,
         [&] { m_b2->AddMember(twice); }},
        {"the other flight lets it go", true, [&] { m_b2->RemoveMember(twice); }},
        {"the pilot, listed by its first flight alone, takes over another ship", true,
         [&] { m_spares[1]->SetPilot(twice); }},
        {"a flight dies", true, [&] { m_b2->Kill(); }},
        {"a flight of its name is made again", true,
         [&] { flights.emplace_back(FlightOf(m_blueGroup, "B2", {At(9)})); }},
        {"a flight's record is loaded over it", true,
         [&] {
             ASSERT_TRUE(m_b1->LoadState(b1Record));
             EXPECT_EQ(Answers(flights, true), Answers(flights, false)) << "while its members wait to be bound";
             resolver.ResolveAll();
         }},
    };
    std::string before = Answers(flights, false);
    EXPECT_EQ(Answers(flights, true), before);
    for (const Step& step : steps)
    {
        step.apply();
        const std::string after = Answers(flights, false);
        EXPECT_EQ(Answers(flights, true), after) << step.change;
        EXPECT_EQ(after != before, step.movesAShip) << step.change;
        before = after;
    }
}

TEST_F(FlightWalkTest, AnActionThatMovesAMemberToAnotherFlightIsSeenByTheNextTriggerOfThePoll)
{
    ShipCarcass* mover = m_b2->GetShipByNumber(0);
    const auto watching = [&](ShipFlight* flight, const Vector3& centre) {
        auto* trigger = MakeActive<TriggerFlightInsideVolume>();
        trigger->SetFlight(flight);
        trigger->SetVolume(centre, 1.0f, 1);
        return trigger;
    };
    // The first trigger's action moves the ship from B2 to R1 before the others are polled.
    auto* first = watching(m_b1, At(0));
    auto* b2NearMover = watching(m_b2, mover->GetPosition());
    auto* r1NearMover = watching(m_r1, mover->GetPosition());
    Trigger::SetEventReceiver([&](std::unique_ptr<TriggerEvent> event) {
        if (event->GetObjectID() == first->GetUniqID())
        {
            m_b2->RemoveShip(mover);
            m_r1->AddShip(mover);
        }
        return 0;
    });

    {
        Trigger::PollScope poll;
        // Both flights' lists are made before the action.
        EXPECT_TRUE(Walker::Kept(*m_b2, b2NearMover->GetSphere()));
        EXPECT_FALSE(Walker::Kept(*m_r1, r1NearMover->GetSphere()));
        for (Trigger* trigger : {static_cast<Trigger*>(first), static_cast<Trigger*>(b2NearMover),
                                 static_cast<Trigger*>(r1NearMover)})
            trigger->UpdateTriggerState(3.0f);
    }

    EXPECT_EQ(first->GetState(), 1);
    EXPECT_EQ(b2NearMover->GetState(), 0) << "the ship left B2";
    EXPECT_EQ(r1NearMover->GetState(), 1);
}
} // namespace
