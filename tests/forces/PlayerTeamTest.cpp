// The player's team: the operations that need "PlayerGroup", the mothership and its cache, the
// pilots it counts, the experience of kills and of scripts, the recall, and both records with
// their bad input.
#include "PlayerFixture.h"
#include "ai/CommandKinds.h"
#include "ai/PilotAI.h"
#include "core/LocalizationManager.h"
#include "core/MemoryStream.h"
#include "game/ObjectLinkResolver.h"
#include "gui/GUIApplication.h"
#include "interface/GameInterface.h"
#include "pilots/GamePilot.h"
#include "pilots/Perk.h"
#include "tests/interface/ScreenLogWindow.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace
{
using PlayerTeamTest = PlayerFixture;
using Bytes = std::vector<uint8_t>;

// Drains a stream into a byte vector, the form in which the tests compare, patch and cut records.
// An empty stream skips the read and gives an empty vector.
Bytes PlayerBytes(MemoryStream& stream)
{
    Bytes bytes(static_cast<size_t>(stream.Size()));
    if (!bytes.empty())
        stream.Read(bytes.data(), static_cast<unsigned>(bytes.size()));
    return bytes;
}

// Saves the player in one of its two forms, minimal or in-mission. A failed save is reported here
// but does not stop the test, so the caller still gets whatever was written.
Bytes PlayerRecord(GamePlayer& player, bool minimal)
{
    MemoryStream stream(0);
    EXPECT_TRUE(minimal ? player.MinimalSaveState(stream) : player.SaveState(stream));
    return PlayerBytes(stream);
}

// Feeds the bytes to the load that matches the form they were saved in. The result is returned and
// not checked here, because some tests need the load to fail.
bool LoadPlayer(GamePlayer& player, const Bytes& bytes, bool minimal)
{
    MemoryStream stream(0);
    if (!bytes.empty())
        stream.Write(bytes.data(), static_cast<unsigned>(bytes.size()));
    return minimal ? player.MinimalLoadState(stream) : player.LoadState(stream);
}

// Makes a player apart from the fixture's m_player, with an id and a name but no group; a test
// that needs "PlayerGroup" creates it itself. Callers end it with Kill().
GamePlayer* NewPlayer()
{
    auto* player = new GamePlayer();
    player->AssignUID();
    player->SetName("Player");
    return player;
}

// Keeps the list's order, so comparing the result also checks the order in which the pilots were
// collected.
std::vector<std::string> PilotNames(IndexedList<GamePilot>& pilots)
{
    std::vector<std::string> names;
    for (auto it = pilots.Begin(); it != pilots.End(); ++it)
        names.emplace_back((*it)->GetName().GetString().c_str());
    return names;
}

// Runs each operation on a player without groups and expects the neutral result, where there is
// one, together with exactly one log message.
TEST_F(PlayerTeamTest, EveryOperationThatNeedsThePlayersGroupLogsItsAbsence)
{
    GamePlayer* lonely = NewPlayer();
    RecordingShip* victim = Ship("victim");
    const struct
    {
        const char* name;
        std::function<void()> run;
    } operations[] = {
        {"GetGroup", [&] { EXPECT_EQ(lonely->GetGroup(), nullptr); }},
        {"HasPilotWithPerk", [&] { EXPECT_FALSE(lonely->HasPilotWithPerk("calm")); }},
        {"GetMothership", [&] { EXPECT_EQ(lonely->GetMothership(), nullptr); }},
        {"RecallAllShips", [&] { EXPECT_EQ(lonely->RecallAllShips(), 0); }},
        {"GiveExperienceToAll", [&] { lonely->GiveExperienceToAll(5.0f); }},
        {"AwardKillExperience", [&] { lonely->AwardKillExperience(victim, nullptr); }},
    };
    for (const auto& operation : operations)
    {
        // A fresh mark for each operation keeps the messages of the earlier ones out of its count.
        const size_t mark = MarkLog();
        operation.run();
        EXPECT_EQ(CountLogged(mark, kNoPlayerGroup), 1) << operation.name;
    }
    // Without a victim nothing is asked at all.
    const size_t mark = MarkLog();
    // The victim is tested before the group is looked up, so a null victim leaves the log
    // untouched even though this player has no group.
    lonely->AwardKillExperience(nullptr, nullptr);
    EXPECT_EQ(CountLogged(mark, kNoPlayerGroup), 0);
    lonely->Kill();
}

// Covers the search by ship type, the cached answer and the new search after a death. The flight
// is found by name within the player's group.
TEST_F(PlayerTeamTest, TheMothershipIsTheFirstBigShipOfItsFlightCachedUntilItDies)
{
    EXPECT_EQ(m_player->GetMothership(), nullptr) << "no flight \"Mothership\"";
    RecordingShip* escort = Ship("escort");
    BigShip* first = NewBigShip("captain");
    BigShip* second = NewBigShip("mate");
    // The escort goes in first, so an implementation that simply took the flight's first ship
    // would fail.
    FlightOf(*m_group, "Mothership", {escort, first, second});
    EXPECT_EQ(m_player->GetMothership(), first) << "the first ship is no big ship";

    // The cache holds while it lives, even when the flight changes.
    m_group->FindFlight(GetMothershipFlightName())->RemoveShip(first);
    EXPECT_EQ(m_player->GetMothership(), first);
    // By now the flight holds only the escort and the second big ship, so the new search must pass
    // over the escort and settle on the second.
    first->Kill();
    EXPECT_EQ(m_player->GetMothership(), second) << "searched again after it died";
    second->Kill();
    // The flight still exists with the escort in it, but a flight without a living big ship yields
    // no mothership.
    EXPECT_EQ(m_player->GetMothership(), nullptr);
}

// The AI's answer follows the player's current mothership: it changes when the flight is formed
// and again when the first big ship dies, with nothing set on the AI by the test.
TEST_F(PlayerTeamTest, OnlyThePlayersMothershipsAIKnowsItFliesIt)
{
    RecordingShip* escort = Ship("escort");
    BigShip* first = NewBigShip("captain");
    BigShip* second = NewBigShip("mate");
    const auto flies = [](ShipCarcass* ship) { return ship->GetPilot()->GetAI()->IsPlayerMothership(); };
    EXPECT_FALSE(flies(first)) << "no flight \"Mothership\" yet";
    FlightOf(*m_group, "Mothership", {escort, first, second});
    EXPECT_FALSE(flies(escort)) << "no big ship";
    EXPECT_TRUE(flies(first));
    EXPECT_FALSE(flies(second)) << "a big ship, but not the mothership";
    first->Kill();
    EXPECT_TRUE(flies(second)) << "the next big ship of the flight once the first died";
}

// Drives the recall first by direct call and then through the interface action, counting the
// orders that reach a fighter of another flight.
TEST_F(PlayerTeamTest, TheRecallSendsEveryOtherFlightToTheMothership)
{
    RecordingShip* fighter = Ship("fighter");
    FlightOf(*m_group, "Alpha", {fighter});
    EXPECT_EQ(m_player->RecallAllShips(), 0) << "without a mothership";
    EXPECT_TRUE(fighter->Received<CommandComeToHangar>().empty());

    BigShip* mothership = NewBigShip("captain");
    FlightOf(*m_group, "Mothership", {mothership});
    // Success is reported as -1 and a missing mothership as 0, so a caller should test for
    // non-zero and not for 1.
    EXPECT_EQ(m_player->RecallAllShips(), -1);
    EXPECT_EQ(fighter->Received<CommandComeToHangar>().size(), 1u);
    // The interface's "A_GOTOHANGAR_ALL" action, which the battle screen binds, recalls them too.
    GUIApplication* gui = g_Root->Set(std::make_unique<GUIApplication>());
    // The GUI application has to be in place first, since the actions set up here are looked up in
    // it by name on the next line.
    ASSERT_TRUE(Root::GetGameInterface()->InitActions());
    const NamedAction* recall = gui->FindAction("A_GOTOHANGAR_ALL");
    ASSERT_NE(recall, nullptr);
    recall->callback(nullptr, nullptr);
    // The count rises from 1 to 2: a second recall sends the order again even though the fighter
    // already has one.
    EXPECT_EQ(fighter->Received<CommandComeToHangar>().size(), 2u);
    // The recorded order and the pilot's way home hold the mothership, which the layers may delete
    // first: both go before it, as a world's end lets them.
    Forget({fighter});
    fighter->GetPilot()->Kill();
    // A trade needs the base screens' session.
    EXPECT_EQ(m_player->StartTrade(mothership), 0);
}

TEST_F(PlayerTeamTest, ThePlayersPilotsLeaveOutTheMothershipsAndKeepThoseWithoutShips)
{
    FlightOf(*m_group, "Mothership", {NewBigShip("captain")});
    ShipFlight* alpha = FlightOf(*m_group, "Alpha", {Ship("ace")});
    // A member without a ship is added as a pilot, which shows that the collection goes through
    // the flight's pilots and not only through its ships.
    alpha->AddMember(ShiplessPilot("spare"));
    IndexedList<GamePilot> pilots;
    ASSERT_TRUE(m_player->CollectPilots(pilots));
    EXPECT_EQ(PilotNames(pilots), (std::vector<std::string>{"ace", "spare"}));
}

// Moves one pilot with an active perk from the group "Reserve" to the player's own group. Both
// flights are called "Alpha", so only the group can change the answer.
TEST_F(PlayerTeamTest, APerkCountsOnlyInThePlayersGroup)
{
    RecordingShip* calm = Ship("calm");
    Perk perk(HashString("calm"));
    perk.SetActive(true);
    ASSERT_TRUE(calm->GetPilot()->GetPerkDefines().Add(perk));
    ShipGroup* other = m_player->GetOrCreateGroup(HashString("Reserve"));
    ShipFlight* flight = FlightOf(*other, "Alpha", {calm});
    EXPECT_FALSE(m_player->HasPilotWithPerk("calm"));
    flight->RemoveShip(calm);
    FlightOf(*m_group, "Alpha", {calm});
    EXPECT_TRUE(m_player->HasPilotWithPerk("calm"));
}

// Checks how points are shared out after a kill and after a script award, including a pilot
// without a ship and the mothership's captain, who gets nothing either time.
TEST_F(PlayerTeamTest, KillsAndScriptExperienceReachEveryPilotButTheMothershipsCrew)
{
    RecordingShip* killer = Ship("killer");
    RecordingShip* wing = Ship("wing");
    BigShip* mothership = NewBigShip("captain");
    FlightOf(*m_group, "Mothership", {mothership});
    FlightOf(*m_group, "Alpha", {killer, wing});
    ShipFlight* beta = FlightOf(*m_group, "Beta", {});
    beta->AddMember(ShiplessPilot("walker"));
    RecordingShip* victim = Ship("victim");
    // The expected points below rest on this threat: 7 times 10 is 70 for the killer, and 7 times
    // 2 is 14 for the others.
    ASSERT_EQ(victim->GetThreat(), 7.0f);

    // The demo's "CalculateExpPoints": ten times the threat for the killer, twice for the others.
    m_player->AwardKillExperience(victim, killer);
    const struct
    {
        GamePilot* pilot;
        float points;
        int32_t kills;
    } afterKill[] = {
        {killer->GetPilot(), 70.0f, 1},
        {wing->GetPilot(), 14.0f, 0},
        {beta->GetPilotByNumber(0), 14.0f, 0},
        {mothership->GetPilot(), 0.0f, 0},
    };
    for (const auto& expected : afterKill)
    {
        SCOPED_TRACE(expected.pilot->GetName().GetString().c_str());
        EXPECT_EQ(expected.pilot->GetPoints(), expected.points);
        EXPECT_EQ(expected.pilot->GetKills(), expected.kills);
    }

    // The flat award adds to the points from the kill: 70 + 5 = 75 for the killer and 14 + 5 = 19
    // for the wingman, while the captain stays at 0.
    m_player->GiveExperienceToAll(5.0f);
    EXPECT_EQ(killer->GetPilot()->GetPoints(), 75.0f);
    EXPECT_EQ(wing->GetPilot()->GetPoints(), 19.0f);
    EXPECT_EQ(mothership->GetPilot()->GetPoints(), 0.0f);
}

// The steps share one player, so their order matters: 10.9 is stored as 10, adding 5.7 gives 15,
// and taking 20 gives -5. The last two set their own start and pass the limits: 2147483000 + 1000
// exceeds INT_MAX by 353 and is held there, and the negative step is held at INT_MIN.
TEST_F(PlayerTeamTest, TheScriptsChangeTheCreditsWithinTheIntRangeAndReadTheDifficulty)
{
    const struct
    {
        const char* script;
        int32_t credits;
    } steps[] = {
        {"SetPlayerCredits(10.9)", 10},
        {"AddPlayerCredits(5.7)", 15},
        {"SubPlayerCredits(20)", -5},
        {"SetPlayerCredits(2147483000) AddPlayerCredits(1000)", INT_MAX},
        {"SetPlayerCredits(-2147483000) SubPlayerCredits(1000)", INT_MIN},
    };
    lua_State* L = ScriptBase::GetState();
    for (const auto& step : steps)
    {
        ASSERT_EQ(Lua4::DoString(L, step.script), Lua4::kStatusOk) << step.script;
        EXPECT_EQ(m_player->GetCredits(), step.credits) << step.script;
    }
    m_player->SetDifficulty(2);
    ASSERT_EQ(Lua4::DoString(L, "credits = GetPlayerCredits() difficulty = GetLevelDifficult()"),
              Lua4::kStatusOk);
    lua_getglobal(L, "credits");
    // The credits are still those of the last step, INT_MIN, which a double holds exactly.
    EXPECT_EQ(lua_tonumber(L, -1), static_cast<double>(INT_MIN));
    lua_getglobal(L, "difficulty");
    EXPECT_EQ(lua_tonumber(L, -1), 2.0);
    // Drops the two globals pushed for reading, so the shared Lua stack is left empty.
    lua_settop(L, 0);

    RecordingShip* fighter = Ship("fighter");
    FlightOf(*m_group, "Alpha", {fighter});
    std::vector<std::string> lines;
    GameWindowManager& windows = Root::GetGameInterface()->GetWindows();
    // The creator captures the vector by reference and passes it to the window, so the vector has
    // to outlive the window; CloseAll at the end of the test sees to that.
    windows.SetCreator(GW_GAMEWINDOW2, [&lines] { return std::make_unique<ScreenLogWindow>(lines); });
    ASSERT_NE(windows.OpenWindow(GW_GAMEWINDOW2, false), nullptr);
    ASSERT_EQ(Lua4::DoString(L, "AddPlayerExperience(12)"), Lua4::kStatusOk);
    EXPECT_EQ(fighter->GetPilot()->GetPoints(), 12.0f);
    // The award is told on the battle screen's log for the log's own time.
    const std::string told = Root::GetLocalizationManager()->GetString("#UI_ExperienceRecieved").c_str();
    EXPECT_EQ(lines, std::vector<std::string>{told + " @-1"});
    windows.CloseAll();
}

// Saves a player, loads the record into a blank one and saves that again, in both forms. The cases
// put both credit limits and a negative difficulty through each form.
TEST_F(PlayerTeamTest, BothRecordsRoundTripWithExtremeValues)
{
    struct Case
    {
        int32_t credits;
        bool flag;
        int32_t difficulty;
        bool minimal;
    };
    const Case cases[] = {
        {INT_MIN, true, -1, false},
        {INT_MAX, false, 2, false},
        {INT_MIN, false, 2, true},
        {INT_MAX, true, -1, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.minimal ? "minimal" : "in-mission");
        GamePlayer* player = NewPlayer();
        // Gives the record a group to hold; the in-mission form then has a link for the resolver
        // to bind.
        player->GetOrCreateGroup(HashString("PlayerGroup"));
        player->SetCredits(c.credits);
        player->SetUnnamedFlag(c.flag);
        player->SetDifficulty(c.difficulty);
        TextHistory& history = player->GetTextHistory();
        history.AddLine(String("\xc2\xf0\xe0\xe3 \xee\xe1\xed\xe0\xf0\xf3\xe6\xe5\xed!"));
        history.AddLine(String("second"));
        const Bytes bytes = PlayerRecord(*player, c.minimal);

        // The in-mission record names the groups by id, bound once the load is done.
        ObjectLinkResolver resolver;
        GamePlayer* copy = new GamePlayer();
        ASSERT_TRUE(LoadPlayer(*copy, bytes, c.minimal));
        resolver.ResolveAll();
        EXPECT_EQ(copy->GetCredits(), c.credits);
        EXPECT_EQ(copy->GetUnnamedFlag(), c.flag);
        EXPECT_EQ(copy->GetDifficulty(), c.difficulty);
        EXPECT_EQ(copy->GetTextHistory().GetCount(), 3);
        EXPECT_EQ(copy->GetMothership(), nullptr) << "mothership id 0";
        // Comparing the second save byte for byte also catches a loss in parts of the record that
        // have no check of their own above.
        EXPECT_EQ(PlayerRecord(*copy, c.minimal), bytes);
        player->Kill();
        copy->Kill();
    }
}

// Starts from a good record, overwrites one word of its tail at a time and expects the load to
// fail with the matching part named in the log. Afterwards it cuts the record short at several
// places.
TEST_F(PlayerTeamTest, ARecordWithPartsThisGameCannotReadFailsNamingThePart)
{
    GamePlayer* player = NewPlayer();
    const Bytes bytes = PlayerRecord(*player, false);
    // The tail: mothership id, tree flag, two news counts, two stock flags, difficulty.
    const size_t tail = bytes.size() - 7 * 4;
    const struct
    {
        int word;
        int32_t value;
        const char* part;
    } cases[] = {
        {1, 1, "a mission tree"},   {2, 3, "news"},  {3, 1, "news"}, {4, 1, "a black trader's stock"},
        {5, 1, "a trader's stock"}, {3, -2, "news"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.part);
        Bytes bad = bytes;
        // Writes the value with its low byte first. The cast to unsigned comes before the shift,
        // so -2 becomes the bytes FE FF FF FF.
        for (int i = 0; i < 4; ++i)
            bad[tail + static_cast<size_t>(c.word) * 4 + static_cast<size_t>(i)] =
                static_cast<uint8_t>(static_cast<uint32_t>(c.value) >> (8 * i));
        const size_t mark = MarkLog();
        GamePlayer* copy = new GamePlayer();
        EXPECT_FALSE(LoadPlayer(*copy, bad, false));
        // The fixed text before the part and the comma after it pin the whole name, so "a trader's
        // stock" cannot match a message about "a black trader's stock".
        EXPECT_EQ(CountLogged(mark, std::string("the record holds ") + c.part + ","), 1);
        copy->Kill();
    }
    // The cuts remove part of the last word, the whole difficulty, the last five words (leaving
    // the mothership id and the tree flag), and all but the first byte. Each must make the load
    // return false.
    for (size_t cut : {size_t{1}, size_t{4}, size_t{20}, bytes.size() - 1})
    {
        GamePlayer* copy = new GamePlayer();
        EXPECT_FALSE(
            LoadPlayer(*copy, Bytes(bytes.begin(), bytes.end() - static_cast<std::ptrdiff_t>(cut)), false))
            << cut;
        copy->Kill();
    }
    player->Kill();
}
} // namespace
