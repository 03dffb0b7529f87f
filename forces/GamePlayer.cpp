/*
 * Gives the player's side its operations on the mothership, the hangar and the fighters, and saves
 * the player's own part of the team record. Everything starts from the group with the player's
 * group name: one named flight in it holds the mothership, and the other flights are treated as
 * the fighters. The mothership is looked up once and kept as a reference, which is also what gets
 * saved. Hangar and inventory are reached only through that ship, so without it they are null and
 * the operations that need them do nothing.
 */
#include "forces/GamePlayer.h"

#include "core/ClassFactory.h"
#include "core/ClassRegistry.h"
#include "core/Log.h"
#include "core/Stream.h"
#include "forces/ShipFlight.h"
#include "forces/ShipGroup.h"
#include "forces/WellKnownNames.h"
#include "pilots/GamePilot.h"
#include "script/ScriptParam.h"
#include "ships/hulls/BigCarcass.h"
#include "ships/hulls/BigShipHangar.h"
#include "ships/hulls/FighterCarcasses.h"

namespace
{
const ClassRegistrar kGamePlayerRow(54, "GamePlayer", 53);
// The creator below uses this id during static initialisation, which runs top to bottom within a
// file, so the id has to be defined first.
const ClassID CLSID_GamePlayer(54);
const ClassFactoryRegistrar kGamePlayerCreator(CLSID_GamePlayer, &CreateNew<GamePlayer>);
// What the player's record has a place for but this game cannot read yet.
void LogUnreadPart(const char* part)
{
    LogError("GamePlayer: the record holds %s, which this game does not read\n", part);
}

// A flag or count of a part that must be absent: false (logged) when it is not 0.
bool ReadAbsentPart(StreamIn& in, const char* part)
{
    // A failed read gives false without a message; only a value that was read and is not 0 is
    // logged.
    int32_t value = 0;
    if (!in.ReadInt32(value))
        return false;
    if (value == 0)
        return true;
    LogUnreadPart(part);
    return false;
}
} // namespace

GamePlayer::GamePlayer()
{
    AddVariable(m_credits, nullptr);
    AddVariable(m_unnamedFlag, nullptr);
    AddVariable(m_textHistory, nullptr);
}

GamePlayer::~GamePlayer() = default;

const ClassID& GamePlayer::GetStaticClassID()
{
    return CLSID_GamePlayer;
}

bool GamePlayer::IsKindOf(const ClassID& id) const
{
    return id == CLSID_GamePlayer || GameTeam::IsKindOf(id);
}

ShipGroup* GamePlayer::GetGroup()
{
    // The group is searched for on every call and never kept, so each call without one logs the
    // error again.
    ShipGroup* group = FindGroup(GetPlayerGroupName());
    if (group == nullptr)
        LogError("GamePlayer::GetGroup() - у игрока нет группы!\n");
    return group;
}

bool GamePlayer::HasPilotWithPerk(const char* perkName)
{
    ShipGroup* group = GetGroup();
    return group != nullptr && group->HasPilotWithPerk(perkName);
}

ShipCarcass* GamePlayer::GetMothership()
{
    // A kept reference skips the search and the class test. After a load it may point at an object
    // of another class, which is why GetBigShip tests the class again.
    if (GameObject* cached = m_mothership.Get())
        return static_cast<ShipCarcass*>(cached);
    ShipGroup* group = GetGroup();
    ShipFlight* flight = group != nullptr ? group->FindFlight(GetMothershipFlightName()) : nullptr;
    if (flight == nullptr)
        return nullptr;
    // The first big ship in the flight's order is taken, and later ones are not looked at. If
    // there is none, the reference stays empty and the next call searches again.
    for (auto it = flight->ShipsBegin(); it != flight->ShipsEnd(); ++it)
    {
        ShipCarcass* ship = (*it)->GetShip();
        if (ship != nullptr && ship->IsKindOf(BigShip::GetStaticClassID()))
        {
            m_mothership.Assign(ship);
            break;
        }
    }
    // A dead ship is let go of at once.
    return static_cast<ShipCarcass*>(m_mothership.Get());
}

template <class Fn> bool GamePlayer::ForEachFighterFlight(Fn fn)
{
    ShipGroup* group = GetGroup();
    if (group == nullptr)
        return false;
    // The mothership's flight is left out by name, so any other ship flying in it is skipped by
    // every operation built on this walk.
    const HashString& mothershipFlight = GetMothershipFlightName();
    for (auto it = group->FlightsBegin(); it != group->FlightsEnd(); ++it)
    {
        ShipFlight* flight = AsShipFlight((*it)->Get());
        if (flight != nullptr && !(flight->GetName() == mothershipFlight))
            fn(*flight);
    }
    // True means only that there was a group, even if no flight was visited; callers cannot stop
    // the walk early.
    return true;
}

int GamePlayer::RecallAllShips()
{
    ShipCarcass* mothership = GetMothership();
    if (mothership == nullptr)
        return 0;
    // The answer is -1 for success, not 1. It can still be 0 with a mothership at hand, when the
    // reference is kept but the group is gone. What each flight answers is ignored.
    const bool recalled =
        ForEachFighterFlight([mothership](ShipFlight& flight) { flight.ComeToHangar(mothership); });
    return recalled ? -1 : 0;
}

BigShip* GamePlayer::GetBigShip()
{
    // A saved reference is bound to whatever object has its id, so the class is checked.
    ShipCarcass* mothership = GetMothership();
    return mothership != nullptr && mothership->IsKindOf(BigShip::GetStaticClassID())
               ? static_cast<BigShip*>(mothership)
               : nullptr;
}

BigShipHangar* GamePlayer::GetHangar()
{
    BigShip* mothership = GetBigShip();
    return mothership != nullptr ? mothership->GetHangar() : nullptr;
}

Inventory* GamePlayer::GetInventory()
{
    BigShip* mothership = GetBigShip();
    return mothership != nullptr ? mothership->GetInventory() : nullptr;
}

void GamePlayer::LaunchAllShips()
{
    // Every slot is asked: pilotless ships stay.
    if (BigShipHangar* hangar = GetHangar())
    {
        for (int i = 0; i < hangar->GetHangarCount(); ++i)
            hangar->LaunchShip(i);
    }
}

void GamePlayer::PlaceAllShipsIntoHangar()
{
    BigShipHangar* hangar = GetHangar();
    if (hangar == nullptr)
        return;
    // The walk over the flights cannot be broken off, so this shared flag ends the member loop
    // instead: after the first failure the remaining flights are still visited, but none of their
    // ships is touched.
    bool stopped = false;
    ForEachFighterFlight(
        [&](ShipFlight& flight)
        {
            for (auto it = flight.MembersBegin(); it != flight.MembersEnd() && !stopped; ++it)
            {
                ShipCarcass* ship = (*it)->GetShip();
                // Members without a ship, ships that are no interceptors and ships already in the
                // hangar are passed over, so calling this again does not dock a ship twice.
                if (ship == nullptr || !ship->IsKindOf(Interceptor::GetStaticClassID()) || hangar->Contains(ship))
                    continue;
                // A full hangar makes room by moving its first pilotless ship into the hold, which
                // the docking does.
                if (hangar->HasFreeSlot() == 0 && hangar->FindPilotlessSlot() < 0)
                {
                    LogError("GamePlayer::PlaceAllShipsIntoHangar(): нет места в ангаре для корабля('%s')\n",
                             ship->GetName().c_str());
                    stopped = true;
                }
                else if (hangar->DockShip(ship, 1) == 0)
                {
                    LogError("GamePlayer::PlaceAllShipsIntoHangar(): ошибка помещения корабля('%s') в ангар\n",
                             ship->GetName().c_str());
                    stopped = true;
                }
            }
        });
}

void GamePlayer::AwardKillExperience(ShipCarcass* victim, ShipCarcass* killer)
{
    // The group is tested here, before the script runs, so that no points are computed when there
    // is nobody to receive them.
    if (victim == nullptr || GetGroup() == nullptr)
        return;
    // The script gets one argument, the victim's threat, and gives two results, numbered from 1:
    // the killer's points, then everyone else's. They can be read only after Execute.
    ScriptParam call("CalculateExpPoints", 1, 2);
    call.PushNumber(victim->GetThreat());
    call.Execute();
    const auto killerPoints = static_cast<float>(call.GetNumber(1));
    const auto otherPoints = static_cast<float>(call.GetNumber(2));
    ForEachFighterFlight(
        [&](ShipFlight& flight)
        {
            for (auto it = flight.PilotsBegin(); it != flight.PilotsEnd(); ++it)
            {
                // Without the null test, a pilot with no ship would equal a null killer and be
                // given the killer's points. Every fighter pilot is told of the kill, whether or
                // not he made it.
                const bool isKiller = killer != nullptr && (*it)->GetShip() == killer;
                (*it)->GetPilot()->OnEnemyKilled(victim, isKiller, isKiller ? killerPoints : otherPoints);
            }
        });
}

void GamePlayer::GiveExperienceToAll(float points)
{
    // Pilots in the mothership's flight gain nothing here, as the walk skips that flight.
    ForEachFighterFlight(
        [points](ShipFlight& flight)
        {
            for (auto it = flight.PilotsBegin(); it != flight.PilotsEnd(); ++it)
                (*it)->GetPilot()->GainExperience(points);
        });
}

int GamePlayer::StartTrade(GameObject* shop)
{
    // The trade session belongs to the base screens, which this game does not have yet.
    static_cast<void>(shop);
    return 0;
}

bool GamePlayer::SavePlayerPart(StreamOut& out)
{
    // The order is the mothership reference, five zeros and the difficulty, and LoadPlayerPart
    // must read the same. A failed write does not stop the later ones, but it keeps the answer
    // false.
    bool ok = m_mothership.Save(out);
    // No mission tree (flag 0), an empty news list (its two counts), no trader stocks (two flags).
    for (int i = 0; i < 5; ++i)
        ok &= out.WriteInt32(0);
    ok &= out.WriteInt32(m_difficulty);
    return ok;
}

bool GamePlayer::LoadPlayerPart(StreamIn& in)
{
    bool ok = m_mothership.Load(in);
    // Each step stops at a part that is there: what follows it cannot be found.
    ok = ok && ReadAbsentPart(in, "a mission tree");
    // These two reads take the two counts of the empty news list; together with the mission tree
    // before and the stocks after, they match the five zeros written on saving.
    ok = ok && ReadAbsentPart(in, "news") && ReadAbsentPart(in, "news");
    ok = ok && ReadAbsentPart(in, "a black trader's stock") && ReadAbsentPart(in, "a trader's stock");
    // The difficulty is read only if everything before it was in order; otherwise the member keeps
    // the value it had.
    return ok && in.ReadInt32(m_difficulty);
}

bool GamePlayer::SaveState(StreamOut& out)
{
    // The team's state comes first and the player's part directly after it, the order in which
    // LoadState reads them; a failed team part leaves the player's part unwritten.
    return GameTeam::SaveState(out) && SavePlayerPart(out);
}

bool GamePlayer::LoadState(StreamIn& in)
{
    return GameTeam::LoadState(in) && LoadPlayerPart(in);
}

bool GamePlayer::MinimalSaveState(StreamOut& out)
{
    if (!GameTeam::MinimalSaveState(out))
        return false;
    // Called only for its side effect: it finds and keeps the mothership if nobody has asked for
    // it yet, so that the reference written next is not needlessly empty.
    GetMothership();
    return SavePlayerPart(out);
}

bool GamePlayer::MinimalLoadState(StreamIn& in)
{
    return GameTeam::MinimalLoadState(in) && LoadPlayerPart(in);
}
