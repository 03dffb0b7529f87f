#include "TriggerFixture.h"

#include <functional>
#include <string>

// The side kinds find a side's ships through lists kept between walks. Whatever changes which
// ships are on a side, the walk must name the same ships, in the same order, as a climb from
// every ship of the carcass layer through its pilot, flight, group and team.
namespace
{
class SideWalkTest : public TriggerFixture
{
protected:
    void SetUp() override
    {
        TriggerFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        m_blueTeam = NewTeam("Blue");
        m_redTeam = NewTeam("Red");
        m_blueGroup = m_blueTeam->GetOrCreateGroup(HashString("blue"));
        m_redGroup = m_redTeam->GetOrCreateGroup(HashString("red"));
        m_b1 = FlightOf(m_blueGroup, "B1", {Vector3::kZero, Vector3(20.0f, 0.0f, 0.0f)});
        m_b2 = FlightOf(m_blueGroup, "B2", {Vector3(40.0f, 0.0f, 0.0f)});
        m_r1 = FlightOf(m_redGroup, "R1",
                        {Vector3(0.0f, 20.0f, 0.0f), Vector3(0.0f, 40.0f, 0.0f), Vector3(0.0f, 60.0f, 0.0f)});
        m_goldTeam = NewTeam("Gold");
        FlightOf(m_goldTeam->GetOrCreateGroup(HashString("gold")), "G1", {Vector3(0.0f, 0.0f, 40.0f)});
        // A ship whose pilot is in no flight, and so on no side.
        m_loner = Ship("loner", Vector3(0.0f, 0.0f, 20.0f));
    }

    // The side walk the side kinds use.
    struct Walker : Trigger
    {
        static std::vector<ShipCarcass*> Ships(const char* side)
        {
            std::vector<ShipCarcass*> seen;
            ForEachSideShip(HashString(side), [&](ShipCarcass& ship) {
                seen.push_back(&ship);
                return false;
            });
            return seen;
        }
        // The first ship the side walk finds whose overlap with the sphere differs from unlike,
        // and the same found among the climbed ships; each with the overlap, as "id:overlap".
        static std::string Found(const char* side, const BoundingSphere& sphere, int32_t unlike)
        {
            int32_t overlap = -1;
            const ShipCarcass* ship = FindSideShip(HashString(side), sphere, unlike, overlap);
            return ship != nullptr ? std::to_string(ship->GetUniqID().Get()) + ":" + std::to_string(overlap) : "none";
        }
        static std::string FoundByClimb(const char* side, const BoundingSphere& sphere, int32_t unlike)
        {
            for (ShipCarcass* ship : Climbed(side))
            {
                const int32_t overlap = Overlaps(SphereOf(*ship), sphere) ? 1 : 0;
                if (overlap != unlike)
                    return std::to_string(ship->GetUniqID().Get()) + ":" + std::to_string(overlap);
            }
            return "none";
        }
    };

    // The side's live, active ships found by climbing from each ship of the carcass layer.
    static std::vector<ShipCarcass*> Climbed(const char* side)
    {
        std::vector<ShipCarcass*> seen;
        const Layer* layer = Root::Find<LayerManager>()->GetLayer(LAYER_GAMECARCAS);
        for (const LayerLink* link = layer->GetFirstLink(); link != nullptr && link->item != nullptr;
             link = link->next)
        {
            auto* ship = RTTI_cast<ShipCarcass>(GameObject::FromLayerItem(link->item));
            if (ship == nullptr || ship->IsDead() || !ship->IsActive())
                continue;
            GamePilot* pilot = ship->GetPilot();
            GameTeam* team = pilot != nullptr ? pilot->GetTeam() : nullptr;
            if (team != nullptr ? team->GetName() == HashString(side) : HashString(side).IsEmpty())
                seen.push_back(ship);
        }
        return seen;
    }

    // Every side's walk, separated by "|": the first walk of each makes the lists the next step
    // must not leave stale.
    static std::string Walks(bool climb)
    {
        std::string all;
        for (const char* side : {"Blue", "Red", "Gold", "Green", ""})
        {
            for (ShipCarcass* ship : climb ? Climbed(side) : Walker::Ships(side))
                all += std::to_string(ship->GetUniqID().Get()) + " ";
            all += "|";
        }
        return all;
    }

    static ShipCarcass* ShipAt(ShipFlight* flight, int32_t n) { return flight->GetShipByNumber(n); }

    GameTeam* m_blueTeam = nullptr;
    GameTeam* m_redTeam = nullptr;
    GameTeam* m_goldTeam = nullptr;
    ShipGroup* m_blueGroup = nullptr;
    ShipGroup* m_redGroup = nullptr;
    ShipFlight* m_b1 = nullptr;
    ShipFlight* m_b2 = nullptr;
    ShipFlight* m_r1 = nullptr;
    ShipCarcass* m_loner = nullptr;
};

TEST_F(SideWalkTest, EveryChangeOfASidesShipsShowsInTheNextWalk)
{
    ShipCarcass* b1a = ShipAt(m_b1, 0);
    ShipCarcass* b1b = ShipAt(m_b1, 1);
    ShipCarcass* b2a = ShipAt(m_b2, 0);
    ShipCarcass* r1a = ShipAt(m_r1, 0);
    ShipCarcass* r1b = ShipAt(m_r1, 1);
    ShipCarcass* r1c = ShipAt(m_r1, 2);
    ShipCarcass* b3 = nullptr;
    LayerManager& layers = *Root::Find<LayerManager>();
    ObjectLinkResolver resolver;
    // Red's record, loaded over it later: the team takes its groups back, which let go of it
    // when the load began.
    MemoryStream redRecord(0);
    ASSERT_TRUE(m_redTeam->SaveState(redRecord));
    ShipCarcass* r2 = ShipAt(FlightOf(m_redGroup, "R2", {Vector3(0.0f, 80.0f, 0.0f)}), 0);

    struct Step
    {
        const char* change;
        std::function<void()> apply;
    };
    const Step steps[] = {
        {"a pilot leaves its flight", [&] { m_b1->RemoveMember(b1b->GetPilot()); }},
        {"a pilot joins a flight of the other side", [&] { m_r1->AddShip(m_loner); }},
        {"a ship is given a pilot of the other side",
         [&] {
             GamePilot* spare = ShiplessPilot("red spare");
             m_r1->AddMember(spare);
             b2a->SetPilot(spare);
         }},
        {"a ship loses its pilot", [&] { r1a->SetPilot(nullptr); }},
        {"a pilot dies", [&] { r1b->GetPilot()->Kill(); }},
        {"a ship joins the layer", [&] { b3 = ShipAt(FlightOf(m_blueGroup, "B3", {Vector3(60.0f, 0.0f, 0.0f)}), 0); }},
        {"a ship leaves the layer", [&] { layers.RemoveFromLayer(LAYER_GAMECARCAS, *b1a); }},
        {"a ship joins the layer again, now first", [&] { layers.AddToLayer(LAYER_GAMECARCAS, *b1a); }},
        {"a ship goes inactive", [&] { m_loner->SetActive(false, false); }},
        {"a team is renamed", [&] { m_blueTeam->SetName("Green"); }},
        {"a ship dies", [&] { r1c->Kill(); }},
        {"a ship goes to the trash alive, letting go of its pilot", [&] { r2->MoveToTrash(); }},
        {"a flight dies", [&] { m_b1->Kill(); }},
        {"a group dies", [&] { m_blueGroup->Kill(); }},
        {"a team dies", [&] { m_goldTeam->Kill(); }},
        {"a team's record is loaded over it",
         [&] {
             ASSERT_TRUE(m_redTeam->LoadState(redRecord));
             EXPECT_EQ(Walks(false), Walks(true)) << "while its groups wait to be bound";
             resolver.ResolveAll();
         }},
    };
    std::string before = Walks(false);
    EXPECT_EQ(before, Walks(true));
    for (const Step& step : steps)
    {
        step.apply();
        const std::string after = Walks(false);
        EXPECT_EQ(after, Walks(true)) << step.change;
        EXPECT_NE(after, before) << step.change << " moves some ship";
        before = after;
    }
}

// The side kinds ask the walk for the first ship whose test differs from their state, and the
// walk looks no further than the spheres of the ships it passes over: ships it must not count
// (inactive, dead) may lie anywhere in the order, overlapping or not.
TEST_F(SideWalkTest, TheFirstShipWhoseOverlapDiffersIsTheOneAClimbFinds)
{
    const BoundingSphere spheres[] = {
        {5.0f, Vector3(20.0f, 0.0f, 0.0f)}, {5.0f, Vector3(0.0f, 40.0f, 0.0f)}, {100.0f, Vector3::kZero},
        {1.0f, Vector3(5000.0f, 0.0f, 0.0f)}, {25.0f, Vector3(0.0f, 40.0f, 0.0f)}};
    const auto expectSame = [&](const char* when) {
        for (const char* side : {"Blue", "Red", "Gold", "Green", ""})
        {
            for (const BoundingSphere& sphere : spheres)
            {
                for (const int32_t unlike : {0, 1, 2})
                    EXPECT_EQ(Walker::Found(side, sphere, unlike), Walker::FoundByClimb(side, sphere, unlike))
                        << when << ": " << side << ", radius " << sphere.radius << ", unlike " << unlike;
            }
        }
    };
    expectSame("all live");
    ShipAt(m_r1, 0)->SetActive(false, false);
    ShipAt(m_b1, 1)->SetActive(false, false);
    expectSame("two inactive");
    ShipAt(m_r1, 1)->Kill();
    ShipAt(m_b1, 0)->Kill();
    expectSame("two dead");
}

// A poll's walk through a long side tests its placed ships several at a time and passes over
// those that cannot end it together; it must stop at the same ship as a climb tests one by one.
TEST_F(SideWalkTest, APollsWalkThroughALongSideStopsWhereAClimbStops)
{
    // Twenty ships in a row, every third twice the size, in four flights: the walk's blocks and
    // a part block after them.
    ShipGroup* group = NewTeam("Many")->GetOrCreateGroup(HashString("many"));
    std::vector<ShipCarcass*> ships;
    for (int i = 0; i < 20; ++i)
    {
        ShipFlight* flight = group->GetOrCreateFlight(HashString(("M" + std::to_string(i / 5)).c_str()));
        ships.push_back(Ship(("many " + std::to_string(i)).c_str(), Vector3(30.0f * static_cast<float>(i), 500.0f, 0.0f),
                             i % 3 == 0 ? "ship20" : "ship10"));
        flight->AddShip(ships.back());
    }
    std::vector<BoundingSphere> probes = {{1000.0f, Vector3(300.0f, 500.0f, 0.0f)}, {1.0f, Vector3(1.0e5f, 0.0f, 0.0f)}};
    for (ShipCarcass* ship : ships)
    {
        const Vector3 at = ship->GetPosition();
        // On the ship, reaching only a ship of twice the size along each axis, and between two
        // ships.
        probes.push_back({1.0f, at});
        for (const Vector3& offset : {Vector3(10.5f, 0.0f, 0.0f), Vector3(0.0f, 10.5f, 0.0f), Vector3(0.0f, 0.0f, 10.5f)})
            probes.push_back({1.0f, at + offset});
        probes.push_back({1.0f, at + Vector3(15.0f, 0.0f, 0.0f)});
        // Reaching eight ships in a row seen from above, but not those at the ends as it is.
        probes.push_back({110.0f, at + Vector3(105.0f, 0.0f, 60.0f)});
    }
    const auto expectSame = [&](const char* when) {
        Trigger::PollScope poll;
        for (const BoundingSphere& probe : probes)
        {
            for (const int32_t unlike : {0, 1, 2})
                EXPECT_EQ(Walker::Found("Many", probe, unlike), Walker::FoundByClimb("Many", probe, unlike))
                    << when << ": probe at " << probe.centre.x << " of radius " << probe.radius << ", unlike "
                    << unlike;
        }
    };
    expectSame("all live");
    for (const int i : {2, 9, 10, 17})
        ships[i]->SetActive(false, false);
    expectSame("four inactive");
    for (const int i : {4, 12, 13, 19})
        ships[i]->Kill();
    expectSame("four dead");
}

TEST_F(SideWalkTest, AnActionThatMovesAShipToAnotherSideIsSeenByTheNextTriggerOfThePoll)
{
    ShipCarcass* mover = ShipAt(m_b2, 0);
    auto* blueNearMover = MakeActive<TriggerSideInsideVolume>();
    blueNearMover->SetSide(HashString("Blue"));
    blueNearMover->SetVolume(mover->GetPosition(), 1.0f, 1);
    auto* redNearMover = MakeActive<TriggerSideInsideVolume>();
    redNearMover->SetSide(HashString("Red"));
    redNearMover->SetVolume(mover->GetPosition(), 1.0f, 1);
    // The first trigger's action moves the ship to Red before the others are polled.
    auto* first = MakeActive<TriggerSideInsideVolume>();
    first->SetSide(HashString("Blue"));
    first->SetVolume(Vector3::kZero, 1.0f, 1);
    Trigger::SetEventReceiver([&](std::unique_ptr<TriggerEvent> event) {
        if (event->GetObjectID() == first->GetUniqID())
            m_r1->AddShip(mover);
        return 0;
    });

    for (Trigger* trigger : {static_cast<Trigger*>(first), static_cast<Trigger*>(blueNearMover),
                             static_cast<Trigger*>(redNearMover)})
        trigger->UpdateTriggerState(3.0f);

    EXPECT_EQ(first->GetState(), 1);
    EXPECT_EQ(blueNearMover->GetState(), 0) << "the ship left Blue";
    EXPECT_EQ(redNearMover->GetState(), 1);
    EXPECT_EQ(redNearMover->GetEntrant(), mover);
}
} // namespace
