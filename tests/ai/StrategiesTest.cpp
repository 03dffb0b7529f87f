// Standing, moving and patrolling on scripted services: what each strategy runs after the
// reports of a tick, when it is over, and the names it shows.
#include "ai/AIFixture.h"
#include "ai/AIParameters.h"
#include "ai/CommandKinds.h"
#include "ai/ScriptedServices.h"
#include "ai/StandMovePatrol.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
constexpr float kStrategyDt = 0.1f;

class StrategiesTest : public AIFixture
{
protected:
    void SetUp() override
    {
        AIFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        g_AIParameters->m_smallShipPositioningAccuracy = 20.0f;
        g_AIParameters->m_bigShipPositioningAccuracy = 80.0f;
        g_AIParameters->m_patrolSmallShipMotionAccuracy = 50.0f;
        g_AIParameters->m_patrolBigShipMotionAccuracy = 150.0f;
        g_AIParameters->m_maxUnderAttackTime = 4.0f;
        g_AIParameters->m_dirChangeTimeSpan = 1.0f;
        g_AIParameters->m_possibleDistanceToEnemy = 800.0f;
    }

    void QueueShot() { m_services.GetCommandQueue()->Push(std::make_unique<CommandIShootYou>(UniqID(5))); }
    void QueueBombardment(const Vector3& from)
    {
        m_services.GetCommandQueue()->Push(std::make_unique<CommandIBombardYou>(UniqID(5), from));
    }
    static std::string NameOf(Task& task) { return task.GetName().c_str(); }

    ScriptedServices m_services;
};

TEST_F(StrategiesTest, StandAnswersShotsOnlyFromAFearingInterceptorAndBombardmentsAlways)
{
    Stand stand;
    stand.Attach(&m_services);
    EXPECT_EQ(NameOf(stand), "Stand\\no_sub_task_defined");
    stand.Start(1);
    EXPECT_TRUE(m_services.bodyFlag);
    EXPECT_EQ(NameOf(stand), "Stand\\KeepLevel");

    // Both reports in one tick: the bombardment wins.
    QueueShot();
    QueueBombardment(Vector3(0.0f, 0.0f, -100.0f));
    stand.Process(kStrategyDt);
    EXPECT_EQ(stand.GetCurrentTask()->GetClassID().GetID(), 137);
    EXPECT_EQ(NameOf(stand), "Stand\\MissileResponse\\ComeTo");
    EXPECT_FALSE(m_services.bodyFlag);
    EXPECT_EQ(m_services.GetCommandQueue()->GetCount(), 0);

    // A shot at a ship that is no interceptor, or at a fearless pilot, changes nothing.
    const struct
    {
        bool interceptor;
        bool fearless;
        int32_t task;
    } cases[] = {{false, false, 122}, {true, true, 122}, {true, false, 123}};
    for (const auto& c : cases)
    {
        stand.Start(1);
        m_services.interceptor = c.interceptor;
        m_services.fearless = c.fearless;
        QueueShot();
        stand.Process(kStrategyDt);
        EXPECT_EQ(stand.GetCurrentTask()->GetClassID().GetID(), c.task) << c.interceptor << c.fearless;
    }
    EXPECT_EQ(NameOf(stand), "Stand\\UnderAttack");
    // An evasion that turns out over shows it until the next step takes Stand back to KeepLevel.
    m_services.fearless = true;
    EXPECT_EQ(NameOf(stand), "Stand\\UnderAttack\\IS_OVER");
    stand.Process(kStrategyDt);
    EXPECT_EQ(NameOf(stand), "Stand\\KeepLevel");
    EXPECT_TRUE(m_services.bodyFlag);
    EXPECT_FALSE(stand.IsOver());
}

TEST_F(StrategiesTest, MoveFliesToItsPointAndIsOverThere)
{
    Move move;
    move.Attach(&m_services);
    EXPECT_TRUE(move.IsOver());
    EXPECT_EQ(NameOf(move), "Move\\no_sub_task_defined");
    m_services.time = 3.0f;
    move.Start(Vector3(0.0f, 0.0f, 500.0f), 0);
    EXPECT_EQ(NameOf(move), "Move\\ComeTo");
    EXPECT_FALSE(move.IsOver());
    QueueShot();
    move.Process(kStrategyDt);
    EXPECT_GT(m_services.steeringCalls, 0);
    EXPECT_EQ(m_services.GetCommandQueue()->GetCount(), 0);
    m_services.position = Vector3(0.0f, 0.0f, 485.0f);
    move.Process(kStrategyDt);
    EXPECT_TRUE(move.IsOver());
    EXPECT_EQ(NameOf(move), "Move\\ComeTo");
}

// The route (0,0,0) -> (0,0,1000) -> (1000,0,1000), the ship put where each step should find it.
TEST_F(StrategiesTest, PatrolFliesItsRouteOnceOrInALoop)
{
    const std::vector<Vector3> route = {{0, 0, 0}, {0, 0, 1000}, {1000, 0, 1000}};
    Patrol patrol;
    patrol.Attach(&m_services);
    EXPECT_EQ(NameOf(patrol), "Patrol");
    patrol.Start({}, 0, 0);
    EXPECT_TRUE(patrol.IsOver());

    const struct
    {
        Vector3 position;
        int32_t index;
        bool over;
    } once[] = {
        {{0, 0, 21}, 0, false},    {{0, 0, 20}, 1, false},      {{0, 30, 1000}, 1, false},
        {{0, 19, 1000}, 2, false}, {{1000, 0, 1040}, 2, false}, {{1000, 0, 1020}, 2, true},
    };
    m_services.position = Vector3(0.0f, 0.0f, 500.0f);
    patrol.Start(route, 0, 0);
    EXPECT_EQ(NameOf(patrol), "Patrol\\ComeTo");
    for (const auto& step : once)
    {
        m_services.position = step.position;
        patrol.Process(kStrategyDt);
        EXPECT_EQ(patrol.GetIndex(), step.index) << step.position.x << " " << step.position.z;
        EXPECT_EQ(patrol.IsOver(), step.over) << step.position.x << " " << step.position.z;
    }

    // In a loop every point counts within 50, and after the last comes the first.
    const struct
    {
        Vector3 position;
        int32_t index;
    } looping[] = {
        {{0, 0, 49}, 1}, {{0, 0, 951}, 2}, {{1000, 0, 1060}, 2}, {{1000, 0, 1049}, 0}, {{0, 45, 0}, 1},
    };
    patrol.Start(route, 1, 0);
    for (const auto& step : looping)
    {
        m_services.position = step.position;
        patrol.Process(kStrategyDt);
        EXPECT_EQ(patrol.GetIndex(), step.index) << step.position.x << " " << step.position.z;
        EXPECT_FALSE(patrol.IsOver());
    }

    // A missile threat interrupts; once the response is over the route goes on to the same point.
    m_services.position = Vector3(0.0f, 0.0f, 500.0f);
    QueueBombardment(Vector3(0.0f, 0.0f, 600.0f));
    patrol.Process(kStrategyDt);
    EXPECT_EQ(NameOf(patrol), "Patrol\\MissileResponse\\ComeTo");
    m_services.position = Vector3(0.0f, 0.0f, 1300.0f);
    patrol.Process(kStrategyDt);
    EXPECT_EQ(NameOf(patrol), "Patrol\\ComeTo");
    EXPECT_EQ(patrol.GetIndex(), 1);
    const auto* comeTo = dynamic_cast<ComeTo*>(patrol.GetCurrentTask());
    ASSERT_NE(comeTo, nullptr);
    EXPECT_EQ(comeTo->GetDestination().z, 1000.0f);
}
} // namespace
