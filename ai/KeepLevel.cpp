/*
 * Fills idle time with two tasks that pass each step on to embedded devices. Attach has to come
 * first, because without services neither steers. Only the devices are saved, so a pull in
 * progress is not part of the record.
 */
#include "ai/KeepLevel.h"

#include "ai/PilotServices.h"
#include "core/Stream.h"

namespace
{
const TaskRegistration<FollowLeader> kFollowLeaderRegistration("FollowLeader");
const TaskRegistration<KeepLevel> kKeepLevelRegistration("KeepLevel");
} // namespace

void FollowLeader::Attach(PilotServices* services)
{
    Task::Attach(services);
    m_follow.Attach(services);
}

void FollowLeader::Process(float dt)
{
    if (dt == 0.0f || !IsAttached())
        return;
    Vector3 place;
    Vector3 velocity;
    GetServices()->GetFormationPosition(&place, &velocity);
    m_follow.Process(place, velocity, dt);
}

bool FollowLeader::SaveState(StreamOut& out)
{
    bool ok = WriteSeparator(out);
    return m_follow.SaveState(out) && ok;
}

bool FollowLeader::LoadState(StreamIn& in)
{
    // The device is read even after a bad separator; the failure still reaches the caller through
    // the result.
    bool ok = ReadSeparator(in);
    return m_follow.LoadState(in) && ok;
}

void KeepLevel::Attach(PilotServices* services)
{
    Task::Attach(services);
    m_level.Attach(services);
    m_collector.SetServices(services);
}

void KeepLevel::Start()
{
    if (IsAttached())
        GetServices()->SetBodyFlag();
}

void KeepLevel::Stop()
{
    // The collector is stopped even without services, since its beam and looping sound would
    // otherwise outlive the task's run.
    m_collector.Stop();
    if (IsAttached())
        GetServices()->ClearBodyFlag();
}

void KeepLevel::Process(float dt)
{
    m_collector.Process(dt);
    if (dt != 0.0f && IsAttached())
        m_level.Process(dt);
}

bool KeepLevel::SaveState(StreamOut& out)
{
    bool ok = WriteSeparator(out);
    return m_level.SaveState(out) && ok;
}

bool KeepLevel::LoadState(StreamIn& in)
{
    bool ok = ReadSeparator(in);
    return m_level.LoadState(in) && ok;
}
