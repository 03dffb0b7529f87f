/*
 * Keeps references to the selected flights and passes orders on to those still alive. A flight
 * that dies leaves its reference in the list until Purge, so GetCount may count dead ones while
 * ForEachLive skips them. Add and Remove keep the list in step with the flight's own Select and
 * Deselect. Save and Load share one record order: the selection, the number of groups, then the
 * groups.
 */
#include "interface/ShipSelection.h"

#include "audio/SoundControlActive.h"
#include "core/IndexedList.h"
#include "core/Log.h"
#include "core/Quaternion.h"
#include "core/Rand.h"
#include "core/Stream.h"
#include "forces/GamePlayer.h"
#include "forces/ShipFlight.h"
#include "forces/TeamManager.h"
#include "forces/WellKnownNames.h"
#include "game/Root.h"
#include "script/ScriptParam.h"
#include "ships/hulls/BaseCarcass.h"
#include "ships/hulls/ShipCarcass.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr int32_t kVoiceChannel = 0;
// A flight is saved as its 32-bit id, a group as its count before them.
constexpr int64_t kIdBytes = 4;
constexpr float kNoTurnDistance = 0.1f;

// The references hold general objects and the cast is unchecked, so the lists must contain flights
// alone.
ShipFlight* FlightOf(GameObjectRef& ref)
{
    return static_cast<ShipFlight*>(ref.Get());
}

bool LoadFlights(GameObjectRefList& list, StreamIn& in)
{
    int32_t count = 0;
    // The count is checked against the bytes left before anything is built: with 40 bytes left, 10
    // flights pass and 11 are refused, the list still untouched.
    if (!in.ReadInt32(count) || count < 0 || count > in.BytesLeft() / kIdBytes)
        return false;
    list.clear();
    // Appends an empty reference and fills it from the stream. A failure midway leaves the list
    // partly read.
    for (int32_t i = 0; i < count; ++i)
        if (!AppendRef(list, nullptr).Load(in))
            return false;
    return true;
}

bool SaveFlights(const GameObjectRefList& list, StreamOut& out)
{
    bool written = out.WriteInt32(static_cast<int32_t>(list.size()));
    // Save stands before the && so that one failed write does not skip the flights after it; the
    // result still stays false.
    for (const std::unique_ptr<GameObjectRef>& ref : list)
        written = ref->Save(out) && written;
    return written;
}
} // namespace

bool ShipSelection::CanAdd(ShipFlight* flight)
{
    return flight != nullptr && IndexOf(flight) < 0 && flight->GetTeamName() == GetPlayerTeamName();
}

bool ShipSelection::Add(ShipFlight* flight)
{
    if (SoundControlActive* sound = Root::Find<SoundControlActive>())
        sound->EnableChannel(kVoiceChannel, 0);
    // CanAdd comes first, so Select is called only on a flight that may join. A 0 from Select
    // leaves the list as it was.
    if (!CanAdd(flight) || flight->Select() == 0)
        return false;
    // With A and B selected, adding the mothership's flight M gives M, A, B; another flight would
    // go behind B.
    if (flight->GetName() == GetMothershipFlightName())
        m_flights.insert(m_flights.begin(), std::make_unique<GameObjectRef>(flight));
    else
        AppendRef(m_flights, flight);
    // The pilots' speech comes with the pilot manager's speech table.
    return true;
}

bool ShipSelection::Remove(ShipFlight* flight)
{
    // The index is found before Deselect and used after it, so Deselect must not change m_flights.
    const int32_t index = IndexOf(flight);
    if (index < 0)
        return false;
    flight->Deselect();
    m_flights.erase(m_flights.begin() + index);
    return true;
}

void ShipSelection::Clear()
{
    for (const std::unique_ptr<GameObjectRef>& ref : m_flights)
        if (ShipFlight* flight = FlightOf(*ref))
            flight->Deselect();
    m_flights.clear();
}

int32_t ShipSelection::Purge()
{
    std::erase_if(m_flights, [](const std::unique_ptr<GameObjectRef>& ref) { return ref->Get() == nullptr; });
    return GetCount();
}

int32_t ShipSelection::IndexOf(const ShipFlight* flight) const
{
    // Without this test a null argument could match a reference whose Peek gives null.
    if (flight == nullptr)
        return -1;
    for (size_t i = 0; i < m_flights.size(); ++i)
        if (m_flights[i]->Peek() == flight)
            return static_cast<int32_t>(i);
    return -1;
}

bool ShipSelection::IsSingle(ShipFlight* flight)
{
    // Only a list of one is cleaned here: two references, one of them dead, still count as two and
    // give false until Purge.
    if (m_flights.size() == 1 && m_flights.front()->Get() == nullptr)
        m_flights.clear();
    return m_flights.size() == 1 && m_flights.front()->Peek() == flight;
}

ShipFlight* ShipSelection::GetFlight(int32_t index)
{
    return static_cast<ShipFlight*>(GameObjectRefIterator(m_flights, index).GetObject());
}

// Walks the list in its order and passes over dead references without removing them. The order
// runs in the middle of the walk, so it must not add or remove selected flights.
template <class Order> void ShipSelection::ForEachLive(Order order)
{
    for (GameObjectRefIterator it(m_flights, 0); it.IsValid(); ++it)
        if (auto* flight = static_cast<ShipFlight*>(it.GetObject()))
            order(*flight);
}

Vector3 ShipSelection::GetCenter()
{
    Vector3 sum;
    int32_t count = 0;
    ForEachLive(
        [&](ShipFlight& flight)
        {
            sum += flight.GetCenter();
            ++count;
        });
    // Only live flights are counted: centres at x 0 and 10 beside a dead reference give 5. The
    // test also avoids dividing by zero.
    return count > 0 ? sum.Divide(static_cast<float>(count)) : Vector3::kZero;
}

// Gathers the live flights, asks the script function for as many places, turns those places
// towards the target and sends each flight to its own.
void ShipSelection::FormationMoveTo(const Vector3& target, int32_t engage)
{
    std::vector<ShipFlight*> live;
    Vector3 centre;
    float radius = 0.0f;
    // The order of live decides who gets which place, so a live mothership's flight, being first
    // in the list, takes place 1.
    ForEachLive(
        [&](ShipFlight& flight)
        {
            live.push_back(&flight);
            centre += flight.GetCenter();
            radius = std::max(radius, flight.GetFormationRadius());
        });
    if (live.empty())
        return;
    centre = centre.Divide(static_cast<float>(live.size()));
    const auto count = static_cast<int32_t>(live.size());
    ScriptParam call("group_formation", 2, 1);
    // The spacing comes from the widest flight: radii of 30 and 50 pass 100, with 2 as the count.
    call.PushNumber(2.0f * radius);
    call.PushNumber(static_cast<float>(count));
    call.Execute();
    // The formation's +Z turns onto the horizontal way to the target, +Y staying up.
    const Vector3 way{target.x - centre.x, 0.0f, target.z - centre.z};
    // A way along +X gives atan2(1, 0), a quarter turn about Y. At 0.1 or less the way has no
    // useful direction and the places stay unturned.
    const Quaternion turn = way.Length() > kNoTurnDistance
                                ? Quaternion::FromAxisAngle(Vector3::kAxisY, std::atan2(way.x, way.z))
                                : Quaternion::kIdentity;
    for (int32_t m = 1; m <= count; ++m)
    {
        // A flight without a place of its own in the answer goes to the target itself.
        Vector3 place;
        if (call.GetTableVector3Checked(1, m, place))
            turn.Rotate(place);
        else
            place = Vector3::kZero;
        // The places are offsets from the target, so they are turned first and the target added
        // after. The table counts from 1 and live from 0, hence m - 1.
        live[static_cast<size_t>(m - 1)]->MoveTo(target + place, engage);
    }
    ChooseFlightAndPlayAcknowledgement(kAckMove);
}

void ShipSelection::Approach(BaseCarcass* object)
{
    ForEachLive([object](ShipFlight& flight) { flight.MoveToObject(object); });
    ChooseFlightAndPlayAcknowledgement(kAckMove);
}

void ShipSelection::Escort(BaseCarcass* object)
{
    ForEachLive([object](ShipFlight& flight) { flight.Escort(object); });
    ChooseFlightAndPlayAcknowledgement(kAckMove);
}

void ShipSelection::Attack(BaseCarcass* target)
{
    ForEachLive([target](ShipFlight& flight) { flight.Attack(target); });
    ChooseFlightAndPlayAcknowledgement(kAckAttack);
}

void ShipSelection::AttackList(IndexedList<BaseCarcass>& targets)
{
    ForEachLive([&targets](ShipFlight& flight) { flight.AttackList(targets); });
    ChooseFlightAndPlayAcknowledgement(kAckAttack);
}

void ShipSelection::AttackMissile(BaseCarcass* target)
{
    ForEachLive([target](ShipFlight& flight) { flight.AttackMissile(target); });
    ChooseFlightAndPlayAcknowledgement(kAckAttack);
}

void ShipSelection::AttackMissileList(IndexedList<BaseCarcass>& targets)
{
    ForEachLive([&targets](ShipFlight& flight) { flight.AttackMissileList(targets); });
    ChooseFlightAndPlayAcknowledgement(kAckAttack);
}

void ShipSelection::AttackFlight(ShipFlight* flight)
{
    if (flight == nullptr)
        return;
    IndexedList<ShipCarcass> ships;
    flight->CollectShips(ships);
    IndexedList<BaseCarcass> targets;
    // The ships are copied into a list of the base type because IndexedList<ShipCarcass> does not
    // convert to IndexedList<BaseCarcass>, which AttackList takes.
    for (auto it = ships.Begin(); it != ships.End(); ++it)
        targets.Append(*it);
    AttackList(targets);
}

void ShipSelection::ComeToHangar(BaseCarcass* carrier)
{
    // Unlike the move and attack orders, this one, ComeToPortal and StopFlights ask for no
    // acknowledgement.
    ForEachLive([carrier](ShipFlight& flight) { flight.ComeToHangar(carrier); });
}

void ShipSelection::SendToBase()
{
    TeamManager* teams = Root::GetTeamManager();
    GamePlayer* player = teams != nullptr ? teams->GetGamePlayer() : nullptr;
    if (ShipCarcass* mothership = player != nullptr ? player->GetMothership() : nullptr)
        ComeToHangar(mothership);
}

void ShipSelection::ComeToPortal(BaseCarcass* portal)
{
    ForEachLive([portal](ShipFlight& flight) { flight.ComeToPortal(portal); });
}

void ShipSelection::StopFlights(int32_t mode)
{
    ForEachLive([mode](ShipFlight& flight) { flight.Stop(mode); });
}

void ShipSelection::ChooseFlightAndPlayAcknowledgement(int32_t kind)
{
    // An empty selection must leave here, since the remainder below would divide by zero.
    if (m_flights.empty())
        return;
    const int32_t count = GetCount();
    // Nothing can take the flight or its leader between one look and the next on one thread, so
    // of the three failures only this one happens.
    const int32_t index = Rand() % count;
    // The choice runs over dead references too: of 3 references a random 7 picks index 1, and if
    // that flight is dead GetFlight gives null and the failure is logged.
    ShipFlight* flight = GetFlight(index);
    // The pilots' speech comes with the pilot manager's speech table: a leader chosen is not heard yet.
    if (flight != nullptr && flight->GetLeaderPilot() != nullptr)
        return;
    Log("ShipSelection::ChooseFlightAndPlayAcknowledgement(*) [c] flight_list.Count() == %d flightIndex == "
        "%d "
        "ack.== %d\n",
        count, index, kind);
}

void ShipSelection::ClearGroups()
{
    for (GameObjectRefList& group : m_groups)
        group.clear();
}

bool ShipSelection::Save(StreamOut& out) const
{
    bool written = SaveFlights(m_flights, out);
    written = out.WriteInt32(kGroupCount) && written;
    for (const GameObjectRefList& group : m_groups)
        written = SaveFlights(group, out) && written;
    return written;
}

bool ShipSelection::Load(StreamIn& in)
{
    m_flights.clear();
    if (!LoadFlights(m_flights, in))
        return false;
    int32_t groups = 0;
    // Fewer groups than kGroupCount are accepted: with 4 in the record, the last 6 stay empty
    // after ClearGroups. More would index past the array. A refusal here comes after the selection
    // has already been replaced.
    if (!in.ReadInt32(groups) || groups < 0 || groups > kGroupCount)
        return false;
    ClearGroups();
    for (int32_t i = 0; i < groups; ++i)
        if (!LoadFlights(m_groups[static_cast<size_t>(i)], in))
            return false;
    return true;
}
