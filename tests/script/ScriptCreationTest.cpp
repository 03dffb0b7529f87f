// The functions that make a mission's objects, place them and set the relations
// between sides, on the demo databases: what each call answers and logs, the
// free-place search of new hulls, the relations both ways and the split of the
// player's flights.
#include "ScriptWorldFixture.h"

#include "effects/DustFX.h"
#include "engine/Layer.h"
#include "engine/LayerId.h"
#include "forces/DiplomacyManager.h"
#include "forces/ForcesTestSupport.h"
#include "forces/GamePlayer.h"
#include "forces/ShipFlight.h"
#include "forces/ShipGroup.h"
#include "pilots/GamePilot.h"
#include "ships/HullFixture.h"
#include "ships/hulls/ShipCarcass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <string>

namespace
{
// The radius of the test's wall, far more than 512 sizes of a demo asteroid.
constexpr float kWallRadius = 40000.0f;

// Works on a world loaded from the demo databases, to which it adds one huge hull for the test
// without free room. The helpers read the C++ side directly, so that what a script call stored is
// checked apart from what script functions answer.
class ScriptCreationTest : public ScriptWorldFixture
{
protected:
    // A hull "test_wall": one ball of the wall's radius.
    void PrepareData() override
    {
        const std::vector<uint8_t> mesh = ImdWriter::Write(BallMesh(kWallRadius));
        // Binary mode keeps the mesh bytes unchanged. The stream is a temporary and closes at the
        // end of the statement, so the file is complete before the record naming it is written.
        std::ofstream(m_folder.Path() / "DATA" / "OBJECT" / "test_wall.imd", std::ios::binary)
            .write(reinterpret_cast<const char*>(mesh.data()), static_cast<std::streamsize>(mesh.size()));
        const std::string path = "DATA/GAME/carcasses.xml";
        // The demo asteroid's record under the wall's names.
        std::string xml = m_folder.ReadFile(path);
        const size_t begin = xml.find("<SpaceCarcass name=\"asteroid_a\">");
        const std::string close = "</SpaceCarcass>";
        // Copies the record from its opening tag through its closing tag; the length of the
        // closing tag is added because find gives the position where that tag begins.
        std::string wall = xml.substr(begin, xml.find(close, begin) + close.size() - begin);
        // Two places are renamed: the hull's own name and its mesh, which then points at
        // test_wall.imd. The 10 is the length of "asteroid_a", so name="asteroid_a" becomes
        // name="test_wall". Other fields stay as in the asteroid.
        for (const char* field : {"name=\"asteroid_a\"", "<mesh_name>asteroid_a<"})
        {
            const std::string text(field);
            wall.replace(wall.find(text), text.size(), std::string(field).replace(text.find("asteroid_a"), 10, "test_wall"));
        }
        // Goes in before the last closing tag, so the new record is still a child of the root
        // element.
        xml.insert(xml.rfind("</Carcasses>"), wall + "\n");
        m_folder.WriteFile(path, xml);
    }
    void TearDown() override
    {
        // A test that stops at a failed assertion may leave values on the stack; they are dropped
        // while the Lua state still exists.
        lua_settop(L(), 0);
        ScriptWorldFixture::TearDown();
    }

    // The hull of the handle the expression gives, kept for the tear-down.
    BaseCarcass* Hull(const std::string& expression)
    {
        // Gives null when the handle leads to nothing or to an object that is no hull. Just real
        // hulls are kept in m_hulls.
        auto* hull = dynamic_cast<BaseCarcass*>(ObjectOf(expression, kScriptClassCarcass));
        if (hull != nullptr)
            m_hulls.push_back(hull);
        return hull;
    }
    // The live hulls of the database name.
    static int LiveHulls(const char* name)
    {
        // Dead hulls can still hang in the layer until they are deleted, so they are left out: a
        // hull that was made and killed again does not raise the count.
        int count = 0;
        const Layer* layer = Root::GetLayerManager()->GetLayer(LAYER_GAMECARCAS);
        for (const LayerLink* link = layer->GetFirstLink(); link != nullptr; link = link->next)
            if (const auto* hull = dynamic_cast<const BaseCarcass*>(link->item);
                hull != nullptr && !hull->IsDead() && hull->GetName() == name)
                ++count;
        return count;
    }
    static DiplomacyManager& Diplomacy() { return *Root::GetDiplomacyManager(); }
    static int32_t GroupRelation(const char* a, const char* b)
    {
        // Reads the stored record and gives -1 where there is none or it has no entry for b.
        // GetGroupRelation can answer without an entry, as it does for 'x' and 'x', so it could
        // not show that a relation was stored one way.
        const RelationRecord* record = Diplomacy().FindGroupRecord(HashString(a));
        return record != nullptr && record->Has(HashString(b)) ? record->Get(HashString(b)) : -1;
    }
    static int32_t TeamRelation(const char* a, const char* b)
    {
        // The same reading for teams, which have their own records apart from those of the groups.
        const RelationRecord* record = Diplomacy().FindTeamRecord(HashString(a));
        return record != nullptr && record->Has(HashString(b)) ? record->Get(HashString(b)) : -1;
    }
};

TEST_F(ScriptCreationTest, EachFunctionAnswersAndLogsAsItsTableSays)
{
    constexpr const char* kNoPilot = "(ERROR) [ScriptSystem] Warning! No such pilot in CreatePilot() function\n";
    constexpr const char* kNotPilot = "[ScriptSystem] Error! First arg in AddPilotToPlayer() isn't a 'pilot' class\n";
    // The rows share one world and run in order: GetGroupRelation answers the relation set in the
    // row before it, and the checks after the table use the team Raiders made here. For a call
    // without arguments "none" means that the function itself came back, as with
    // GetPlayerMotherShip.
    const CallCase cases[] = {
        {"CreatePilot, 'raider_ace'", "", "value"},
        {"CreatePilot, 'nobody'", kNoPilot, "none"},
        {"CreatePilot", kNoPilot, "none"},
        {"AssignPilotToShip, 1, 2", "", "none"},
        {"SetPlayerMotherShip, 1", "", "none"},
        {"CreateTeam, 'Raiders'", "", "value"},
        {"CreateTeam", "", "value"},
        {"CreateCarcass, 'no_hull'", "(ERROR) ScriptDispatcherServices::CreateCarcass('no_hull') - carcass not created!\n",
         "none"},
        {"PlaceModule, 'no_module'", "(ERROR) ScriptDispatcherServices::PlaceModule: module not created - 'no_module'\n",
         "none"},
        {"PlaceModule, 'radar_std', Vector3(0, 0, 3000), Vector3(0, 0, 0)",
         "(WARN) InitCarcass(NullCarcass): MeshName not set! Used 'empty_mesh'\n", "none"},
        {"AddPilotToPlayer, 'Hero'", kNotPilot, "none"},
        {"AddPilotToPlayer, {id = 1}", kNotPilot, "none"},
        {"AddPilotToPlayer", kNotPilot, "none"},
        {"GetPlayerMotherShip", "", "none"},
        {"PlacePlayerShipsToHangar", "", "none"},
        {"SetInitTeamRelation, 'A', 'B', 1", "", "none"},
        {"SetGroupRelation, 'A', 'B', 1", "", "none"},
        {"GetGroupRelation, 'A', 'B'", "", "value"},
        // A level started from the campaign keeps the player's team of the campaign.
        {"CreatePlayerTeam", "", "none"},
        {"CreatePlayerTeam, Vector3(0, 0, 0), Vector3(0, 0, 0), 3", "", "none"},
    };
    ExpectCalls(cases);

    // The handles carry their classes and find their objects.
    auto* pilot = dynamic_cast<GamePilot*>(ObjectOf("CreatePilot('sentry_pilot')", kScriptClassPilot));
    ASSERT_NE(pilot, nullptr);
    EXPECT_STREQ(pilot->GetName().GetString().c_str(), "sentry_pilot");
    const GameTeam* raiders = Root::GetTeamManager()->FindTeam(HashString("Raiders"));
    // A second CreateTeam with a known name must give the very team the table made, hence the
    // comparison of pointers.
    EXPECT_EQ(ObjectOf("CreateTeam('Raiders')", kScriptClassTeam), raiders);
    const GameObject* unnamed = ObjectOf("CreateTeam('')", kScriptClassTeam);
    ASSERT_NE(unnamed, nullptr);
    // rfind with position 0 looks at the start alone, so this asks whether the made-up name begins
    // with "Team".
    EXPECT_EQ(std::string(unnamed->GetName().GetString().c_str()).rfind("Team", 0), 0U);
    EXPECT_EQ(Run("return GetGroupRelation('A', 'B')"), "1");
}

TEST_F(ScriptCreationTest, ACloudIsLoadedByNameAndPlacedFacingItsDirection)
{
    constexpr const char* kNotCreated = "(ERROR) ScriptServiceDispatcher:LoadDust: Cloud not created!";
    const CallCase failures[] = {
        {"LoadCloud", kNotCreated, "none"},
        {"LoadCloud, 'no_cloud', Vector3(1, 2, 3)", kNotCreated, "none"},
        {"LoadCloud, '../nebula_a'", kNotCreated, "none"},
    };
    ExpectCalls(failures);
    // A refused load must not leave a half-made cloud in the list; the count of two below also
    // relies on starting from none.
    EXPECT_EQ(DustFX::GetDustClouds().GetCount(), 0);

    ExpectCall({"LoadCloud, 'nebula_a'", "", "none"});
    ExpectCall({"LoadCloud, 'nebula_a', Vector3(500, 0, 0), Vector3(1, 0, 0)", "", "none"});
    const IndexedList<DustFX>& clouds = DustFX::GetDustClouds();
    // Fatal, because the loop reads the items 0 and 1. They are expected in the order of the two
    // calls above.
    ASSERT_EQ(clouds.GetCount(), 2);
    // Where each stands and where its forward axis points.
    const struct
    {
        Vector3 position;
        // The first call gives neither place nor direction and must end at the origin facing +Z;
        // the second asks for x = 500 and the direction +X.
        Vector3 forward;
    } expected[] = {{Vector3(), Vector3(0.0f, 0.0f, 1.0f)}, {Vector3(500.0f, 0.0f, 0.0f), Vector3(1.0f, 0.0f, 0.0f)}};
    for (int32_t i = 0; i < 2; ++i)
    {
        const DustFX& cloud = *clouds.GetItem(i);
        // Turning the local forward axis +Z by the cloud's world rotation gives the direction it
        // faces.
        Vector3 forward(0.0f, 0.0f, 1.0f);
        cloud.GetWorldRotation().Rotate(forward);
        for (const auto& [got, want] : {std::pair{cloud.GetWorldPosition(), expected[i].position},
                                        std::pair{forward, expected[i].forward}})
        {
            EXPECT_NEAR(got.x, want.x, 1e-4f) << i;
            EXPECT_NEAR(got.y, want.y, 1e-4f) << i;
            EXPECT_NEAR(got.z, want.z, 1e-4f) << i;
        }
    }
}

TEST_F(ScriptCreationTest, PilotsJoinThePlayerOnce)
{
    MarkLog();
    Run("wing = CreatePilot('Wing1')");
    ExpectLogged("");
    auto* wing = dynamic_cast<GamePilot*>(ObjectOf("wing", kScriptClassPilot));
    ASSERT_NE(wing, nullptr);
    // The same call succeeds silently once and is refused with a warning the second time. In the
    // third row the argument is a proper handle, but of the team class, so the tag check stops it.
    const CallCase cases[] = {
        {"AddPilotToPlayer, wing", "", "none"},
        {"AddPilotToPlayer, wing", "(WARN) ScriptDispatcherServices::AddPilotToPlayer - pilot not added!\n", "none"},
        {"AddPilotToPlayer, CreateTeam('Raiders')", "isn't a 'pilot' class", "none"},
    };
    ExpectCalls(cases);
    ASSERT_NE(wing->GetFlight(), nullptr);
    EXPECT_EQ(wing->GetFlight()->GetGroup(), Root::GetTeamManager()->GetGamePlayer()->GetFirstGroup());
    // The dead pilot's handle keeps its class tag, so the call gets past the tag check and ends
    // with the other message, that the pilot was not added.
    wing->Kill();
    ExpectCall({"AddPilotToPlayer, wing", "pilot not added!", "none"});
}

TEST_F(ScriptCreationTest, ANewHullTakesTheFirstFreePlaceAlongItsForwardAxis)
{
    // A free place: the hull stands there, facing +Z, in play.
    BaseCarcass* first = Hull("CreateCarcass('asteroid_a', Vector3(0, 0, 1000))");
    ASSERT_NE(first, nullptr);
    ExpectNearVector(first->GetPosition(), Vector3(0.0f, 0.0f, 1000.0f));
    ExpectNearVector(first->GetOrientation().GetAxisZ(), Vector3::kAxisZ);
    EXPECT_TRUE(first->IsActive());
    EXPECT_TRUE(first->IsShown());

    const float size = first->GetSize();
    // The steps below are counted by dividing through this size.
    ASSERT_GT(size, 1.0f);
    struct Case
    {
        const char* call;
        Vector3 axis;
    };
    // Each hull stays in the world, so the asked place is taken from the first row on and the
    // second row finds one more hull in its way. The direction (0, 0, 5) has length 5, but must
    // not stretch the steps: they are measured in sizes of the hull.
    const Case cases[] = {
        {"CreateCarcass('asteroid_a', Vector3(0, 0, 1000), Vector3(0, 0, 5))", Vector3::kAxisZ},
        {"CreateCarcass('asteroid_a', Vector3(0, 0, 1000), Vector3(0, 0, 5))", Vector3::kAxisZ},
        // A zero direction faces +X.
        {"CreateCarcass('asteroid_a', Vector3(0, 0, 1000), Vector3(0, 0, 0))", Vector3::kAxisX},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        MarkLog();
        BaseCarcass* hull = Hull(c.call);
        ASSERT_NE(hull, nullptr);
        ExpectLogged("");
        ExpectNearVector(hull->GetOrientation().GetAxisZ(), c.axis);
        // Whole sizes from the place asked for, along the hull's forward axis, at a free place.
        const Vector3 offset = hull->GetPosition() - Vector3(0.0f, 0.0f, 1000.0f);
        // A hull two sizes away gives 2. The result must be close to a whole number and at least
        // 1, since step 0 is the occupied place itself.
        const float steps = offset.Length() / size;
        EXPECT_GE(steps, 0.999f);
        EXPECT_NEAR(steps, std::round(steps), 1e-3f);
        // Equal just when the offset has no sideways part and points forward, not backward, along
        // the axis.
        ExpectNearVector(offset, c.axis * offset.Length());
        EXPECT_TRUE(Root::GetCollisionManager()->IsPlaceFree(*hull, hull->GetPosition()));
    }
}

TEST_F(ScriptCreationTest, AHullWithNoRoomWithin512SizesIsGone)
{
    // The wall fills z from -90000 to -10000. The probe at z = 60000 is well outside it; it
    // supplies the size of the asteroid and shows that the hull can be created where there is
    // room.
    ASSERT_NE(Hull("CreateCarcass('test_wall', Vector3(0, 0, -50000))"), nullptr);
    BaseCarcass* probe = Hull("CreateCarcass('asteroid_a', Vector3(0, 0, 60000))");
    ASSERT_NE(probe, nullptr);
    // Makes sure the test's numbers hold: even 513 steps from near the wall's centre end inside
    // the wall with a size to spare, so the search cannot come out on the far side.
    ASSERT_LT(513.0f * probe->GetSize(), kWallRadius - probe->GetSize());
    const int before = LiveHulls("asteroid_a");

    MarkLog();
    // Here the answer is nil and not "none", the result of an unknown hull name. The whole log is
    // compared, which also fixes the two decimals of the position.
    EXPECT_EQ(Run("return Outcome(CreateCarcass, 'asteroid_a', Vector3(1.5, -2.25, -50000), Vector3(0, 0, 1))"),
              "nil");
    EXPECT_EQ(NewLog(), "(ERROR) ScriptDispatcherServices::CreateCarcass(name='asteroid_a' pos=(1.50, -2.25, "
                        "-50000.00)) - место занято, невозможно разместить корабль!!!\n");
    EXPECT_EQ(LiveHulls("asteroid_a"), before);
}

TEST_F(ScriptCreationTest, RelationsAreStoredByNameAndBothWaysWithThePlayer)
{
    GameTeam* raiders = Root::GetTeamManager()->GetOrCreateTeam("Raiders");
    ShipGroup* raiderGroup = raiders->GetOrCreateGroup(HashString("RaiderGroup"));
    GameTeam* gone = Root::GetTeamManager()->GetOrCreateTeam("Gone");
    ShipGroup* goneGroup = gone->GetOrCreateGroup(HashString("GoneGroup"));
    // The handles take their ids while the objects live. After the Kill the tags are still right
    // but the lookup fails, so goneTeam and goneGroup reach the "not found" messages rather than
    // those for a wrong class.
    SetHandle("raiders", kScriptClassTeam, *raiders);
    SetHandle("raiderGroup", kScriptClassGroup, *raiderGroup);
    SetHandle("goneTeam", kScriptClassTeam, *gone);
    SetHandle("goneGroup", kScriptClassGroup, *goneGroup);
    gone->Kill();

    const std::string set = "[ScriptSystem] SetInitTeamRelation() - ";
    const std::string get = "[ScriptSystem] GetGroupRelation() - ";
    const std::string first = "первый аргумент - ";
    const std::string second = "второй аргумент - ";
    const std::string notTeam = "это не строка и не класс GameTeam!\n";
    const std::string noTeam = "класс GameTeam не найден в игре!\n";
    const std::string notGroup = "это не строка и не класс ShipGroup!\n";
    const std::string noGroup = "класс ShipGroup не найден в игре!\n";
    // Owns its strings, because the expected logs are put together at run time and CallCase holds
    // bare pointers. The rows outlive each ExpectCall that borrows from them.
    struct Row
    {
        std::string call;
        std::string log;
        const char* outcome;
    };
    // The refused rows pass 0, a value that none of the checks below expects, so one that got
    // stored over a valid relation would be noticed.
    const Row rows[] = {
        {"SetInitTeamRelation, PLAYER_TEAM, raiders, RELATION_WAR", "", "none"},
        {"SetInitTeamRelation, 'Raiders', 'Traders', 2.7", "", "none"},
        {"SetInitTeamRelation, {}, 'Traders', 0", "(ERROR) " + set + first + notTeam, "none"},
        {"SetInitTeamRelation, raiderGroup, 'Traders', 0", "(ERROR) " + set + first + notTeam, "none"},
        {"SetInitTeamRelation, goneTeam, 'Traders', 0", "(ERROR) " + set + first + noTeam, "none"},
        {"SetInitTeamRelation, 'Raiders', nil, 0", "(ERROR) " + set + second + notTeam, "none"},
        {"SetInitTeamRelation, 'Raiders', goneTeam, 0", "(ERROR) " + set + second + noTeam, "none"},
        // Two names that are no groups at all.
        {"SetGroupRelation, 'GhostA', 'GhostB', RELATION_WAR", "", "none"},
        {"SetGroupRelation, raiderGroup, PLAYER_GROUP, RELATION_WAR", "", "none"},
        {"SetGroupRelation, raiders, 'GhostB', 0", "(ERROR) " + set + first + notGroup, "none"},
        {"SetGroupRelation, goneGroup, 'GhostB', 0", "(ERROR) " + set + first + noGroup, "none"},
        {"SetGroupRelation, 'GhostA', {id = 0}, 0", "(ERROR) " + set + second + notGroup, "none"},
        {"SetGroupRelation, 'GhostA', goneGroup, 0", "(ERROR) " + set + second + noGroup, "none"},
        {"GetGroupRelation, {}, 'GhostB'", "(ERROR) " + get + first + notGroup, "none"},
        {"GetGroupRelation, goneGroup, 'GhostB'", "(ERROR) " + get + first + noGroup, "none"},
        {"GetGroupRelation, 'GhostA', raiders", "(ERROR) " + get + second + notGroup, "none"},
        {"GetGroupRelation, 'GhostA', goneGroup", "(ERROR) " + get + second + noGroup, "none"},
    };
    for (const Row& row : rows)
        ExpectCall({row.call.c_str(), row.log.c_str(), row.outcome});

    // With the player on one side the relation is stored both ways, whichever side came first in
    // the call. Between others it is stored one way, so the reverse gives -1. The 2.7 of the table
    // has become 2.
    EXPECT_EQ(TeamRelation("Player", "Raiders"), 1);
    EXPECT_EQ(TeamRelation("Raiders", "Player"), 1);
    EXPECT_EQ(TeamRelation("Raiders", "Traders"), 2);
    EXPECT_EQ(TeamRelation("Traders", "Raiders"), -1);
    EXPECT_EQ(GroupRelation("GhostA", "GhostB"), 1);
    EXPECT_EQ(GroupRelation("GhostB", "GhostA"), -1);
    EXPECT_EQ(GroupRelation("RaiderGroup", "PlayerGroup"), 1);
    EXPECT_EQ(GroupRelation("PlayerGroup", "RaiderGroup"), 1);

    struct Relation
    {
        const char* call;
        const char* value;
    };
    // A group is a friend to itself with nothing stored: 'x' was not set anywhere and still gives
    // 2. The third row reads the reverse of the relation that was set from raiderGroup.
    const Relation relations[] = {
        {"GetGroupRelation('x', 'x')", "2"},
        {"GetGroupRelation(raiderGroup, raiderGroup)", "2"},
        {"GetGroupRelation(PLAYER_GROUP, raiderGroup)", "1"},
        {"GetGroupRelation('GhostA', 'GhostB')", "1"},
    };
    for (const Relation& relation : relations)
        EXPECT_EQ(Run(std::string("return ") + relation.call), relation.value) << relation.call;
}

TEST_F(ScriptCreationTest, ThePlayersTeamEndsWithOneShipInEachFlight)
{
    GamePlayer* player = Root::GetTeamManager()->GetGamePlayer();
    ShipGroup* group = player->GetGroup();
    ASSERT_NE(group, nullptr);
    std::vector<ShipCarcass*> ships;
    const struct
    {
        const char* flight;
        const char* ship;
        const char* pilot;
        float x;
    } members[] = {
        {"Alpha", "fighter_std", "Hero", 0.0f},
        {"Alpha", "fighter_std", "Wing1", 200.0f},
        {"Bravo", "corvette_std", "Wing2", 400.0f},
    };
    for (const auto& member : members)
    {
        auto* ship = dynamic_cast<ShipCarcass*>(Root::GetModuleManager()->CreateCarcassFromDesc(member.ship));
        ASSERT_NE(ship, nullptr);
        m_hulls.push_back(ship);
        ship->SetPosition(Vector3(member.x, 0.0f, 0.0f), true);
        ship->SetPilot(Root::GetPilotManager()->CreatePilot(member.pilot));
        // Both ships of Alpha land in one flight, since the second call finds the flight the first
        // one made.
        group->GetOrCreateFlight(HashString(member.flight))->AddShip(ship);
        ships.push_back(ship);
    }
    // A pilot of the team without a ship has a flight with no ship to move.
    GamePilot* shipless = Root::GetPilotManager()->CreatePilot("raider_wing");
    ASSERT_EQ(player->AddPilot(shipless), 1);
    // Without two ships sharing a flight at the start, the split checked below would prove
    // nothing.
    ASSERT_EQ(ships[0]->GetPilot()->GetFlight(), ships[1]->GetPilot()->GetFlight());

    ExpectCall({"CreatePlayerTeam, Vector3(0, 0, 0), Vector3(0, 0, 1)", "", "none"});
    std::set<ShipFlight*> flights;
    for (ShipCarcass* ship : ships)
    {
        ShipFlight* flight = ship->GetPilot()->GetFlight();
        ASSERT_NE(flight, nullptr);
        EXPECT_EQ(flight->GetShipCount(), 1);
        EXPECT_EQ(flight->GetGroup(), group);
        flights.insert(flight);
    }
    // The set drops duplicates, so three entries for three ships mean that no two of them share a
    // flight.
    EXPECT_EQ(flights.size(), ships.size());
    // The pilot without a ship keeps a flight of his own kind, empty of ships: the call must
    // neither fail on it nor give it one.
    ASSERT_NE(shipless->GetFlight(), nullptr);
    EXPECT_EQ(shipless->GetFlight()->GetShipCount(), 0);
}
} // namespace
