#include "ai/AvoidCollision.h"

#include "ai/AIParameters.h"
#include "ai/PilotServices.h"
#include "core/Quaternion.h"
#include "core/Stream.h"
#include "engine/MeshObject.h"
#include "ships/hulls/BaseCarcass.h"

#include <array>
#include <span>

namespace
{
const TaskRegistration<AvoidCollision> kAvoidCollisionRegistration("AvoidCollision");

constexpr float kAvoidDegree = 0.017453292f;
// Candidates at 0, 10, ... 100 degrees; past them the way goes straight sideways, so a way turned
// further is not asked.
constexpr int kAvoidCandidates = 11;
} // namespace

void ShipSkippers::Attach(PilotServices* services)
{
    m_small.Attach(services);
    m_big.Attach(services);
}

void ShipSkippers::Steer(const Vector3& point, float dt)
{
    if (m_big.GetServices()->IsBigShip())
        m_big.Process(point, dt);
    else
        m_small.Process(point, dt);
}

bool ShipSkippers::Save(StreamOut& out)
{
    bool ok = m_small.SaveState(out);
    return m_big.SaveState(out) && ok;
}

bool ShipSkippers::Load(StreamIn& in)
{
    bool ok = m_small.LoadState(in);
    return m_big.LoadState(in) && ok;
}

AvoidCollision::AvoidCollision() : m_skippers(3.0f, 0.17453292f, 5.0f, 0.08726647f) {}

void AvoidCollision::Attach(PilotServices* services)
{
    Task::Attach(services);
    m_skippers.Attach(services);
}

void AvoidCollision::Start(const Vector3& point)
{
    m_target = point;
    m_timer = 0.0f;
    m_done = 0;
}

bool AvoidCollision::CheckWay()
{
    PilotServices& services = *GetServices();
    BaseCarcass* obstacle = services.FindObstacleOnWay(m_target);
    if (obstacle == nullptr)
        return false;
    const Vector3 ship = services.GetPosition();
    const Vector3 way = m_target - ship;
    const Vector3 centre = obstacle->GetMesh() != nullptr
                               ? obstacle->GetMesh()->GetBoundingSphere(kSceneKindMesh).centre
                               : obstacle->GetPosition();
    Vector3 away = ProjectPointOnLine(ship, way, centre) - obstacle->GetPosition();
    // A centre on the line names no side: go up (or along z for a vertical way).
    if (away.Length() < 0.001f)
        away = GetUpVector(way);
    Vector3 axis = way.GetNormalized().Cross(away.GetNormalized());
    axis = axis.Length() < 0.0001f ? Vector3(0.0f, 0.0f, 1.0f) : axis.GetNormalized();
    std::array<Vector3, kAvoidCandidates> points;
    size_t count = 0;
    for (int k = 0; k < kAvoidCandidates; ++k)
    {
        Vector3 turned = way;
        Quaternion::FromAxisAngle(axis, static_cast<float>(10 * k) * kAvoidDegree).Rotate(turned);
        const Vector3 point = ship + turned;
        // The way not turned at all lands on the target again, whose obstacle is known already.
        if (point.x == m_target.x && point.y == m_target.y && point.z == m_target.z)
            continue;
        points[count] = point;
        ++count;
    }
    const size_t free = services.FindFreeWay(std::span(points.data(), count));
    if (free < count)
    {
        m_waypoint = points[free];
        return true;
    }
    // Straight sideways, away from the obstacle, as far as the target is.
    m_waypoint = services.GetPosition() + away.GetNormalized() * way.Length();
    return true;
}

void AvoidCollision::Process(float dt)
{
    if (dt == 0.0f || m_done != 0)
        return;
    PilotServices& services = *GetServices();
    m_timer -= dt;
    if (m_timer > 0.0f)
    {
        // Between checks the ship coasts once it is within its own size of the waypoint.
        if ((m_waypoint - services.GetPosition()).Length() > services.GetSize())
            m_skippers.Steer(m_waypoint, dt);
        return;
    }
    m_timer = GetAIParameter(&AIParameters::m_wayCheckFrequency);
    if (services.IsCollided())
        services.ClearCollided();
    if (!CheckWay())
    {
        m_done = 1;
        return;
    }
    m_skippers.Steer(m_waypoint, dt);
}

bool AvoidCollision::SaveState(StreamOut& out)
{
    bool ok = WriteSeparator(out);
    ok = m_skippers.Save(out) && ok;
    ok = out.WriteVector3(m_target) && ok;
    ok = out.WriteVector3(m_waypoint) && ok;
    ok = out.WriteFloat(m_timer) && ok;
    return out.WriteInt32(m_done) && ok;
}

bool AvoidCollision::LoadState(StreamIn& in)
{
    bool ok = ReadSeparator(in);
    ok = m_skippers.Load(in) && ok;
    ok = in.ReadVector3(m_target) && ok;
    ok = in.ReadVector3(m_waypoint) && ok;
    ok = in.ReadFloat(m_timer) && ok;
    return in.ReadInt32(m_done) && ok;
}
