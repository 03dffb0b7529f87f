#include "TriggerFixture.h"

#include <iterator>
#include <string>
#include <vector>

// The game's poll keeps each ship's world sphere while its walk goes on, and from one poll to the
// next while nothing moves. Whatever a script run by an event does to a ship, a trigger polled
// after it in the same poll must see the ship as it is now, and so must every later poll, as must
// a poll after the ship changed between polls.
namespace
{
class PollSphereTest : public TriggerFixture
{
protected:
    enum class Watch
    {
        kShip,
        kFlight,
        kSide,
    };
    struct Kind
    {
        const char* what;
        Watch watch;
    };
    static constexpr Kind kKinds[] = {
        {"ship", Watch::kShip}, {"flight", Watch::kFlight}, {"side", Watch::kSide}};
    // The volume just reaches a ship's sphere of radius 5 round the origin: a ship moved away,
    // shrunk, or without its mesh (a point) is out of it.
    const BoundingSphere m_volume{1.0f, Vector3(5.5f, 0.0f, 0.0f)};

    // A ship of its own flight for each case, far apart, made before the session starts.
    std::vector<ShipCarcass*> ShipsApart(size_t count)
    {
        std::vector<ShipCarcass*> ships;
        for (size_t i = 0; i < count; ++i)
            ships.push_back(BlueShip(Vector3(1000.0f * static_cast<float>(i + 1), 0.0f, 0.0f),
                                     ("P" + std::to_string(i)).c_str()));
        return ships;
    }

    // An active trigger that watches the ship, its flight or its side ("Blue") against the sphere.
    Trigger* MakeWatching(Watch watch, ShipCarcass& ship, const BoundingSphere& sphere)
    {
        switch (watch)
        {
        case Watch::kShip:
        {
            auto* trigger = MakeActive<TriggerInsideVolume>();
            trigger->SetObject(&ship);
            trigger->SetVolume(sphere.centre, sphere.radius, 1);
            return trigger;
        }
        case Watch::kFlight:
        {
            auto* trigger = MakeActive<TriggerFlightInsideVolume>();
            trigger->SetFlight(ship.GetPilot()->GetFlight());
            trigger->SetVolume(sphere.centre, sphere.radius, 1);
            return trigger;
        }
        case Watch::kSide:
            break;
        }
        auto* trigger = MakeActive<TriggerSideInsideVolume>();
        trigger->SetSide(HashString("Blue"));
        trigger->SetVolume(sphere.centre, sphere.radius, 1);
        return trigger;
    }
};

TEST_F(PollSphereTest, ATriggerPolledAfterAnEventSeesWhatTheEventsScriptDidToTheShip)
{
    const struct Change
    {
        const char* what;
        void (*apply)(ShipCarcass& ship);
    } changes[] = {
        {"moved away", [](ShipCarcass& ship) { ship.SetPosition(Vector3(500.0f, 0.0f, 0.0f), true); }},
        {"shrunk", [](ShipCarcass& ship) { ship.GetMesh()->SetScale(Vector3(0.1f, 0.1f, 0.1f)); }},
        {"trashed, its mesh deleted", [](ShipCarcass& ship) { ship.MoveToTrash(); }},
    };
    const std::vector<ShipCarcass*> ships = ShipsApart(std::size(kKinds) * std::size(changes));
    for (ShipCarcass* ship : ships)
        ASSERT_NE(ship->GetMesh(), nullptr);
    ASSERT_EQ(m_game->InitGame(), 1);
    size_t next = 0;
    for (const Kind& kind : kKinds)
    {
        for (const Change& change : changes)
        {
            ShipCarcass* ship = ships[next++];
            ship->SetPosition(Vector3::kZero, true);
            Trigger* first = MakeWatching(kind.watch, *ship, m_volume);
            Trigger* second = MakeWatching(kind.watch, *ship, m_volume);
            // Whichever trigger the poll reaches first fires and changes the ship.
            events.clear();
            Trigger::SetEventReceiver([&](std::unique_ptr<TriggerEvent> event) {
                events.push_back({event->GetValue(), event->GetObjectID().Get()});
                if (events.size() == 1)
                    change.apply(*ship);
                return 0;
            });
            m_game->PollTriggers(3.0f);
            EXPECT_EQ(events.size(), 1u) << kind.what << ", " << change.what;
            // Out of the way of the next cases.
            if (ship->GetMesh() != nullptr)
                ship->SetPosition(Vector3(-1000.0f, 0.0f, 0.0f), true);
            first->SetPassive(1);
            second->SetPassive(1);
        }
    }
}

TEST_F(PollSphereTest, EachPollSeesTheShipWhereItWentSinceTheLast)
{
    ShipCarcass* ship = BlueShip(Vector3::kZero);
    ASSERT_EQ(m_game->InitGame(), 1);
    auto* trigger = MakeActive<TriggerInsideVolume>();
    trigger->SetObject(ship);
    trigger->SetVolume(Vector3::kZero, 20.0f, 1);
    // Where the ship is before each poll; the polls (1-based) that raise the event.
    const Vector3 places[] = {Vector3::kZero, Vector3::kZero, Vector3(500.0f, 0.0f, 0.0f), Vector3(10.0f, 0.0f, 0.0f),
                              Vector3(40.0f, 0.0f, 0.0f), Vector3(-5.0f, 0.0f, 0.0f)};
    std::vector<int> raised;
    for (int poll = 1; poll <= static_cast<int>(std::size(places)); ++poll)
    {
        ship->SetPosition(places[poll - 1], true);
        const size_t before = events.size();
        m_game->PollTriggers(3.0f);
        if (events.size() != before)
            raised.push_back(poll);
    }
    EXPECT_EQ(raised, (std::vector<int>{1, 4, 6}));
}

TEST_F(PollSphereTest, APollSeesWhatHappenedToTheShipSinceTheLastPoll)
{
    // Each case starts out of the volume, and the change between the polls brings the ship in.
    const struct Change
    {
        const char* what;
        void (*before)(ShipCarcass& ship);
        void (*apply)(ShipCarcass& ship);
    } changes[] = {
        {"moved in", [](ShipCarcass& ship) { ship.SetPosition(Vector3(-500.0f, 0.0f, 0.0f), true); },
         [](ShipCarcass& ship) { ship.SetPosition(Vector3::kZero, true); }},
        {"grown", [](ShipCarcass& ship) { ship.GetMesh()->SetScale(Vector3(0.1f, 0.1f, 0.1f)); },
         [](ShipCarcass& ship) { ship.GetMesh()->SetScale(Vector3(1.0f, 1.0f, 1.0f)); }},
    };
    const std::vector<ShipCarcass*> ships = ShipsApart(std::size(kKinds) * std::size(changes));
    ASSERT_EQ(m_game->InitGame(), 1);
    size_t next = 0;
    for (const Kind& kind : kKinds)
    {
        for (const Change& change : changes)
        {
            ShipCarcass* ship = ships[next++];
            ship->SetPosition(Vector3::kZero, true);
            change.before(*ship);
            Trigger* trigger = MakeWatching(kind.watch, *ship, m_volume);
            events.clear();
            m_game->PollTriggers(3.0f);
            EXPECT_EQ(events.size(), 0u) << kind.what << ", before it was " << change.what;
            change.apply(*ship);
            m_game->PollTriggers(3.0f);
            EXPECT_EQ(events.size(), 1u) << kind.what << ", " << change.what;
            ship->SetPosition(Vector3(-1000.0f, 0.0f, 0.0f), true);
            trigger->SetPassive(1);
        }
    }
}
} // namespace
