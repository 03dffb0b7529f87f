/*
 * Runs the traffic through a carrier's gate: flights wait in a ticket queue to dock, ships wait in
 * a launch queue to leave, and a locked gate holds launches back. The gate's points and radii are
 * read from two reference points on the carrier's mesh at each query. The outer one also names a
 * Lua dispatcher, which is run on first need and supplies the functions for hold points and
 * launches as well as one cached value. Update has to be called regularly, as it alone takes ships
 * out of the launch queue.
 */
#include "ai/HangarImplementation.h"

#include "ai/AIParameters.h"
#include "ai/CommandKinds.h"
#include "audio/SoundControlActive.h"
#include "core/Log.h"
#include "core/Stream.h"
#include "core/UniqID.h"
#include "engine/MeshObject.h"
#include "engine/RefPoint.h"
#include "forces/Control.h"
#include "forces/ShipFlight.h"
#include "forces/WellKnownNames.h"
#include "game/Root.h"
#include "pilots/GamePilot.h"
#include "script/ScriptParam.h"
#include "ships/hulls/BigCarcass.h"
#include "ships/hulls/FighterCarcasses.h"

#include <algorithm>

namespace
{
constexpr const char* kNoCarrier =
    "[HangarImplementation::HangarImplementation] при инициализации получен нулевой указатель на корабль-базу\n";
constexpr const char* kNoPoints = "[HangarImplementation::HangarImplementation] заданный корабль-база не содержит "
                                  "необходимых рефпоинтов HANGARIN и/или HANGAROUT либо заданы неверные параметры\n";
constexpr const char* kNoPointsForSize =
    "[HangarImplementation::HangarImplementation] заданный корабль-база не содержит необходимых рефпоинтов "
    "HANGARIN и/или HANGAROUT\n";
// The sound channel of the world's one-shot voices.
constexpr int32_t kVoiceChannel = 0;
// A launched ship flies without collisions this long.
constexpr float kLaunchNoCollisionTime = 1.0f;

// A script result that is no text reads as an empty name.
String NameOf(const char* text)
{
    return String(text != nullptr ? text : "");
}
} // namespace

HangarImplementation::HangarImplementation(BigShip* carrier) : m_carrier(carrier) {}

HangarImplementation::~HangarImplementation() = default;

int HangarImplementation::TakeTicket()
{
    const auto ticket = static_cast<int32_t>(UniqID::Next().Get());
    m_tickets.push_back(ticket);
    return ticket;
}

void HangarImplementation::LeaveQueue(int ticket)
{
    const auto found = std::find(m_tickets.begin(), m_tickets.end(), ticket);
    if (found == m_tickets.end())
        return;
    m_tickets.erase(found);
    // Only the holder may release, so the check keeps ReleaseGate from logging an error when a
    // flight that is merely waiting leaves.
    if (m_gateHolder == ticket)
        ReleaseGate(ticket);
}

Vector3 HangarImplementation::GetHoldPoint(int ticket)
{
    const auto found = std::find(m_tickets.begin(), m_tickets.end(), ticket);
    if (found == m_tickets.end())
    {
        LogError("Звено запрашивает рубеж свертывания до того, как было помещено в очередь в ангар.\n");
        return Vector3::kZero;
    }
    if (m_carrier == nullptr || m_carrier->GetMesh() == nullptr)
    {
        LogWarn("Корабль летит в ангар, которого уже не существует, либо отсутствует меш корабля\n");
        return Vector3::kZero;
    }
    // A run that fails leaves the flag at 0, so the next query tries again.
    if (m_dispatcherRun == 0)
        RunDispatcher();
    // The hold function gets the zero-based place in the queue. With tickets 41, 45 and 52, ticket
    // 45 passes 1, and passes 0 once 41 has left, so a flight should ask again as the queue moves.
    // The result is in the carrier's frame.
    const auto place = static_cast<float>(std::distance(m_tickets.begin(), found));
    return LocalToWorld(CallVectorFunction(m_holdFunction, &place));
}

bool HangarImplementation::TryLockGate(int ticket)
{
    // A ticket that already holds the gate gets false as well, because the gate is then locked. A
    // true result is therefore given once per lock, and the flight has to remember it.
    if (m_tickets.empty() || m_tickets.front() != ticket || IsGateLocked())
        return false;
    m_gateHolder = ticket;
    UniqID::RaiseCounter(static_cast<uint32_t>(ticket));
    return true;
}

void HangarImplementation::ReleaseGate(int ticket)
{
    if (!IsGateLocked() || m_gateHolder != ticket)
    {
        LogError("Нашлись умники, которые освобождают шлюз ангара из монопольного режима, при этом их тут и "
                 "рядом не стояло.\n");
        return;
    }
    m_gateHolder = 0;
}

bool HangarImplementation::FindRefs(const RefPoint*& inner, const RefPoint*& outer)
{
    const MeshObject* mesh = m_carrier != nullptr ? m_carrier->GetMesh() : nullptr;
    inner = mesh != nullptr ? mesh->FindRefPointByType(RefPoint::kHangarIn) : nullptr;
    outer = mesh != nullptr ? mesh->FindRefPointByType(RefPoint::kHangarOut) : nullptr;
    // Both points are required, and the outer one must name a dispatcher. The output pointers may
    // be set even when the result is false, so callers go by the result and not by the pointers.
    if (inner == nullptr || outer == nullptr || !outer->GetParameters().Has(String("Dispatcher")))
        return false;
    m_refsFound = 1;
    return true;
}

Vector3 HangarImplementation::LocalToWorld(const Vector3& local) const
{
    const MeshObject* mesh = m_carrier != nullptr ? m_carrier->GetMesh() : nullptr;
    // Without a mesh there is no frame to convert from, and the result is the world's origin.
    return mesh != nullptr ? mesh->GetWorldTransform().TransformPoint(local) : Vector3::kZero;
}

// Finds one of the two gate points, or logs why it cannot and returns null. The caller passes the
// line for missing points because position and size queries word it differently.
const RefPoint* HangarImplementation::GatePoint(bool outerPoint, const char* missingLine)
{
    const RefPoint* inner = nullptr;
    const RefPoint* outer = nullptr;
    if (m_carrier == nullptr)
    {
        LogError("%s", kNoCarrier);
        return nullptr;
    }
    if (!FindRefs(inner, outer))
    {
        LogError("%s", missingLine);
        return nullptr;
    }
    return outerPoint ? outer : inner;
}

Vector3 HangarImplementation::PointPosition(bool outerPoint)
{
    const RefPoint* point = GatePoint(outerPoint, kNoPoints);
    // Only the translation of the point's transform under the mesh's is wanted.
    return point != nullptr ? LocalToWorld(point->GetTransform().position) : Vector3::kZero;
}

float HangarImplementation::PointRadius(bool outerPoint)
{
    const RefPoint* point = GatePoint(outerPoint, kNoPointsForSize);
    // The point's x scale is taken as a diameter: a scale of 40 gives a radius of 20.
    return point != nullptr ? point->GetScale().x * 0.5f : 0.0f;
}

Vector3 HangarImplementation::GetInnerPoint()
{
    return PointPosition(false);
}

Vector3 HangarImplementation::GetOuterPoint()
{
    return PointPosition(true);
}

float HangarImplementation::GetOuterRadius()
{
    return PointRadius(true);
}

float HangarImplementation::GetInnerRadius()
{
    return PointRadius(false);
}

float HangarImplementation::GetDispatcherValue()
{
    // The point itself is not needed here; the call makes a carrier without a usable gate log its
    // error and answer 0 instead of a value cached earlier.
    if (GatePoint(true, kNoPointsForSize) == nullptr)
        return 0.0f;
    if (m_dispatcherRun == 0)
        RunDispatcher();
    return m_dispatcherValue;
}

void HangarImplementation::QueueLaunch(ShipCarcass* ship)
{
    if (ship == nullptr)
        return;
    // A ship already queued is left alone, so repeated calls neither launch it twice nor touch its
    // pilot again.
    for (GameObjectRef& entry : m_launchQueue)
    {
        if (entry.Get() == ship)
            return;
    }
    if (GamePilot* pilot = ship->GetPilot())
        pilot->SetLocationState(GamePilot::kLocationInSpace);
    m_launchQueue.emplace_back(ship);
}

// Works in two stages. The dispatcher returns three function names, for hold points, for the value
// and for the launch target. The value function is called right away and its result cached, while
// the other two names are kept and called whenever a point is needed.
bool HangarImplementation::RunDispatcher()
{
    const RefPoint* inner = nullptr;
    const RefPoint* outer = nullptr;
    if (!FindRefs(inner, outer))
        return false;
    String valueFunction;
    {
        // The names are copied out before the next call takes the script's stack.
        ScriptParam dispatcher(outer->GetParameter("Dispatcher").c_str(), 0, 3);
        dispatcher.Execute();
        m_holdFunction = NameOf(dispatcher.GetString(1));
        valueFunction = NameOf(dispatcher.GetString(2));
        m_launchFunction = NameOf(dispatcher.GetString(3));
    }
    ScriptParam value(valueFunction.c_str(), 0, 1);
    value.Execute();
    m_dispatcherValue = static_cast<float>(value.GetNumber(1));
    // Set only once the names and the value are in place. The flag is saved together with them, so
    // a loaded hangar goes on with the saved results and does not run the dispatcher again.
    m_dispatcherRun = 1;
    return true;
}

Vector3 HangarImplementation::CallVectorFunction(const String& name, const float* argument)
{
    // A null argument means a call without arguments; the declared count has to match what is
    // pushed.
    ScriptParam call(name.c_str(), argument != nullptr ? 1 : 0, 1);
    if (argument != nullptr)
        call.PushNumber(*argument);
    call.Execute();
    return call.GetVector3(1);
}

ShipCarcass* HangarImplementation::EntryShip(GameObjectRef& entry)
{
    // A loaded id is bound to whatever object has it.
    GameObject* object = entry.Get();
    // The kind is checked before the cast, so an entry bound to an object that is no ship is
    // treated like a gone one.
    return object != nullptr && object->IsKindOf(ShipCarcass::GetStaticClassID()) ? static_cast<ShipCarcass*>(object)
                                                                                   : nullptr;
}

void HangarImplementation::Update(float dt)
{
    // The launch timer stands still while the gate is locked or nobody waits, because this return
    // comes before it is counted down.
    if (m_carrier == nullptr || IsGateLocked() || m_launchQueue.empty())
        return;
    if (m_dispatcherRun == 0)
        RunDispatcher();
    // After a launch with a take-off time of 4 and steps of 0.5, the eighth step brings the timer
    // to 0 and lets the next ship go.
    m_launchTimer -= dt;
    // A gone ship would hold the queue for ever: its entry goes and the next one is looked at.
    while (!m_launchQueue.empty() && EntryShip(m_launchQueue.front()) == nullptr)
        m_launchQueue.pop_front();
    // The loop may have emptied the queue, so it is tested again. Past this line the front entry
    // is known to be a live ship, which is what allows it to be dereferenced below.
    if (m_launchQueue.empty() || m_launchTimer > 0.0f)
        return;
    m_launchTimer = g_AIParameters != nullptr ? g_AIParameters->m_takeOffTime : 0.0f;
    // The entry stays counted until the ship is out.
    Launch(*EntryShip(m_launchQueue.front()), m_launchQueue.size() == 1);
    m_launchQueue.pop_front();
}

// Puts one ship outside the gate and sends it on its way: it is placed and turned first, then
// pushed, then given a target to fly to, and its flight is told last, when the ship is already
// out. The caller must make sure that the carrier exists.
void HangarImplementation::Launch(ShipCarcass& ship, bool lastInQueue)
{
    const Vector3 outer = GetOuterPoint();
    // Runs from the inner point to the mouth, so the push leads out of the hangar.
    const Vector3 axis = outer - GetInnerPoint();
    // Two points in one place give no direction: the ship is put out without a push.
    const Vector3 out = axis.LengthSq() > 0.0f ? axis.GetNormalized() : Vector3::kZero;
    ship.SetPosition(outer, true);
    // The ship takes the carrier's orientation even when the gate's axis points elsewhere; only
    // the push follows the axis.
    ship.SetOrientation(m_carrier->GetOrientation(), true);
    if (ship.IsKindOf(Interceptor::GetStaticClassID()))
    {
        auto& fighter = static_cast<Interceptor&>(ship);
        fighter.OnLaunched();
        // The ship appears right at the carrier's gate, so its collisions are suspended until it
        // has had time to get clear.
        fighter.SuspendCollisionFor(kLaunchNoCollisionTime);
    }
    const float speed = g_AIParameters != nullptr ? g_AIParameters->m_takeOffSpeed : 0.0f;
    // The push is mass times take-off speed: a mass of 20 and a speed of 50 give 1000 along the
    // axis. Scaling by mass keeps heavy ships from leaving more slowly than light ones.
    ship.PushWholeBody(out * (ship.GetMass() * speed));

    // The launch function takes no argument and answers in the carrier's frame. The command lives
    // on the stack, which is enough because a receiver has it only for the length of the call.
    CommandManeuver away(LocalToWorld(CallVectorFunction(m_launchFunction, nullptr)), 0);
    ship.GetReceiver().OnCommand(&away);

    GamePilot* pilot = ship.GetPilot();
    // The voice line is played for the last ship in the queue only, so a group launched one after
    // another is announced once, and only on the player's side.
    if (lastInQueue && pilot != nullptr && pilot->GetSide() == GetPlayerTeamName())
    {
        if (SoundControlActive* sounds = Root::Find<SoundControlActive>())
            sounds->PlayVoice("s_ship_launched.wav", kVoiceChannel, 1.0f, 1);
    }
    if (ShipFlight* flight = ship.GetFlight())
    {
        ForceMessage launched(ForceMessage::MSG_SHIP_LAUNCHED, static_cast<int32_t>(ship.GetUniqID().Get()));
        flight->ProcessMessage(&launched);
    }
}

void HangarImplementation::KillQueuedShips()
{
    for (GameObjectRef& entry : m_launchQueue)
        entry.KillAndRelease();
    m_launchQueue.clear();
}

bool HangarImplementation::SaveState(StreamOut& out)
{
    // Each write stands before "&& written", so one failure does not skip the rest.
    bool written = out.WriteInt32(m_refsFound);
    written = out.WriteInt32(m_dispatcherRun) && written;
    written = out.WriteInt32(static_cast<int32_t>(m_tickets.size())) && written;
    for (const int32_t ticket : m_tickets)
        written = out.WriteInt32(ticket) && written;
    written = out.WriteInt32(static_cast<int32_t>(m_launchQueue.size())) && written;
    for (GameObjectRef& entry : m_launchQueue)
    {
        // A gone ship is written as none.
        const ShipCarcass* ship = EntryShip(entry);
        // A gone ship still takes up its slot, so the number of ids matches the count written
        // before them.
        written = out.WriteUInt32(ship != nullptr ? ship->GetUniqID().Get() : 0) && written;
    }
    written = out.WriteFloat(m_launchTimer) && written;
    written = out.WriteInt32(m_gateHolder) && written;
    written = out.WriteString(m_holdFunction) && written;
    written = out.WriteFloat(m_dispatcherValue) && written;
    return out.WriteString(m_launchFunction) && written;
}

bool HangarImplementation::LoadState(StreamIn& in)
{
    // Both queues are emptied first, so old entries never mix with loaded ones. Unlike saving,
    // loading stops at the first failed read and keeps what was read up to then.
    m_tickets.clear();
    m_launchQueue.clear();
    int32_t count = 0;
    if (!in.ReadInt32(m_refsFound) || !in.ReadInt32(m_dispatcherRun) || !in.ReadCount(count, 4))
        return false;
    for (int32_t i = 0; i < count; ++i)
    {
        int32_t ticket = 0;
        if (!in.ReadInt32(ticket))
            return false;
        // Tickets come from the same counter as object ids, so the counter is raised for each
        // loaded one; otherwise a later draw could repeat a ticket still in the queue.
        UniqID::RaiseCounter(static_cast<uint32_t>(ticket));
        m_tickets.push_back(ticket);
    }
    if (!in.ReadCount(count, 4))
        return false;
    for (int32_t i = 0; i < count; ++i)
    {
        if (!m_launchQueue.emplace_back().Load(in))
            return false;
    }
    if (!in.ReadFloat(m_launchTimer) || !in.ReadInt32(m_gateHolder))
        return false;
    UniqID::RaiseCounter(static_cast<uint32_t>(m_gateHolder));
    return in.ReadString(m_holdFunction) && in.ReadFloat(m_dispatcherValue) && in.ReadString(m_launchFunction);
}
