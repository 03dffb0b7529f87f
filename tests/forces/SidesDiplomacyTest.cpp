// The relations between the sides of real groups and teams: the derivation through the groups'
// teams, the colours by the player's team, the spread of aggression, the filter of enemies and
// the player's ships.
#include "SidesFixture.h"
#include "ai/AIParameters.h"
#include "ai/CommandKinds.h"
#include "ai/PilotAI.h"
#include "core/StreamBytes.h"
#include "game/ObjectLinkResolver.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
using SidesDiplomacyTest = SidesFixture;

// The first flight of the group's visible list whose group is at war with it, found afresh.
ShipFlight* FreshVisibleEnemy(ShipGroup& group, DiplomacyManager& diplomacy)
{
    // The walk keeps the list's order, since the first match is the answer. GetRelation may derive
    // and store a relation that was not set, so this is not a pure read.
    const IndexedList<GameObjectRef>& visible = group.GetVisibleList();
    for (auto it = visible.Begin(); it != visible.End(); ++it)
    {
        // The cast is unchecked and relies on the visible list holding flights. Entries that point
        // to nothing, dead flights and flights without a group are passed over.
        auto* flight = static_cast<ShipFlight*>((*it)->Peek());
        ShipGroup* other = flight != nullptr && !flight->IsDead() ? flight->GetGroup() : nullptr;
        // The relation is asked from the other group towards this one, the direction in which the
        // steps below set it. The two directions can differ.
        if (other != nullptr && diplomacy.GetRelation(other->GetName(), group.GetName()) == kRelationWar)
            return flight;
    }
    return nullptr;
}

std::string NameOf(const ShipFlight* flight)
{
    // The characters are copied into the returned string, so the result does not depend on the
    // flight living on. That matters here, as the steps kill flights.
    return flight != nullptr ? flight->GetName().GetString().c_str() : "-";
}

// The group's own answer, FindVisibleEnemy, is compared after each step with a walk made from
// nothing. A change that fails to refresh the kept answer shows up as a difference between the
// two.
TEST_F(SidesDiplomacyTest, TheVisibleEnemyKeptMatchesAFreshWalkAfterEveryKindOfChange)
{
    ShipGroup* ours = LooseGroup("Ours");
    ShipGroup* calm = LooseGroup("Calm");
    ShipGroup* raid = LooseGroup("Raid");
    ShipFlight* own = FlightOf(ours, "Own", {Vector3::kZero});
    ShipFlight* quiet = FlightOf(calm, "Quiet", {Vector3(100, 0, 0)});
    ShipFlight* raiders = FlightOf(raid, "Raiders", {Vector3(150, 0, 0)});
    SetGroupRelation("Calm", "Ours", kRelationNeutral);
    SetGroupRelation("Raid", "Ours", kRelationWar);
    // The order decides which enemy is found when several groups are at war. The group's own
    // flight is in the list as well, and must never be taken for an enemy.
    ASSERT_EQ(NamesOf(ours->GetVisibleList()), (std::vector<std::string>{"Raiders", "Quiet", "Own"}));
    // These three outlive the single steps, because one step fills them and a later one uses them:
    // the flight made out of sight is moved afterwards, and the resolver of the load binds the
    // list a step later.
    ShipFlight* second = nullptr;
    std::unique_ptr<ObjectLinkResolver> resolver;
    std::vector<unsigned char> record;

    // The enemy is the name expected after the change, with "-" for none.
    struct Step
    {
        const char* what;
        std::function<void()> change;
        const char* enemy;
    };
    // The steps are one continuous story, each starting from what the last one left, so they
    // cannot be reordered or dropped alone. For example, Second is found later because the war
    // with Raid was set again four steps before it comes into sight.
    const Step steps[] = {
        {"as built", [] {}, "Raiders"},
        {"a relation ends a war", [&] { SetGroupRelation("Raid", "Ours", kRelationNeutral); }, "-"},
        {"a relation starts one", [&] { SetGroupRelation("Calm", "Ours", kRelationWar); }, "Quiet"},
        // Under its new name the group has no relation set: the teams make it friends.
        {"a group renamed", [&] { calm->SetName("Still"); }, "-"},
        {"a group named back", [&] { calm->SetName("Calm"); }, "Quiet"},
        {"a visible flight dies", [&] { quiet->Kill(); }, "-"},
        {"a war again", [&] { SetGroupRelation("Raid", "Ours", kRelationWar); }, "Raiders"},
        {"a flight leaves its group", [&] { raiders->ForgetGroup(); }, "-"},
        {"a flight made out of sight", [&] { second = FlightOf(raid, "Second", {Vector3(5000, 0, 0)}); },
         "-"},
        {"the list rebuilt with it in sight",
         [&]
         {
             // The flight comes from 5000 to 120 away, and SetDirty has the visible list built
             // again. Raid is still at war with Ours, so the newly listed flight becomes the
             // enemy.
             second->GetLeaderShip()->SetPosition(Vector3(120, 0, 0), true);
             ours->GetAIControl()->SetDirty();
         },
         "Second"},
        // With no member in play the rebuild lists nothing at all.
        {"the list rebuilt empty",
         [&]
         {
             own->GetLeaderShip()->SetActive(false, false);
             ours->GetAIControl()->SetDirty();
         },
         "-"},
        {"the list rebuilt full again",
         [&]
         {
             // The relations did not change while the list was empty, so the same enemy must come
             // back once the member is active again.
             own->GetLeaderShip()->SetActive(true, false);
             ours->GetAIControl()->SetDirty();
         },
         "Second"},
        {"the relations cleared", [&] { m_diplomacy->Clear(); }, "-"},
        {"a war after the clear", [&] { SetGroupRelation("Raid", "Ours", kRelationWar); }, "Second"},
        {"the list loaded, not bound yet",
         [&]
         {
             MemoryStream out(0);
             // A failed ASSERT leaves just this lambda, not the test; the loop below checks for it
             // after the change.
             ASSERT_TRUE(ours->GetAIControl()->Save(out));
             record = Drain(out);
             // The resolver has to exist before the load, because the links read by Load are bound
             // through it in the next step. Until then the list's entries lead to no flight and
             // the enemy is "-", although the war with Raid still stands.
             resolver = std::make_unique<ObjectLinkResolver>();
             MemoryStream in = StreamOf(record);
             ASSERT_TRUE(ours->GetAIControl()->Load(in));
         },
         "-"},
        {"the loaded list bound", [&] { resolver->ResolveAll(); }, "Second"},
    };
    for (const Step& step : steps)
    {
        step.change();
        ASSERT_FALSE(HasFatalFailure()) << step.what;
        // The kept answer is asked for first. The fresh walk may store derived relations, and run
        // earlier it could hide a kept answer that is out of date.
        const std::string kept = NameOf(ours->FindVisibleEnemy());
        const ShipFlight* fresh = FreshVisibleEnemy(*ours, *m_diplomacy);
        EXPECT_EQ(kept, NameOf(fresh)) << step.what;
        // Checked against the expected name too, so that both ways being wrong alike does not
        // pass.
        EXPECT_EQ(NameOf(fresh), step.enemy) << step.what;
        EXPECT_EQ(ours->SeesEnemy(), fresh != nullptr) << step.what;
    }
}

// The ship's flight and group climbed afresh through its pilot.
std::string FreshSideOf(ShipCarcass& ship)
{
    // Each link may be absent. A ship without a pilot, or with a pilot in no flight, gives "-/-",
    // and a flight without a group gives "Alpha/-".
    GamePilot* pilot = ship.GetPilot();
    ShipFlight* flight = pilot != nullptr ? pilot->GetFlight() : nullptr;
    ShipGroup* group = flight != nullptr ? flight->GetGroup() : nullptr;
    return NameOf(flight) + "/" + (group != nullptr ? group->GetName().GetString().c_str() : "-");
}

// The same text from what the ship itself reports, so the two can be compared directly.
std::string KeptSideOf(ShipCarcass& ship)
{
    ShipGroup* group = ship.GetGroup();
    return NameOf(ship.GetFlight()) + "/" + (group != nullptr ? group->GetName().GetString().c_str() : "-");
}

// Flight and group hang on a chain of ship, pilot, flight and group. The steps break and rejoin
// each link in turn, by leaving, death, replacement and loading, and the ship's own answer must
// follow every time.
TEST_F(SidesDiplomacyTest, AShipsKeptFlightAndGroupMatchAFreshClimbAfterEveryKindOfChange)
{
    ShipGroup* blue = LooseGroup("Blue");
    ShipGroup* red = LooseGroup("Red");
    ShipFlight* alpha = FlightOf(blue, "Alpha", {Vector3::kZero});
    ShipFlight* beta = FlightOf(red, "Beta", {Vector3(100, 0, 0)});
    ShipCarcass* ship = alpha->GetLeaderShip();
    GamePilot* ace = ship->GetPilot();
    // A second pilot, so that the ship can change hands while the first one stays in his own
    // flight.
    GamePilot* spare = NewPilot("spare");
    ShipFlight* gamma = nullptr;
    std::unique_ptr<ObjectLinkResolver> resolver;
    std::vector<unsigned char> record;
    // Both lambdas share one record, so each step saves before it loads and a later save
    // overwrites the bytes.
    const auto save = [&record](Serializable& object)
    {
        MemoryStream out(0);
        ASSERT_TRUE(object.SaveState(out));
        record = Drain(out);
    };
    const auto loadUnbound = [&record, &resolver](Serializable& object)
    {
        // A new resolver for each load, made before the reading starts. It stays alive after the
        // lambda returns, so the next step can bind the links.
        resolver = std::make_unique<ObjectLinkResolver>();
        MemoryStream in = StreamOf(record);
        ASSERT_TRUE(object.LoadState(in));
    };
    const auto move = [](GamePilot* pilot, ShipFlight* to)
    {
        // The old flight is left before the new one is joined. A pilot in no flight, such as the
        // spare one at first, just joins.
        if (ShipFlight* from = pilot->GetFlight())
            from->RemovePilot(pilot);
        to->AddPilot(pilot);
    };

    struct Step
    {
        const char* what;
        std::function<void()> change;
        const char* side;
    };
    // Each step builds on the one before, as in the test above; every load is followed by the step
    // that binds it.
    const Step steps[] = {
        {"as built", [] {}, "Alpha/Blue"},
        {"the pilot joins another flight", [&] { move(ace, beta); }, "Beta/Red"},
        {"the pilot leaves it", [&] { beta->RemovePilot(ace); }, "-/-"},
        {"the pilot joins again", [&] { move(ace, alpha); }, "Alpha/Blue"},
        {"the flight leaves its group", [&] { alpha->ForgetGroup(); }, "Alpha/-"},
        {"the pilot's record read, his flight not bound yet",
         [&]
         {
             // The record is saved in Beta and read back in Alpha, so the old answer and the
             // loaded one differ: Alpha before the load, nothing while unbound, Beta once bound.
             move(ace, beta);
             save(*ace);
             move(ace, alpha);
             // Asked for its effect: the ship now has Alpha as its latest answer, and the load
             // must make it drop that.
             ship->GetFlight();
             loadUnbound(*ace);
         },
         "-/-"},
        {"his flight bound", [&] { resolver->ResolveAll(); }, "Beta/Red"},
        {"a flight's record read, its group not bound yet",
         [&]
         {
             // Saved while Beta still belongs to Red, then taken out of it, so the group can come
             // back only through the record.
             save(*beta);
             beta->ForgetGroup();
             ship->GetGroup();
             loadUnbound(*beta);
             // The pilot joins again after the load, which leaves the ship with a flight whose
             // group is not bound: "Beta/-".
             move(ace, beta);
         },
         "Beta/-"},
        {"its group bound", [&] { resolver->ResolveAll(); }, "Beta/Red"},
        {"the group dies", [&] { red->Kill(); }, "-/-"},
        {"the pilot joins a flight of a live group",
         [&]
         {
             // Red and its flight are gone by now, so the pilot needs a flight in the group that
             // is still alive.
             gamma = blue->GetOrCreateFlight(HashString("Gamma"));
             move(ace, gamma);
         },
         "Gamma/Blue"},
        {"the flight dies", [&] { gamma->Kill(); }, "-/-"},
        {"the ship takes another pilot",
         [&]
         {
             // The two pilots are put in different flights of Blue, so a change of pilot is
             // visible in the flight's name alone.
             move(ace, blue->GetOrCreateFlight(HashString("Delta")));
             // The earlier Gamma was killed in the step before, so the pointer must be fetched
             // again before it is used.
             gamma = blue->GetOrCreateFlight(HashString("Gamma"));
             move(spare, gamma);
             // The ship answers Delta here, and SetPilot must make it answer Gamma.
             ship->GetFlight();
             ship->SetPilot(spare);
         },
         "Gamma/Blue"},
        {"the ship loses its pilot", [&] { ship->SetPilot(nullptr); }, "-/-"},
        {"the ship's record read, its pilot not bound yet",
         [&]
         {
             // The record names Ace while the ship flies with the spare pilot when it is read.
             // Once bound it must show Ace's flight, Delta, and not Gamma.
             ship->SetPilot(ace);
             save(*ship);
             ship->SetPilot(spare);
             ship->GetFlight();
             loadUnbound(*ship);
         },
         "-/-"},
        {"its pilot bound", [&] { resolver->ResolveAll(); }, "Delta/Blue"},
        {"the pilot dies", [&] { ace->Kill(); }, "-/-"},
    };
    for (const Step& step : steps)
    {
        step.change();
        ASSERT_FALSE(HasFatalFailure()) << step.what;
        // Asked before the fresh climb, so that the climb cannot bring the kept answer up to date.
        const std::string kept = KeptSideOf(*ship);
        EXPECT_EQ(kept, FreshSideOf(*ship)) << step.what;
        EXPECT_EQ(kept, step.side) << step.what;
    }
    resolver.reset();
}

// Relations of groups are derived on the first question and then stored, so the order of the
// questions below is part of the test.
TEST_F(SidesDiplomacyTest, AnUnsetGroupRelationComesFromTheTeamsOnceAndStays)
{
    GameTeam* blue = NewTeam("Blue");
    GameTeam* red = NewTeam("Red");
    GameTeam* player = NewTeam("Player");
    blue->GetOrCreateGroup(HashString("b1"));
    blue->GetOrCreateGroup(HashString("b2"));
    red->GetOrCreateGroup(HashString("r1"));
    player->GetOrCreateGroup(HashString("PlayerGroup"));

    // Teams without relations: 0, in the first group's record only.
    EXPECT_EQ(Relation("b1", "r1"), kRelationNeutral);
    // The two characters are the two records, b1's first: "0-" means b1 holds neutral and r1 has
    // no entry.
    EXPECT_EQ(Stored("b1", "r1") + Stored("r1", "b1"), "0-");
    // With the player's group on either side both records hold it.
    EXPECT_EQ(Relation("r1", "PlayerGroup"), kRelationNeutral);
    EXPECT_EQ(Stored("r1", "PlayerGroup") + Stored("PlayerGroup", "r1"), "00");
    EXPECT_EQ(Relation("PlayerGroup", "b2"), kRelationNeutral);
    EXPECT_EQ(Stored("PlayerGroup", "b2") + Stored("b2", "PlayerGroup"), "00");

    // A later war between the teams leaves what was derived; what was not asked yet follows it.
    SetTeams("Blue", "Red", kRelationWar, true);
    // This pair was asked before the war and its stored 0 wins over the teams. The pair b2 and r1
    // was not asked yet, so it takes the war.
    EXPECT_EQ(Relation("b1", "r1"), kRelationNeutral);
    EXPECT_EQ(Relation("b2", "r1"), kRelationWar);
    // A relation is not symmetric: at the same moment b2 is at war with r1 and r1 is neutral
    // towards b2.
    EXPECT_EQ(Relation("r1", "b2"), kRelationNeutral);
    // Two groups of one team are friends, and that is stored.
    EXPECT_EQ(Relation("b1", "b2"), kRelationFriend);
    EXPECT_EQ(Stored("b1", "b2"), "2");
}

TEST_F(SidesDiplomacyTest, ColoursComeFromThePlayersGroupRecordElseThePlayersTeamRecord)
{
    NewTeam("Red")->GetOrCreateGroup(HashString("r1"));
    NewTeam("Grey")->GetOrCreateGroup(HashString("g1"));
    const Color red(1.0f, 0.0f, 0.0f, 1.0f);
    const Color yellow(1.0f, 1.0f, 0.0f, 1.0f);
    const Color green(0.0f, 1.0f, 0.0f, 1.0f);
    // With no relation set at all, a group is shown as neutral, in yellow.
    EXPECT_EQ(m_diplomacy->GetRelationColor(HashString("r1")).ToARGB(), yellow.ToARGB());
    SetTeams("Player", "Red", kRelationWar, false);
    SetTeams("Player", "Grey", kRelationFriend, false);
    EXPECT_EQ(m_diplomacy->GetRelationColor(HashString("r1")).ToARGB(), red.ToARGB());
    EXPECT_EQ(m_diplomacy->GetRelationColor(HashString("g1")).ToARGB(), green.ToARGB());
    // The player's own group is green although no relation was set for it.
    EXPECT_EQ(m_diplomacy->GetRelationColor(HashString("PlayerGroup")).ToARGB(), green.ToARGB());
    // A relation set in the player's group record goes before that of the team: r1 turns from red
    // to yellow while the teams stay at war.
    SetGroupRelation("PlayerGroup", "r1", kRelationNeutral);
    EXPECT_EQ(m_diplomacy->GetRelationColor(HashString("r1")).ToARGB(), yellow.ToARGB());
    // Nothing was derived or stored for the colours.
    EXPECT_EQ(Stored("g1", "PlayerGroup") + Stored("PlayerGroup", "g1"), "--");
}

// A group must be both a friend of the victim and near the reported place to turn against the
// aggressor. The groups are laid out so that each lacks a different one of the two.
TEST_F(SidesDiplomacyTest, AggressionTurnsTheVictimsFriendsNearbyAgainstTheAggressor)
{
    // With a reach of 500, near at 300 is inside and far at 520 is not.
    g_AIParameters->m_distanceToReportAggressiveBehaviour = 500.0f;
    GameTeam* blue = NewTeam("Blue");
    ShipGroup* victim = blue->GetOrCreateGroup(HashString("victim"));
    ShipGroup* near = blue->GetOrCreateGroup(HashString("near"));
    ShipGroup* far = blue->GetOrCreateGroup(HashString("far"));
    // Close enough at 100 away, but no friend of the victim, so it must stay out of it.
    ShipGroup* other = NewTeam("Grey")->GetOrCreateGroup(HashString("other"));
    ShipGroup* aggressor = NewTeam("Red")->GetOrCreateGroup(HashString("aggressor"));
    ShipGroup* player = NewTeam("Player")->GetOrCreateGroup(HashString("PlayerGroup"));
    // The player's group is in another team than the victim, so its friendship has to be set.
    SetGroupRelation("PlayerGroup", "victim", kRelationFriend);
    FlightOf(victim, "V", {Vector3::kZero});
    FlightOf(near, "N", {Vector3(300, 0, 0)});
    FlightOf(far, "F", {Vector3(520, 0, 0)}); // just outside, its size included
    FlightOf(other, "O", {Vector3(100, 0, 0)});
    FlightOf(aggressor, "A", {Vector3(50, 0, 0)});
    m_diplomacy->ReportAggression(Vector3::kZero, HashString("victim"), HashString("aggressor"));
    EXPECT_EQ(Stored("near", "aggressor") + Stored("aggressor", "near"), "1-");
    EXPECT_EQ(Stored("far", "aggressor"), "-");
    EXPECT_EQ(Stored("other", "aggressor"), "-");
    // The report leaves the victim's own relation alone; the handling of a shot sets that one, as
    // a later test shows.
    EXPECT_EQ(Stored("victim", "aggressor") + Stored("aggressor", "victim"), "--");

    // With the player's group as the friend, both ways.
    FlightOf(player, "P", {Vector3(0, 200, 0)});
    // The report is made again because the player's group had no flight near the place the first
    // time.
    m_diplomacy->ReportAggression(Vector3::kZero, HashString("victim"), HashString("aggressor"));
    EXPECT_EQ(Stored("PlayerGroup", "aggressor") + Stored("aggressor", "PlayerGroup"), "11");
}

TEST_F(SidesDiplomacyTest, KeepEnemiesLeavesOnlyShipsAtWarWithTheGroup)
{
    ShipGroup* ours = NewTeam("Blue")->GetOrCreateGroup(HashString("ours"));
    ShipFlight* war =
        FlightOf(NewTeam("Red")->GetOrCreateGroup(HashString("hostile")), "W", {Vector3::kZero});
    ShipFlight* calm =
        FlightOf(NewTeam("Grey")->GetOrCreateGroup(HashString("calm")), "C", {Vector3(50, 0, 0)});
    FlightOf(ours, "Own", {Vector3(100, 0, 0)});
    SetGroupRelation("ours", "hostile", kRelationWar);
    BaseCarcass* asteroid = Make(Vector3(0, 300, 0));
    IndexedList<BaseCarcass> list;
    // The casts give the braced list one element type, which the loop needs to deduce it.
    for (BaseCarcass* carcass : {static_cast<BaseCarcass*>(war->GetLeaderShip()),
                                 static_cast<BaseCarcass*>(calm->GetLeaderShip()), asteroid})
        list.Append(carcass);
    // Without a group to judge by, the filter returns 0 and must leave the list as it was.
    EXPECT_EQ(m_diplomacy->KeepEnemies(list, HashString()), 0);
    EXPECT_EQ(list.GetCount(), 3);
    // The neutral ship goes, and so does the asteroid, which belongs to no group.
    EXPECT_EQ(m_diplomacy->KeepEnemies(list, HashString("ours")), 1);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetItem(0), war->GetLeaderShip());

    // A ship's hostile ships: those of the flights its group sees, kept by the same filter.
    ShipCarcass* own = ours->FindFlight(HashString("Own"))->GetLeaderShip();
    IndexedList<BaseCarcass> hostile;
    // A radius of 0 means no limit: the hostile ship is 100 away and still found.
    EXPECT_EQ(own->CollectHostileShipsInRadius(hostile, 0.0f), 1);
    ASSERT_EQ(hostile.GetCount(), 1);
    EXPECT_EQ(hostile.GetItem(0), war->GetLeaderShip());
    // The result is 1 although the list ends up empty, so it is no count of ships. The ship left
    // in the list by the first call is gone as well.
    EXPECT_EQ(own->CollectHostileShipsInRadius(hostile, 20.0f), 1);
    EXPECT_EQ(hostile.GetCount(), 0);
    // The ship is 50 away: within a radius of 0, which again sets no limit, and outside one of 20.
    EXPECT_TRUE(own->IsGroupMemberInRange(calm->GetLeaderShip(), 0.0f));
    EXPECT_FALSE(own->IsGroupMemberInRange(calm->GetLeaderShip(), 20.0f));
    IndexedList<BaseCarcass> none;
    // A ship without a group has no visible list to draw on and gets 0.
    EXPECT_EQ(Ship("loner")->CollectHostileShipsInRadius(none, 0.0f), 0);
}

// One shot command sets off the whole chain: the victim's group goes to war, its friends in reach
// follow, and the listeners on both flights hear of a change.
TEST_F(SidesDiplomacyTest, AShotShipsGroupGoesToWarWithTheShootersAndItsFriendsNearbyFollow)
{
    g_AIParameters->m_distanceToReportAggressiveBehaviour = 500.0f;
    GameTeam* blue = NewTeam("Blue");
    ShipFlight* victims = FlightOf(blue->GetOrCreateGroup(HashString("victims")), "V", {Vector3::kZero});
    ShipFlight* escort = FlightOf(blue->GetOrCreateGroup(HashString("escort")), "E", {Vector3(300, 0, 0)});
    ShipFlight* raiders =
        FlightOf(NewTeam("Red")->GetOrCreateGroup(HashString("raiders")), "R", {Vector3(100, 0, 0)});
    RecordingListener victimListener;
    RecordingListener raiderListener;
    victimListener.AttachToForce(victims);
    raiderListener.AttachToForce(raiders);
    ShipCarcass* victim = victims->GetLeaderShip();
    ShipCarcass* raider = raiders->GetLeaderShip();
    // Checked before the shot, so the war found afterwards can come only from the command.
    EXPECT_FALSE(victim->GetPilot()->GetAI()->IsEnemy(raider));

    // The command names the shooter by its pilot's id, from which the receiving side has to find
    // the group.
    CommandIShootYou shot(raider->GetPilotUniqID());
    victim->OnCommand(&shot);
    EXPECT_EQ(Stored("victims", "raiders") + Stored("raiders", "victims"), "1-");
    EXPECT_EQ(Stored("escort", "raiders"), "1");
    EXPECT_TRUE(victim->GetPilot()->GetAI()->IsEnemy(raider));
    EXPECT_TRUE(escort->GetLeaderShip()->GetPilot()->GetAI()->IsEnemy(raider));
    // The war is held on the victim's side alone, so the raider's pilot does not yet see an enemy.
    EXPECT_FALSE(raider->GetPilot()->GetAI()->IsEnemy(victim));
    EXPECT_FALSE(victim->GetPilot()->GetAI()->IsEnemy(escort->GetLeaderShip()));
    // Both groups tell their flights their relation to the player's group.
    for (RecordingListener* listener : {&victimListener, &raiderListener})
    {
        // An assertion, because back() on an empty vector is undefined.
        ASSERT_FALSE(listener->messages.empty());
        EXPECT_EQ(listener->messages.back().kind, ForceMessage::MSG_RELATION_CHANGED);
    }
}

TEST_F(SidesDiplomacyTest, PlayerShipsAreThoseOfTheGroupsOfThePlayersTeam)
{
    GameTeam* player = NewTeam("Player");
    // The group is not called PlayerGroup, which shows that belonging to the player's team is what
    // counts.
    ShipFlight* mine = FlightOf(player->GetOrCreateGroup(HashString("Escort")), "Mine", {Vector3::kZero});
    ShipFlight* theirs =
        FlightOf(NewTeam("Red")->GetOrCreateGroup(HashString("r1")), "R", {Vector3(50, 0, 0)});
    EXPECT_TRUE(DiplomacyManager::IsPlayerShip(mine->GetLeaderShip()));
    EXPECT_FALSE(DiplomacyManager::IsPlayerShip(theirs->GetLeaderShip()));
    EXPECT_FALSE(DiplomacyManager::IsPlayerShip(Ship("loner")));
    EXPECT_FALSE(DiplomacyManager::IsPlayerShip(nullptr));
}
} // namespace
