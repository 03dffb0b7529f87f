/*
 * Runs an effect through three states held in m_flags: idle, waiting and running. ScheduleRepeat
 * picks the wait, Update counts it down and calls Start, and a run then yields steps until
 * something calls Finish, which schedules the next wait. Update itself never ends a run. The hooks
 * are optional and are called at the start, at each step and at the end.
 */
#include "gui/GUIFX.h"

#include "core/INIFile.h"
#include "core/Rand.h"
#include "core/String.h"

#include <iterator>

namespace
{
// The repeat keywords in the order they are tried; the index is the kind.
constexpr const char* kRepeatKinds[] = {"NONE", "RANDOM", "CONSTANT"};
} // namespace

bool GUIFX::LoadFromINI(const INIFile* ini, const char* section)
{
    if (ini == nullptr || section == nullptr || section[0] == '\0')
        return false;
    m_stepDelay = ini->GetFloat(section, "FX_Delay", m_stepDelay);
    m_repeatMin = ini->GetFloat(section, "FX_RepeatMin", m_repeatMin);
    m_repeatMax = ini->GetFloat(section, "FX_RepeatMax", m_repeatMax);
    if (ini->HasKey(section, "FX_Repeat"))
        m_repeatKind = ParseRepeatKind(ini->GetString(section, "FX_Repeat", String()).c_str());
    m_flags = 0;
    ScheduleRepeat();
    return true;
}

int32_t GUIFX::ParseRepeatKind(const char* text)
{
    if (text == nullptr || text[0] == '\0')
        return kRepeatNone;
    String upper(text);
    upper.ToUpper();
    for (int32_t kind = 0; kind < static_cast<int32_t>(std::size(kRepeatKinds)); ++kind)
    {
        if (upper.Find(kRepeatKinds[kind]) >= 0)
            return kind;
    }
    return kRepeatNone;
}

void GUIFX::ScheduleRepeat()
{
    m_flags &= ~kRunning;
    switch (m_repeatKind)
    {
    case kRepeatNone:
        m_flags &= ~kWaiting;
        break;
    case kRepeatRandom:
    {
        m_flags |= kWaiting;
        m_waited = 0.0f;
        // Whole hundredths of a second between min and max.
        const int32_t steps = static_cast<int32_t>((m_repeatMax - m_repeatMin) * 100.0f);
        // With min 1.0 and max 3.0 there are 200 steps; a remainder of 199 gives 2.99, so max
        // itself is not reached. A range under one hundredth, or a reversed one, uses min and
        // avoids a remainder by zero.
        m_interval = steps > 0 ? m_repeatMin + static_cast<float>(Rand() % steps) * 0.01f : m_repeatMin;
        break;
    }
    case kRepeatConstant:
        m_flags |= kWaiting;
        m_waited = 0.0f;
        m_interval = m_repeatMin;
        break;
    default:
        m_interval = 0.0f;
        break;
    }
}

void GUIFX::Reset()
{
    m_stepTimer = 0.0f;
    m_runTime = 0.0f;
    m_flags &= ~(kRunning | kWaiting);
    if (m_repeatKind != kRepeatNone)
    {
        ScheduleRepeat();
        m_flags = kWaiting;
    }
}

void GUIFX::Start()
{
    m_stepTimer = 0.0f;
    m_runTime = 0.0f;
    m_flags = (m_flags & ~kWaiting) | kRunning;
    if (m_startHook)
        m_startHook();
}

// The hook runs before the timers are cleared and can still read the run time. A Start made inside
// it does not last, because ScheduleRepeat clears the running flag.
void GUIFX::Finish()
{
    if (m_finishHook)
        m_finishHook(this);
    m_stepTimer = 0.0f;
    m_runTime = 0.0f;
    ScheduleRepeat();
}

void GUIFX::Stop()
{
    Finish();
    // Finish may have set the waiting flag for the next run, so it is cleared afterwards.
    m_flags &= ~(kRunning | kWaiting);
}

bool GUIFX::Update(float step)
{
    // The update that ends the wait returns false; the run's time counts from the next one.
    if (IsWaiting())
    {
        m_waited += step;
        if (m_waited >= m_interval)
            Start();
        return false;
    }
    if (!IsRunning())
        return false;
    m_stepTimer += step;
    m_runTime += step;
    if (m_stepTimer < m_stepDelay)
        return false;
    // The excess is dropped: with a delay of 0.1 and updates of 0.06, the second reaches 0.12,
    // gives a step and restarts from 0. The hook gets the last update's time, not the sum.
    m_stepTimer = 0.0f;
    if (m_stepHook)
        m_stepHook(step);
    return true;
}

void GUIFX::Draw(int32_t, int32_t) {}

// Takes effect at the next scheduling; a wait already begun keeps its interval.
void GUIFX::SetRepeat(int32_t kind, float min, float max)
{
    m_repeatKind = kind;
    m_repeatMin = min;
    m_repeatMax = max;
}

void GUIFX::SetHooks(StartHook start, FinishHook finish, StepHook step)
{
    m_startHook = start;
    m_finishHook = finish;
    m_stepHook = step;
}

// Flags, timers and interval are not copied, so the receiver's current state goes on until it is
// scheduled or started.
void GUIFX::CopySettings(const GUIFX& other)
{
    m_repeatKind = other.m_repeatKind;
    m_repeatMin = other.m_repeatMin;
    m_repeatMax = other.m_repeatMax;
    m_stepDelay = other.m_stepDelay;
    m_startHook = other.m_startHook;
    m_finishHook = other.m_finishHook;
    m_stepHook = other.m_stepHook;
}
