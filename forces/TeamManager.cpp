/*
 * Keeps the list of a level's teams through counted holders, with a separate cached reference to
 * the player's team. Lookups go through one linear search that passes over holders whose team is
 * gone, so dead entries may stay in the list until a save purges them. Both ways of making a team
 * end in the same append step, which gives the id and adds the holder. Teams are either killed
 * together with their holders or merely forgotten, and a load adds to whatever the list already
 * holds.
 */
#include "forces/TeamManager.h"

#include "core/Console.h"
#include "core/Log.h"
#include "core/Stream.h"
#include "core/String.h"
#include "core/VFS.h"
#include "forces/GamePlayer.h"
#include "forces/GameTeam.h"
#include "forces/WellKnownNames.h"
#include "game/Game.h"
#include "game/Root.h"
#include "script/ScriptDispatcher.h"

#include <cstdio>

namespace
{
const char kTeamDumpCommand[] = "__team_dump";
// The fewest bytes a team entry takes: its UniqID.
constexpr int64_t kTeamEntryBytes = 4;

int TeamDump(Console&, IndexedList<ConsoleArg>&)
{
    if (TeamManager* teams = Root::Find<TeamManager>())
        teams->DumpTeams();
    return 1;
}

// The cast is unchecked, so only teams may ever be put in the list. Gives null once the holder's
// object is gone.
GameTeam* TeamOf(GameObjectRef* holder)
{
    return static_cast<GameTeam*>(holder->Get());
}
} // namespace

TeamManager::~TeamManager()
{
    Shutdown();
}

void TeamManager::RegisterConsoleCommands()
{
    if (Console* console = Root::GetConsole())
        console->RegisterCommand(kTeamDumpCommand, &TeamDump, ConsoleArgList());
}

GamePlayer* TeamManager::GetGamePlayer()
{
    if (GameObject* cached = m_player.Get())
        return static_cast<GamePlayer*>(cached);
    GameTeam* team = FindTeam(GetPlayerTeamName());
    if (team == nullptr)
        return nullptr;
    // The type must be checked before the cast below. On a mismatch nothing is cached, so each
    // later call searches and logs again.
    if (!team->IsKindOf(GamePlayer::GetStaticClassID()))
    {
        LogError("Team with name 'Player' is not GamePlayer class!!!\n");
        return nullptr;
    }
    m_player.Assign(team);
    return static_cast<GamePlayer*>(team);
}

template <class Match> GameTeam* TeamManager::FindFirst(Match match) const
{
    for (auto it = m_teams.Begin(); it != m_teams.End(); ++it)
    {
        GameTeam* team = TeamOf(*it);
        if (team != nullptr && match(*team))
            return team;
    }
    return nullptr;
}

GameTeam* TeamManager::FindTeam(const HashString& name)
{
    if (name.IsEmpty())
        return nullptr;
    return FindFirst([&name](const GameTeam& team) { return team.GetName() == name; });
}

GameTeam* TeamManager::FindTeamByUID(UniqID id)
{
    if (id == UniqID())
        return nullptr;
    return FindFirst([id](const GameTeam& team) { return team.GetUniqID() == id; });
}

GameTeam* TeamManager::Append(GameTeam* team)
{
    team->AssignUID();
    // The creator's reference stays until the team is killed; the holder counts one more.
    m_teams.Append(new GameObjectRef(team));
    return team;
}

GameTeam* TeamManager::GetOrCreateTeam(const char* name)
{
    String chosen(name != nullptr ? name : "");
    // Runs only for an empty name. With "Team1" and "Team2" taken, n reaches 3 and "Team3" is
    // chosen.
    for (int32_t n = 1; chosen.IsEmpty(); ++n)
    {
        char candidate[32];
        std::snprintf(candidate, sizeof(candidate), "Team%d", n);
        if (FindTeam(HashString(candidate)) == nullptr)
            chosen = candidate;
    }
    if (GameTeam* existing = FindTeam(HashString(chosen.c_str())))
        return existing;
    auto* team = new GameTeam();
    team->SetName(chosen.c_str());
    return Append(team);
}

int TeamManager::InitPlayerTeam()
{
    // The cache is asked first, then the list, since the player's team can be listed before
    // anything has cached it.
    if (m_player.Get() != nullptr || FindTeam(GetPlayerTeamName()) != nullptr)
        return 0;
    auto* player = new GamePlayer();
    player->SetName(GetPlayerTeamName().GetString().c_str());
    player->GetOrCreateGroup(GetPlayerGroupName());
    m_player.Assign(player);
    Append(player);
    return 1;
}

// Both parameters are ignored; the placing is left to the script. For a level named "X" the path
// is DATA\Scripts\X\player.script.
int TeamManager::PlacePlayerTeam(const Vector3&, const Quaternion&)
{
    Game* game = Root::GetGame();
    if (game == nullptr)
        return 0;
    // A campaign level restores the player's team from the team storage between missions,
    // which the campaign brings; without it no team is stored and nothing is placed.
    if (!game->m_levelNamedDirectly)
        return 0;
    String path("DATA\\Scripts\\");
    path += game->GetLevelName();
    path += "\\player.script";
    VFS* vfs = Root::GetVFS();
    if (vfs == nullptr || !vfs->Exists(path.c_str()))
    {
        LogError("TeamManager::PlacePlayerTeam: файл '%s' не найден!\n", path.c_str());
        return 0;
    }
    ScriptDispatcher* scripts = Root::GetScriptDispatcher();
    if (scripts == nullptr || !scripts->LoadScriptFile(path.c_str()))
        return 0;
    game->ReadCurrentLOC();
    return 1;
}

void TeamManager::DumpTeams()
{
    Console* console = Root::GetConsole();
    if (console == nullptr)
        return;
    console->Print("</color:1 1 .1/>*** TeamManager: dump all teams ***");
    int32_t count = 0;
    for (auto it = m_teams.Begin(); it != m_teams.End(); ++it)
    {
        if (GameTeam* team = TeamOf(*it))
        {
            team->Dump();
            // Counts live teams only, so the printed number can be lower than GetTeamCount.
            ++count;
        }
    }
    console->Print("*** TeamManager: dump all teams end (%d items) ***", count);
}

void TeamManager::ClearAllTeams()
{
    // The holder leaves the list before its team is killed, so a FindTeam during the kill no
    // longer meets it, and the loop ends when nothing is left to remove.
    while (GameObjectRef* holder = m_teams.RemoveAt(0))
    {
        // The kill drops the creator's reference and the team's trash step takes its groups
        // along; the holder's goes with it.
        holder->KillAndRelease();
        delete holder;
    }
    m_player.Release();
}

void TeamManager::Shutdown()
{
    if (Console* console = Root::Find<Console>())
        console->Unregister(kTeamDumpCommand);
    ClearAllTeams();
}

void TeamManager::Reset()
{
    m_player.Release();
    // Deletes the holders without KillAndRelease, so the creator's references are not dropped
    // here.
    m_teams.DeleteAll();
}

void TeamManager::PurgeTeams()
{
    // Walks backwards because a deletion shifts the later entries down: after deleting index 1 of
    // 3, the old index 2 sits at 1 and was already checked.
    for (int i = m_teams.GetCount() - 1; i >= 0; --i)
    {
        if (m_teams.GetItem(i)->Get() == nullptr)
            m_teams.DeleteAt(i);
    }
}

bool TeamManager::Save(StreamOut& out)
{
    bool ok = m_player.Save(out);
    // Must come before the count is written, so that the count matches the entries that follow.
    PurgeTeams();
    ok &= out.WriteInt32(m_teams.GetCount());
    for (auto it = m_teams.Begin(); it != m_teams.End(); ++it)
        ok &= (*it)->Save(out);
    return ok;
}

bool TeamManager::Load(StreamIn& in)
{
    int32_t count = 0;
    if (!m_player.Load(in) || !in.ReadCount(count, kTeamEntryBytes))
        return false;
    for (int32_t i = 0; i < count; ++i)
    {
        auto* holder = new GameObjectRef();
        // Appended before its own load, so the list owns the holder even when the read fails;
        // entries read so far then stay in the list.
        m_teams.Append(holder);
        if (!holder->Load(in))
            return false;
    }
    return true;
}
