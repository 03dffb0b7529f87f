#include "TriggerFixture.h"

#include <functional>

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
        if (whenPolled)
            whenPolled();
        return 1;
    }
    static inline std::vector<CountingTrigger*> order;
    std::vector<float> steps;
    bool leaveWhenPolled = false;
    std::function<void()> whenPolled;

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

// The poll keeps the layer's order from one poll to the next; after each kind of change to the
// layer, between polls or by a trigger's own poll, a poll visits what a walk of the layer's links
// as they stand then finds.
TEST_F(TriggerPollTest, EachPollVisitsTheLayerAsItStandsAfterEveryKindOfChange)
{
    ASSERT_EQ(m_game->InitGame(), 1);
    LayerManager& layers = *Root::Find<LayerManager>();
    std::vector<CountingTrigger*> made;
    for (int i = 0; i < 6; ++i)
        made.push_back(Make<CountingTrigger>());
    const auto layerOrder = [&layers] {
        std::vector<CountingTrigger*> found;
        for (const LayerLink* link = layers.GetLayer(LAYER_TRIGGERS)->GetFirstLink(); link != nullptr; link = link->next)
        {
            if (auto* trigger = dynamic_cast<CountingTrigger*>(GameObject::FromLayerItem(link->item)))
                found.push_back(trigger);
        }
        return found;
    };
    auto* plain = new GameObject();
    auto* deleted = new CountingTrigger();
    CountingTrigger* madeByAPoll = nullptr;

    const struct
    {
        const char* change;
        std::function<void()> between;
        // Set on made[1], which the walk meets before made[0]: the trigger it takes out is not
        // polled, the one it makes is met at the next poll.
        std::function<void()> whenPolled;
    } cases[] = {
        {"none", [] {}, nullptr},
        {"a trigger made", [&] { made.push_back(Make<CountingTrigger>()); }, nullptr},
        {"a trigger leaves the layer", [&] { made[3]->LeaveAllLayers(); }, nullptr},
        {"it joins again", [&] { layers.AddToLayer(LAYER_TRIGGERS, *made[3]); }, nullptr},
        {"another object joins", [&] { layers.AddToLayer(LAYER_TRIGGERS, *plain); }, nullptr},
        {"a trigger deleted", [&] { delete deleted; }, nullptr},
        {"a poll takes a later trigger out", [] {}, [&] { made[0]->LeaveAllLayers(); }},
        {"a poll puts it back and makes one",
         [] {},
         [&] {
             layers.AddToLayer(LAYER_TRIGGERS, *made[0]);
             madeByAPoll = Make<CountingTrigger>();
         }},
        {"none after them", [] {}, nullptr},
    };
    for (const auto& c : cases)
    {
        c.between();
        made[1]->whenPolled = c.whenPolled;
        std::vector<CountingTrigger*> expected = layerOrder();
        if (c.whenPolled)
            std::erase(expected, made[0]);
        CountingTrigger::order.clear();
        m_game->PollTriggers(3.0f);
        EXPECT_EQ(CountingTrigger::order, expected) << c.change;
    }
    ASSERT_NE(madeByAPoll, nullptr);
    EXPECT_EQ(madeByAPoll->steps.size(), 1u) << "polled from the poll after the one that made it";
    plain->LeaveAllLayers();
    delete plain;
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
