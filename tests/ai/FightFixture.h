#pragma once
// The fight tasks' fixture: a scripted own ship with the AI.ini values of the
// fight Parts set, targets of the test databases, and a ship class that keeps
// the commands it is handed (a kind of interceptor), so the tests see each
// notice and duel result.

#include "ai/AIFixture.h"
#include "ai/AIParameters.h"
#include "ai/CommandKinds.h"
#include "ai/ScriptedServices.h"
#include "core/MathUtil.h"
#include "core/MemoryStream.h"
#include "core/StreamBytes.h"
#include "game/ObjectLinkResolver.h"
#include "script/Lua4.h"
#include "script/ScriptBase.h"
#include "ships/physics/KinematicCarcass.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// The class ids of the tasks the fight tests look for.
constexpr int32_t kUnderAttackId = 123;
constexpr int32_t kChaseId = 124;
constexpr int32_t kAttackId = 125;
constexpr int32_t kFalseAttackId = 126;
constexpr int32_t kDestroyTargetId = 127;
constexpr int32_t kFollowLeaderId = 132;
constexpr int32_t kAvoidCollisionId = 136;

// The class id of the running task, -1 for none.
inline int32_t IdOf(const Task* task)
{
    return task != nullptr ? task->GetClassID().GetID() : -1;
}

class DuelShip final : public ShipCarcass
{
public:
    static constexpr int32_t kId = 9963;
    DuelShip() : ShipCarcass("DuelShip") { SetVariableName("DuelShip"); }

    static const ClassID& GetStaticClassID()
    {
        static const ClassID id(kId);
        return id;
    }
    const ClassID& GetClassID() const override { return GetStaticClassID(); }
    // Its registered parent makes it a kind of interceptor.
    bool IsKindOf(const ClassID& id) const override
    {
        return ClassRegistry::Instance().Is_A(id.GetID(), kId);
    }
    bool SaveState(StreamOut& out) override { return ShipCarcass::SaveState(out); }
    bool LoadState(StreamIn& in) override { return ShipCarcass::LoadState(in); }
    bool MinimalSaveState(StreamOut& out) override { return ShipCarcass::MinimalSaveState(out); }
    bool MinimalLoadState(StreamIn& in) override { return ShipCarcass::MinimalLoadState(in); }
    int OnCommand(Command* command) override
    {
        received.push_back(command->Clone());
        return 1;
    }

    // The type bits of the commands handed so far.
    std::vector<int> Types() const
    {
        std::vector<int> types;
        for (const std::unique_ptr<Command>& command : received)
            types.push_back(command->GetCommandType());
        return types;
    }

    std::vector<std::unique_ptr<Command>> received;
};
inline const ClassRegistrar kDuelShipRow(DuelShip::kId, "DuelShip", 6);
inline const ClassFactoryRegistrar kDuelShipCreator(ClassID(DuelShip::kId), &CreateNew<DuelShip>);

class FightFixture : public AIFixture
{
protected:
    void SetUp() override
    {
        AIFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        WriteCarcasses(ShipElement("TestShip", "testship", ShipValues()) +
                       ShipElement("Interceptor", "fighter", ShipValues()) +
                       ShipElement("Corvette", "corvette", ShipValues()) +
                       ShipElement("DuelShip", "duelship", ShipValues()));
        AIParameters& p = *g_AIParameters;
        p.m_targetingMinTargetSpeed = 5.0f;
        p.m_targetingAreaMinDistance = 80.0f;
        p.m_targetingAreaMaxDistance = 400.0f;
        p.m_targetingAngle = 30.0f * kDegreesToRadians;
        p.m_attackTimeLimit = 10.0f;
        p.m_falseTargetingMinTargetSpeed = 5.0f;
        p.m_falseTargetingAreaMinDistance = 150.0f;
        p.m_falseTargetingAreaMaxDistance = 500.0f;
        p.m_falseTargetingAngle = 45.0f * kDegreesToRadians;
        p.m_falseAttackTimeLimit = 6.0f;
        p.m_destroyBigShipWithFighterMinDistance = 150.0f;
        p.m_destroyBigShipWithFighterMaxDistance = 600.0f;
        p.m_destroyBigShipWithFighterNextAttackPointSector = 40.0f;
        p.m_keepDistance = 500.0f;
        p.m_collisionAvoidanceDistance = 2.0f;
        p.m_maxUnderAttackTime = 3.0f;
        own.closeCombatDistance = 350.0f;
        own.pilotUID = UniqID::Next();
    }

    // A ship of the duel class at the position, flown by a new pilot.
    DuelShip* Opponent(const Vector3& position, bool piloted = true)
    {
        auto* ship = static_cast<DuelShip*>(m_modules->CreateCarcass("duelship"));
        EXPECT_NE(ship, nullptr);
        ship->SetPosition(position, true);
        if (piloted)
            ship->SetPilot(NewPilot("opponent"));
        return ship;
    }
    static void DefineHooks(const char* lua)
    {
        ASSERT_EQ(Lua4::DoString(ScriptBase::GetState(), lua), Lua4::kStatusOk);
    }
    static void SetVelocity(BaseCarcass& carcass, const Vector3& velocity)
    {
        carcass.GetBody().SetVelocity(Vector3d(velocity.x, velocity.y, velocity.z));
    }
    // Queues a copy of the command for the scripted ship's next step.
    static void Queue(ScriptedServices& services, const Command& command)
    {
        static_cast<CommandQueue*>(services.GetCommandQueue())->Push(command.Clone());
    }

    // The task's record has the size, reads into the copy (its references bound) and is written
    // again byte for byte; cut short anywhere it is refused.
    static void ExpectRoundTrip(Task& task, Task& copy, size_t bytes)
    {
        MemoryStream out(0);
        ASSERT_TRUE(task.SaveState(out));
        const std::vector<unsigned char> record = Drain(out);
        EXPECT_EQ(record.size(), bytes) << task.GetClassID().GetID();
        ObjectLinkResolver resolver;
        MemoryStream in = StreamOf(record);
        ASSERT_TRUE(copy.LoadState(in));
        resolver.ResolveAll();
        MemoryStream again(0);
        ASSERT_TRUE(copy.SaveState(again));
        EXPECT_EQ(Drain(again), record) << task.GetClassID().GetID();
        for (size_t cut = 0; cut < record.size(); cut += 4)
        {
            MemoryStream shortIn = StreamOf(std::vector<unsigned char>(record.begin(), record.begin() + cut));
            EXPECT_FALSE(copy.LoadState(shortIn)) << task.GetClassID().GetID() << " cut at " << cut;
        }
    }

    ScriptedServices own;
};
