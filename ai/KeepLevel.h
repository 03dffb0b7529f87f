#pragma once
// The endless tasks a strategy runs while it has nothing else to do; only
// their owner ends them, by stopping them. FollowLeader holds a wingman at its
// place in the flight's formation. KeepLevel holds a standing ship level on its
// heading and lets its body come to rest (the body's rest detection is on while
// it runs); on the player's mothership its module collector draws cargo in, also
// while the game is paused.
//
// Records (after the separator): FollowLeader its follow device, KeepLevel its
// level device.

#include "ai/ModuleCollector.h"
#include "ai/SkipperDevices.h"
#include "ai/Task.h"

class FollowLeader final : public TaskKind<132>
{
public:
    void Attach(PilotServices* services) override;
    void Start() {}
    void Process(float dt) override;
    bool IsOver() override { return false; }
    String GetName() override { return String("FollowLeader"); }
    void Stop() override {}
    bool SaveState(StreamOut& out) override;
    bool LoadState(StreamIn& in) override;

private:
    FollowDevice m_follow;
};

class KeepLevel final : public TaskKind<122>
{
public:
    void Attach(PilotServices* services) override;
    // The body's rest detection on.
    void Start();
    void Process(float dt) override;
    bool IsOver() override { return false; }
    String GetName() override { return String("KeepLevel"); }
    // The collector stopped and the body's rest detection off.
    void Stop() override;
    bool SaveState(StreamOut& out) override;
    bool LoadState(StreamIn& in) override;

    const ModuleCollector& GetCollector() const { return m_collector; }

private:
    LevelDevice m_level;
    ModuleCollector m_collector;
};
