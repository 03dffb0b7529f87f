#pragma once
// The timing base of the GUI's effects: an effect waits, then runs in steps at a
// fixed interval until its kind finishes the run, and then waits again or rests
// by its repeat kind ("FX_Repeat"): NONE rests until its owner starts it, RANDOM
// waits a random time between "FX_RepeatMin" and "FX_RepeatMax", CONSTANT waits
// "FX_RepeatMin".

#include <cstdint>

class INIFile;

class GUIFX
{
public:
    // Flag bits.
    static constexpr uint32_t kRunning = 0x1;
    static constexpr uint32_t kWaiting = 0x2;
    // Repeat kinds.
    static constexpr int32_t kRepeatNone = 0;
    static constexpr int32_t kRepeatRandom = 1;
    static constexpr int32_t kRepeatConstant = 2;

    using StartHook = void (*)();
    using FinishHook = void (*)(GUIFX* effect);
    using StepHook = void (*)(float step);

    // Idle, every time and setting 0.
    GUIFX() = default;
    // Panels and texts delete their effect through this base.
    virtual ~GUIFX() = default;

    // Reads "FX_Delay", "FX_RepeatMin", "FX_RepeatMax" and "FX_Repeat" (absent keys keep their
    // values), clears the flags and schedules the first run; false without a file or section name.
    virtual bool LoadFromINI(const INIFile* ini, const char* section);
    // Step timer and run time 0, idle; then waiting again unless the repeat kind is NONE.
    virtual void Reset();
    // Begins a run: timers 0, running, the start hook.
    virtual void Start();
    // Ends a run: the finish hook, timers 0, the next run scheduled.
    virtual void Finish();
    // Ends a run like Finish and leaves the effect idle whatever its repeat kind.
    virtual void Stop();
    // Advances the wait (starting the run when it is over) or the run; true when a step is due.
    virtual bool Update(float step);
    // Draws the effect at a position; the base draws nothing.
    virtual void Draw(int32_t x, int32_t y);

    // Clears running; waiting and a new interval by the repeat kind (NONE: idle).
    void ScheduleRepeat();
    // The repeat kind of a keyword: upper-cased, the first of "NONE", "RANDOM", "CONSTANT" that it
    // holds; 0 for an empty text or no match.
    static int32_t ParseRepeatKind(const char* text);

    uint32_t GetFlags() const { return m_flags; }
    bool IsRunning() const { return (m_flags & kRunning) != 0; }
    bool IsWaiting() const { return (m_flags & kWaiting) != 0; }
    int32_t GetRepeatKind() const { return m_repeatKind; }
    float GetInterval() const { return m_interval; }
    float GetRunTime() const { return m_runTime; }
    float GetStepDelay() const { return m_stepDelay; }
    void SetStepDelay(float delay) { m_stepDelay = delay; }
    void SetRepeat(int32_t kind, float min, float max);
    void SetHooks(StartHook start, FinishHook finish, StepHook step);

protected:
    // Copies the timing settings (delay, repeat kind and range, hooks) of another effect.
    void CopySettings(const GUIFX& other);

    uint32_t m_flags = 0;
    int32_t m_repeatKind = kRepeatNone;
    float m_repeatMin = 0.0f;
    float m_repeatMax = 0.0f;
    float m_stepDelay = 0.0f;
    StartHook m_startHook = nullptr;
    FinishHook m_finishHook = nullptr;
    StepHook m_stepHook = nullptr;
    float m_waited = 0.0f;
    float m_stepTimer = 0.0f;
    float m_runTime = 0.0f;
    float m_interval = 0.0f;
};
