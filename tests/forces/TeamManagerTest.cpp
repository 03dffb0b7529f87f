// The root's team manager: finding and naming teams, the player's team at each level, its cache,
// clearing and forgetting the teams, the console dump, placing the player in a stand-alone level,
// and its record with bad input.
#include "PlayerFixture.h"
#include "core/Console.h"
#include "core/MemoryStream.h"
#include "forces/GameTeam.h"
#include "game/Game.h"
#include "game/ObjectLinkResolver.h"
#include "tests/core/ConsoleRecorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using TeamManagerTest = PlayerFixture;
using Bytes = std::vector<uint8_t>;

// The manager's record as plain bytes, so that tests can compare it whole with the words they
// expect.
Bytes ManagerRecord(TeamManager& teams)
{
    MemoryStream stream(0);
    EXPECT_TRUE(teams.Save(stream));
    Bytes bytes(static_cast<size_t>(stream.Size()));
    // An empty vector may have no storage to point at, so nothing is read into it. The read starts
    // at the first byte written, with no seek between.
    if (!bytes.empty())
        stream.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
    return bytes;
}

// Load's result is passed on unchecked, since some callers expect it to fail.
bool LoadManager(TeamManager& teams, const Bytes& bytes)
{
    MemoryStream stream(0);
    if (!bytes.empty())
        stream.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
    return teams.Load(stream);
}

Bytes ManagerWords(std::initializer_list<uint32_t> words)
{
    Bytes bytes;
    // The lowest byte goes first: the word 2 becomes 2, 0, 0, 0.
    for (const uint32_t word : words)
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(word >> (8 * i)));
    return bytes;
}

int CountNamed(const TeamManager& teams, const char* name)
{
    int count = 0;
    for (auto it = teams.TeamsBegin(); it != teams.TeamsEnd(); ++it)
    {
        const GameObject* team = (*it)->Get();
        // Holders whose team is gone give null and are not counted. Counting them all reveals
        // duplicates, which a search for the first match would hide.
        count += team != nullptr && team->GetName() == HashString(name) ? 1 : 0;
    }
    return count;
}

TEST_F(TeamManagerTest, TeamsAreFoundByNameAndIdAndAnEmptyNameTakesTheFirstFreeNumber)
{
    GameTeam* first = m_teams->GetOrCreateTeam("Team1");
    GameTeam* third = m_teams->GetOrCreateTeam("Team3");
    // Team1 and Team3 are taken, so the first free number is 2.
    GameTeam* made = m_teams->GetOrCreateTeam("");
    EXPECT_STREQ(made->GetName().GetString().c_str(), "Team2");
    EXPECT_NE(made->GetUniqID(), UniqID());
    EXPECT_EQ(m_teams->GetOrCreateTeam("Team3"), third) << "an existing name makes nothing";
    // The three teams made here and the player's team, which was there before the test began.
    EXPECT_EQ(m_teams->GetTeamCount(), 4);

    EXPECT_EQ(m_teams->FindTeam(HashString("Team1")), first);
    EXPECT_EQ(m_teams->FindTeam(HashString("Team9")), nullptr);
    EXPECT_EQ(m_teams->FindTeam(HashString()), nullptr);
    EXPECT_EQ(m_teams->FindTeamByUID(third->GetUniqID()), third);
    EXPECT_EQ(m_teams->FindTeamByUID(UniqID()), nullptr);
    first->Kill();
    EXPECT_EQ(m_teams->FindTeam(HashString("Team1")), nullptr) << "a dead team is no team";
}

TEST_F(TeamManagerTest, ThePlayersTeamIsMadeOnceWithItsGroup)
{
    // The player's team exists already, so nothing is made and the result is 0; 1 means that a
    // team was made.
    EXPECT_EQ(m_teams->InitPlayerTeam(), 0);
    EXPECT_EQ(CountNamed(*m_teams, "Player"), 1);
    EXPECT_EQ(m_teams->GetGamePlayer(), m_player);
    EXPECT_STREQ(m_player->GetName().GetString().c_str(), "Player");
    EXPECT_EQ(m_player->GetGroupCount(), 1);
    EXPECT_EQ(m_player->GetDifficulty(), -1);
    EXPECT_EQ(m_player->GetTextHistory().GetLimit(), -1);

    // Killed, the player is gone from the cache; the next level makes a new one with a new id.
    const UniqID old = m_player->GetUniqID();
    m_player->Kill();
    EXPECT_EQ(m_teams->GetGamePlayer(), nullptr);
    EXPECT_EQ(m_teams->InitPlayerTeam(), 1);
    GamePlayer* next = m_teams->GetGamePlayer();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next->GetUniqID(), old);
}

TEST_F(TeamManagerTest, ATeamNamedPlayerThatIsNoPlayerIsRefused)
{
    // The player's team has to go first, or the name would lead to the real player.
    m_teams->ClearAllTeams();
    GameTeam* impostor = m_teams->GetOrCreateTeam("Player");
    // The log is counted from this mark on, so earlier entries do not disturb the count.
    const size_t mark = MarkLog();
    EXPECT_EQ(m_teams->GetGamePlayer(), nullptr);
    EXPECT_EQ(CountLogged(mark, "Team with name 'Player' is not GamePlayer class!!!\n"), 1);
    EXPECT_EQ(m_teams->InitPlayerTeam(), 0) << "a team of that name exists";
    impostor->Kill();
    // A new mark leaves out the error logged above for the impostor.
    const size_t quiet = MarkLog();
    EXPECT_EQ(m_teams->GetGamePlayer(), nullptr);
    EXPECT_EQ(CountLogged(quiet, "(ERROR)"), 0) << "no team of that name: no log entry";
}

// Both calls leave the manager empty. The difference is in the teams: clearing kills them with all
// they hold, while a reset just lets go of them.
TEST_F(TeamManagerTest, ClearingKillsEveryTeamWithItsGroupsAndFlightsAndResetKillsNothing)
{
    ShipFlight* flight = FlightOf(*m_group, "Alpha", {Ship("ace")});
    GameTeam* other = m_teams->GetOrCreateTeam("Enemy");
    m_teams->ClearAllTeams();
    EXPECT_TRUE(m_player->IsDead());
    EXPECT_TRUE(m_group->IsDead());
    EXPECT_TRUE(flight->IsDead());
    EXPECT_TRUE(other->IsDead());
    EXPECT_EQ(m_teams->GetTeamCount(), 0);
    EXPECT_EQ(m_teams->GetGamePlayer(), nullptr);

    ASSERT_EQ(m_teams->InitPlayerTeam(), 1);
    GamePlayer* player = m_teams->GetGamePlayer();
    m_teams->Reset();
    EXPECT_FALSE(player->IsDead());
    EXPECT_EQ(m_teams->GetTeamCount(), 0);
    EXPECT_EQ(m_teams->GetGamePlayer(), nullptr);
    // The manager no longer knows this player after the reset, so the test ends it itself.
    player->Kill();
}

TEST_F(TeamManagerTest, TheDumpCommandListsEveryTeamUntilShutdown)
{
    // The pilot has no ship, so finding his name shows that the dump goes down to the members of a
    // flight and does not rely on ships.
    FlightOf(*m_group, "Alpha", {})->AddMember(ShiplessPilot("walker"));
    ConsoleRecorder recorder;
    Console& console = *Root::GetConsole();
    console.SetWindow(&recorder);
    EXPECT_EQ(console.Execute(String("__team_dump"), 0, 1), 1);
    const std::vector<std::string> lines = recorder.TakeLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "</color:1 1 .1/>*** TeamManager: dump all teams ***");
    EXPECT_EQ(lines.back(), "*** TeamManager: dump all teams end (1 items) ***");
    const std::string team = "@tab@</color: 1 1 .1/>* team '</color: 1 1 1/>Player</color: 1 1 .1/>' UID(" +
                             std::to_string(m_player->GetUniqID().Get()) + ") *";
    EXPECT_EQ(lines[1], team);
    bool walkerListed = false;
    for (const std::string& line : lines)
        walkerListed = walkerListed || line.find("walker") != std::string::npos;
    EXPECT_TRUE(walkerListed);

    m_teams->Shutdown();
    // A second shutdown must do no harm.
    m_teams->Shutdown();
    EXPECT_EQ(m_teams->GetTeamCount(), 0);
    EXPECT_EQ(console.Execute(String("__team_dump"), 0, 1), 0) << "unregistered";
    EXPECT_TRUE(recorder.TakeLines().size() <= 1u);
    // The recorder is a local object, so the console must let go of it before it is destroyed.
    console.SetWindow(nullptr);
}

TEST_F(TeamManagerTest, AStandAloneLevelPlacesThePlayerThroughItsScript)
{
    Game& game = *Root::GetGame();
    game.SetNextLevel(String("lonely"), 0);
    const Vector3 at(1.0f, 2.0f, 3.0f);
    const Quaternion turn;

    // The flag decides before any script is looked for: with 0 the call is refused even though the
    // level is set.
    game.m_levelNamedDirectly = 0;
    EXPECT_EQ(m_teams->PlacePlayerTeam(at, turn), 0) << "a campaign level needs the stored team";

    game.m_levelNamedDirectly = 1;
    // Each attempt gets its own mark, so its single log entry is counted alone.
    size_t mark = MarkLog();
    EXPECT_EQ(m_teams->PlacePlayerTeam(at, turn), 0);
    EXPECT_EQ(CountLogged(mark,
                          "TeamManager::PlacePlayerTeam: файл 'DATA\\Scripts\\lonely\\player.script' не "
                          "найден!\n"),
              1);

    // A script that is found but cannot be run also gives 0, and logs one script error.
    m_folder.WriteFile("DATA/Scripts/lonely/player.script", "this is not lua");
    mark = MarkLog();
    EXPECT_EQ(m_teams->PlacePlayerTeam(at, turn), 0);
    EXPECT_EQ(CountLogged(mark, "[ScriptError]"), 1);

    m_folder.WriteFile("DATA/Scripts/lonely/player.script", "placed = 1\n");
    EXPECT_EQ(m_teams->PlacePlayerTeam(at, turn), 1);
    // The global set by the script is read back from the shared state, which proves that the
    // script was really run.
    lua_getglobal(ScriptBase::GetState(), "placed");
    EXPECT_EQ(lua_tonumber(ScriptBase::GetState(), -1), 1.0);
    // The value pushed by lua_getglobal is taken off again, so later users find the stack empty.
    lua_settop(ScriptBase::GetState(), 0);
}

// The record is the cached player's id, the number of teams and then one id for each team.
TEST_F(TeamManagerTest, TheRecordNamesThePlayerAndEveryTeamByItsId)
{
    // No cached player: the first word is 0.
    m_teams->ClearAllTeams();
    GameTeam* solo = m_teams->GetOrCreateTeam("Solo");
    EXPECT_EQ(ManagerRecord(*m_teams), ManagerWords({0, 1, solo->GetUniqID().Get()}));

    ASSERT_EQ(m_teams->InitPlayerTeam(), 1);
    const uint32_t player = m_teams->GetGamePlayer()->GetUniqID().Get();
    solo->Kill();
    // The dead team's holder goes before the save.
    EXPECT_EQ(ManagerRecord(*m_teams), ManagerWords({player, 1, player}));

    // The teams are bound by id once the load is done; an empty holder loads and is dropped by
    // the next save.
    {
        // It has to exist before the load, as the ids read there become teams only in ResolveAll.
        ObjectLinkResolver resolver;
        TeamManager copy;
        // Two holders are claimed, the second with id 0. Both count after the load, but the next
        // save writes one.
        ASSERT_TRUE(LoadManager(copy, ManagerWords({player, 2, player, 0})));
        resolver.ResolveAll();
        EXPECT_EQ(copy.GetTeamCount(), 2);
        EXPECT_EQ(copy.GetGamePlayer(), m_teams->GetGamePlayer());
        EXPECT_EQ(ManagerRecord(copy), ManagerWords({player, 1, player}));
        // Reset kills nothing, so the player that the copy shares with the real manager stays
        // alive.
        copy.Reset();
    }

    // In turn: the count is missing, the count has all bits set, three ids are claimed with two
    // there, and a huge count has no ids behind it.
    for (const Bytes& bad : {ManagerWords({player}), ManagerWords({player, 0xFFFFFFFFu}),
                             ManagerWords({player, 3, player, 0}), ManagerWords({0, 0x7FFFFFFFu})})
    {
        TeamManager broken;
        EXPECT_FALSE(LoadManager(broken, bad));
    }
}
} // namespace
