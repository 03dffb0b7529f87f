#pragma once
// Ships of the test databases flown by pilots with their AI, over the ship
// fixture's root, and test strategies the tests place into a pilot AI's slots.

#include "ai/PilotAI.h"
#include "ai/Task.h"
#include "core/ClassFactory.h"
#include "core/ClassRegistry.h"
#include "core/Stream.h"
#include "pilots/GamePilot.h"
#include "script/Lua4.h"
#include "script/ScriptBase.h"
#include "ships/ShipFixture.h"

#include <functional>
#include <memory>

// A strategy of the tests: counts its calls and runs what the test asks in Process.
class ProbeStrategy final : public Strategy
{
public:
    static constexpr int32_t kId = 9950;
    static const ClassID& GetStaticClassID()
    {
        static const ClassID id(kId);
        return id;
    }
    const ClassID& GetClassID() const override { return GetStaticClassID(); }
    bool IsKindOf(const ClassID& id) const override
    {
        return id == GetStaticClassID() || Strategy::IsKindOf(id);
    }

    bool SaveState(StreamOut& out) override { return WriteSeparator(out) && out.WriteInt32(value); }
    bool LoadState(StreamIn& in) override { return ReadSeparator(in) && in.ReadInt32(value); }
    void Process(float dt) override
    {
        ++processed;
        lastDt = dt;
        if (onProcess)
            onProcess();
    }
    bool IsOver() override { return over; }
    String GetName() override { return String("Probe"); }
    void Stop() override { ++stopped; }

    std::function<void()> onProcess;
    bool over = false;
    int processed = 0;
    int stopped = 0;
    float lastDt = 0.0f;
    int32_t value = 0;
};
inline const ClassRegistrar kProbeStrategyRow(ProbeStrategy::kId, "ProbeStrategy", 109);

// Places a strategy into a pilot AI's slot and makes it current, as the strategies' own classes do.
struct PilotAITestAccess
{
    static ProbeStrategy& Place(PilotAI& ai, PilotAI::StrategySlot slot, bool current = true)
    {
        auto probe = std::make_unique<ProbeStrategy>();
        ProbeStrategy& placed = *probe;
        probe->Attach(&ai);
        ai.m_strategies[slot] = std::move(probe);
        if (current)
            ai.m_current = &placed;
        return placed;
    }
};

class AIFixture : public ShipFixture
{
protected:
    void SetUp() override
    {
        ShipFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        // A piloted ship asks the mission script for its speed and steering: these leave them.
        ASSERT_EQ(Lua4::DoString(ScriptBase::GetState(),
                                 "function ModifyShipMaxSpeed(p, v) return v end\n"
                                 "function ModifyShipSteeringPower(p, v) return v end\n"
                                 "function ModifyShieldRestoreSpeed(p, v) return v end\n"),
                  Lua4::kStatusOk);
    }

    static GamePilot* NewPilot(const char* name)
    {
        auto* pilot = new GamePilot(name);
        pilot->AssignUID();
        return pilot;
    }
    // A ship of the test database at the position with a new pilot of the name.
    TestShip* PilotedShip(const char* pilotName, const Vector3& position = Vector3::kZero)
    {
        TestShip* ship = MakeShip(position);
        ship->SetPilot(NewPilot(pilotName));
        return ship;
    }
    static PilotAI& AIOf(ShipCarcass& ship) { return *ship.GetPilot()->GetAI(); }
};
