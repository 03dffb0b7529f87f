#pragma once
// The root's manager of the sides of a level. It holds a counted reference to
// every team, finds teams by name or UniqID, makes them on demand, makes the
// player's team "Player" (with its group "PlayerGroup") at every level load,
// puts the player into a stand-alone level through its "player.script", dumps
// every team with the console command "__team_dump" and trashes them all when
// the level is released.
//
// Record: the cached player's UniqID (0 for none), the team count, each team's
// UniqID (0 for an empty holder); the teams are saved as objects of their own.

#include "core/GameObjectRef.h"
#include "core/HashString.h"
#include "core/IndexedList.h"
#include "core/UniqID.h"

#include <cstdint>

class GamePlayer;
class GameTeam;
struct Quaternion;
class StreamIn;
class StreamOut;
struct Vector3;

class TeamManager final
{
public:
    TeamManager() = default;
    // Shutdown.
    ~TeamManager();
    TeamManager(const TeamManager&) = delete;
    TeamManager& operator=(const TeamManager&) = delete;

    // Registers "__team_dump"; the root does so right after making the manager.
    void RegisterConsoleCommands();

    // The live team "Player" when it is a GamePlayer, cached; null (logged when a team of that
    // name is something else) otherwise.
    GamePlayer* GetGamePlayer();
    // The first live team of the name; null for the empty name.
    GameTeam* FindTeam(const HashString& name);
    // The first live team of the id; null for id 0.
    GameTeam* FindTeamByUID(UniqID id);
    // The team of that name, made with a new id when missing; an empty name becomes the first
    // "Team%d" no team has.
    GameTeam* GetOrCreateTeam(const char* name);
    // Makes the player's team with its group: 1; 0 (nothing changed) when there is one.
    int InitPlayerTeam();
    // Runs the stand-alone level's "player.script": 1 when it ran; 0 when it is missing (logged)
    // or fails. A campaign level's team comes from the team storage of the campaign.
    int PlacePlayerTeam(const Vector3& position, const Quaternion& rotation);
    // Writes every team with its groups and flights to the console.
    void DumpTeams();
    // Kills every team (with its groups and flights) and forgets them and the player.
    void ClearAllTeams();
    // Unregisters "__team_dump", then ClearAllTeams; harmless twice.
    void Shutdown();
    // Forgets every team and the player without killing them (a saved game's objects follow).
    void Reset();

    IndexedListIterator<GameObjectRef> TeamsBegin() const { return m_teams.Begin(); }
    IndexedListIterator<GameObjectRef> TeamsEnd() const { return m_teams.End(); }
    int32_t GetTeamCount() const { return m_teams.GetCount(); }

    bool Save(StreamOut& out);
    // False on a truncated record or a team count its bytes cannot hold.
    bool Load(StreamIn& in);

private:
    // The first live team that matches.
    template <class Match> GameTeam* FindFirst(Match match) const;
    GameTeam* Append(GameTeam* team);
    // Deletes the holders of dead teams.
    void PurgeTeams();

    IndexedList<GameObjectRef> m_teams; // owned holders
    GameObjectRef m_player;
};
