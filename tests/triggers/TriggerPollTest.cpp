#include "TriggerFixture.h"

namespace
{
// A trigger that counts its polls and the steps it was given, and can take itself out of the
// layer while it is polled.
class CountingTrigger final : public Trigger
{
public:
    int32_t UpdateTriggerState(float dt) override
    {
        order.push_back(this);
        steps.push_back(dt);
        if (leaveWhenPolled)
            LeaveAllLayers();
        return 1;
    }
    static inline std::vector<CountingTrigger*> order;
    std::vector<float> steps;
    bool leaveWhenPolled = false;

protected:
    bool TransferFields(TriggerRecord&) override { return true; }
};

class TriggerPollTest : public TriggerFixture
{
protected:
    void SetUp() override
    {
        TriggerFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        CountingTrigger::order.clear();
    }
    // Feeds the steps in turn; the calls (1-based) after which the trigger had been polled.
    std::vector<int> CallsThatPolled(CountingTrigger& trigger, const std::vector<float>& steps)
    {
        std::vector<int> calls;
        for (size_t call = 0; call < steps.size(); ++call)
        {
            const size_t before = trigger.steps.size();
            m_game->PollTriggers(steps[call]);
            if (trigger.steps.size() != before)
                calls.push_back(static_cast<int>(call) + 1);
        }
        return calls;
    }
};

TEST_F(TriggerPollTest, PollsWhenThreeSecondsOfGameTimeGatheredAndDropsTheRest)
{
    auto* trigger = Make<CountingTrigger>();
    EXPECT_TRUE(CallsThatPolled(*trigger, std::vector<float>(6, 2.0f)).empty()) << "no session";
    ASSERT_EQ(m_game->InitGame(), 1);

    struct Case
    {
        const char* what;
        std::vector<float> steps;
        std::vector<int> polls;
    } cases[] = {
        {"steps of 2", std::vector<float>(6, 2.0f), {2, 4, 6}},
        {"paused", std::vector<float>(200, 0.0f), {}},
        {"ticks of 1/16", std::vector<float>(96, 0.0625f), {48, 96}},
        {"one long step", {7.5f, 2.9f, 0.1f}, {1, 3}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CallsThatPolled(*trigger, c.steps), c.polls) << c.what;
    for (const float step : trigger->steps)
        EXPECT_EQ(step, 3.0f) << "the fixed period, not the time gathered";
}

TEST_F(TriggerPollTest, WalksTheLayerInOrderAndGoesOnPastATriggerThatLeavesIt)
{
    ASSERT_EQ(m_game->InitGame(), 1);
    auto* first = Make<CountingTrigger>();
    auto* leaving = Make<CountingTrigger>();
    auto* last = Make<CountingTrigger>();
    leaving->leaveWhenPolled = true;
    m_game->PollTriggers(3.0f);
    ASSERT_EQ(CountingTrigger::order.size(), 3u);
    // The layer's order, whichever end it adds at; each one once.
    EXPECT_NE(CountingTrigger::order[0], CountingTrigger::order[1]);
    EXPECT_NE(CountingTrigger::order[1], CountingTrigger::order[2]);
    EXPECT_NE(CountingTrigger::order[0], CountingTrigger::order[2]);
    CountingTrigger::order.clear();
    m_game->PollTriggers(3.0f);
    EXPECT_EQ(CountingTrigger::order.size(), 2u);
    EXPECT_EQ(first->steps.size(), 2u);
    EXPECT_EQ(last->steps.size(), 2u);
}

TEST_F(TriggerPollTest, ATimerOfSevenSecondsFiresOnTheThirdPollOfTheGame)
{
    ASSERT_EQ(m_game->InitGame(), 1);
    auto* timer = MakeActive<TriggerOnTime>();
    timer->SetTime(7.0f);
    std::vector<int> raisedAt;
    for (int tick = 1; tick <= 48 * 4; ++tick)
    {
        const size_t before = events.size();
        m_game->PollTriggers(0.0625f);
        if (events.size() != before)
            raisedAt.push_back(tick);
    }
    EXPECT_EQ(raisedAt, std::vector<int>{144});
}
} // namespace
