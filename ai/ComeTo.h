#pragma once
// Flying to a point. ComeTo steers for its destination with the skipper of the
// ship's kind and, when the look-ahead finds something in the way, hands the
// steering to its AvoidCollision until the way is free; it is over within
// AI.ini "smallShipPositioningAccuracy" (a big ship "bigShipPositioningAccuracy")
// of the point. ApproachingShip closes in on another ship to a surface gap by
// sending its ComeTo 300 units ahead towards it every step.
//
// Records: ComeTo the separator, the small and big skipper, the state, the way
// timer, the avoidance, the destination and a spare float (0 unless loaded);
// ApproachingShip the separator, its ComeTo, the target's UniqID and the gap.

#include "ai/AvoidCollision.h"
#include "ai/SkipperDevices.h"
#include "ai/Task.h"
#include "core/GameObjectRef.h"

class BaseCarcass;

class ComeTo final : public TaskKind<131>
{
public:
    // The accuracies and the skippers' arrival distances (half of them) come from AI.ini now.
    ComeTo();

    void Attach(PilotServices* services) override;
    // Start: the new destination; a running detour follows it.
    void UpdateDestination(const Vector3& point);
    // Sends the ship afresh: a running detour is dropped.
    void SetDestination(const Vector3& point);
    void Process(float dt) override;
    bool IsOver() override;
    String GetName() override;
    void Stop() override {}
    bool SaveState(StreamOut& out) override;
    bool LoadState(StreamIn& in) override;

    const Vector3& GetDestination() const { return m_destination; }
    bool IsAvoiding() const { return m_state == kAvoiding; }
    const AvoidCollision& GetAvoidance() const { return m_avoidCollision; }

private:
    static constexpr int32_t kFlying = 0;
    static constexpr int32_t kAvoiding = 1;

    // What every tick reads comes first.
    float m_smallAccuracy;
    float m_bigAccuracy;
    int32_t m_state = kFlying;
    Vector3 m_destination;
    ShipSkippers m_skippers;
    AvoidCollision m_avoidCollision;
    // Kept in the record only.
    PeriodTimer m_wayChecker{0.99f};
    // A place in the record that nothing sets or reads; 0 unless a load brought another value.
    float m_reserved = 0.0f;
};

class ApproachingShip final : public TaskKind<143>
{
public:
    ApproachingShip() = default;

    void Attach(PilotServices* services) override;
    bool IsAttached() const override { return Task::IsAttached() && m_comeTo.IsAttached(); }
    // Holds the target and flies towards it until the gap between the hulls is at most distance.
    void Start(BaseCarcass* target, float distance);
    void Process(float dt) override;
    // The target is lost or the gap is reached.
    bool IsOver() override;
    String GetName() override { return String("ApproachingShip\\") + m_comeTo.GetName(); }
    void Stop() override { m_comeTo.Stop(); }
    bool SaveState(StreamOut& out) override;
    bool LoadState(StreamIn& in) override;

    const ComeTo& GetComeTo() const { return m_comeTo; }

private:
    // 300 ahead of the ship towards the live target; the ship's own position otherwise.
    Vector3 ApproachPoint();

    ComeTo m_comeTo;
    GameObjectRef m_target;
    float m_distance = 0.0f;
};
