#pragma once
// Short tasks that take a ship out of danger or towards its source.
// UnderAttack weaves at full thrust in random directions near the heading for
// AI.ini "maxUnderAttackTime" seconds; RetreatingFromShip flies away from a
// ship, scattered inside a cone, until the gap between the hulls reaches a
// distance; MissileResponse flies towards where a missile threat came from,
// blurred by "enemyDistortionRadius", and throws away the commands that arrive
// meanwhile.
//
// Records (after the separator): UnderAttack its heading device, the time left,
// the time of the last change and the direction; RetreatingFromShip the
// distance, the sector, the retreat point and its ComeTo (the ship is not kept,
// so a loaded retreat ends at its next step); MissileResponse the destination
// and its ComeTo.

#include "ai/ComeTo.h"
#include "ai/SkipperDevices.h"
#include "ai/Task.h"
#include "core/GameObjectRef.h"

class UnderAttack final : public TaskKind<123>
{
public:
    void Attach(PilotServices* services) override;
    // Picks a new direction in the next step.
    void Start();
    void Process(float dt) override;
    // The time is up, or the pilot fears nothing.
    bool IsOver() override;
    String GetName() override { return String("UnderAttack"); }
    void Stop() override {}
    bool SaveState(StreamOut& out) override;
    bool LoadState(StreamIn& in) override;

    const Vector3& GetDirection() const { return m_direction; }
    float GetTimeLeft() const { return m_timeLeft; }

private:
    HeadingDevice m_heading;
    float m_timeLeft = 0.0f;
    float m_lastChange = 0.0f;
    Vector3 m_direction;
};

class RetreatingFromShip final : public TaskKind<142>
{
public:
    void Attach(PilotServices* services) override;
    bool IsAttached() const override { return Task::IsAttached() && m_comeTo.IsAttached(); }
    // Away from the ship inside the cone of the half-angle (radians), until the gap is distance.
    void Start(BaseCarcass* ship, float distance, float sector);
    void Process(float dt) override;
    // The ship is lost, or the gap has reached the distance.
    bool IsOver() override;
    String GetName() override { return String("RetreatingFromShip\\") + m_comeTo.GetName(); }
    void Stop() override { m_comeTo.Stop(); }
    bool SaveState(StreamOut& out) override;
    bool LoadState(StreamIn& in) override;

    const ComeTo& GetComeTo() const { return m_comeTo; }

private:
    GameObjectRef m_ship;
    float m_distance = 0.0f;
    float m_sector = 0.0f;
    Vector3 m_point;
    ComeTo m_comeTo;
};

class MissileResponse final : public TaskKind<137>
{
public:
    void Attach(PilotServices* services) override;
    bool IsAttached() const override { return Task::IsAttached() && m_comeTo.IsAttached(); }
    // Towards the point the threat came from, "possibleDistanceToEnemy" away.
    void Start(const Vector3& threat);
    void Process(float dt) override;
    bool IsOver() override { return m_comeTo.IsOver(); }
    String GetName() override { return String("MissileResponse\\") + m_comeTo.GetName(); }
    void Stop() override { m_comeTo.Stop(); }
    bool SaveState(StreamOut& out) override;
    bool LoadState(StreamIn& in) override;

    const Vector3& GetDestination() const { return m_destination; }

private:
    Vector3 m_destination;
    ComeTo m_comeTo;
};
