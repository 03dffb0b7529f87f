// The receivers of the forces: kinds, the pair's stages, force controls and listeners.
#include "forces/Control.h"
#include "ForcesTestSupport.h"
#include "forces/FlightControls.h"
#include "forces/GroupControls.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Converts the literals to strings so that a comparison with log.stages goes by text and not by
// pointer.
std::vector<std::string> Stages(std::initializer_list<const char*> names)
{
    return std::vector<std::string>(names.begin(), names.end());
}

// IsKind reaches one step up and no further: the flight AI control answers to 6 and to its base 2
// but not to 0, although a plain force control, kind 2, does answer to 0.
TEST(ForceControlKinds, EachClassAnswersItsKindAndItsDirectBaseOnly)
{
    Control root;
    ControlPair pair(nullptr, nullptr);
    ForceControl control;
    FlightAIControl ai;
    FlightUIControl ui;
    GroupAIControl groupAI;
    GroupUIControl groupUI;
    TeamAIControl teamAI;
    TeamUIControl teamUI;
    struct Case
    {
        const Control* receiver;
        int32_t kind;
        std::vector<int32_t> trueFor;
    };
    const Case cases[] = {
        {&root, 0, {0}},       {&pair, 1, {1, 0}},     {&control, 2, {2, 0}},
        {&ai, 6, {6, 2}},      {&ui, 7, {7, 2}},       {&groupAI, 8, {8, 2}},
        {&groupUI, 9, {9, 2}}, {&teamAI, 10, {10, 2}}, {&teamUI, 11, {11, 2}},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.receiver->GetKind(), c.kind);
        // The range also asks for 3, 4 and 5, which no receiver in the table has, so each must
        // answer 0 there.
        for (int32_t k = 0; k <= 11; ++k)
        {
            const bool expected = std::find(c.trueFor.begin(), c.trueFor.end(), k) != c.trueFor.end();
            EXPECT_EQ(c.receiver->IsKind(k), expected ? 1 : 0) << "kind " << c.kind << " asked " << k;
        }
    }
}

TEST(ControlPairMessages, ThePrimaryThenTheSecondaryThenTheListenersInAttachOrder)
{
    StageLog log;
    // Both controls are handed to the pair and the test deletes neither. The log is declared
    // before the pair so that it outlives everything that writes to it.
    ControlPair pair(new RecordingControl(&log, "ai"), new RecordingControl(&log, "ui"));
    RecordingListener first(&log, "first");
    RecordingListener second(&log, "second");
    first.Attach(&pair);
    second.Attach(&pair);
    ForceMessage message(ForceMessage::MSG_VISIBLE_CHANGED);
    EXPECT_EQ(pair.ProcessMessage(&message), 1);
    // An entry is the receiver's name and the number of the message kind, so one message leaves
    // four entries here, all ending in 7.
    EXPECT_EQ(log.stages, Stages({"ai:7", "ui:7", "first:7", "second:7"}));
    EXPECT_EQ(pair.DispatchMessage(&message), 0);
}

TEST(ControlPairMessages, ARefusingControlStopsTheMessageThere)
{
    struct Case
    {
        int primaryAnswer;
        int secondaryAnswer;
        std::vector<std::string> stages;
    };
    // In the first row the primary answers 0, so neither the secondary nor the listener hears the
    // message. In the second the primary lets it pass and the secondary stops it, so only the
    // listener is left out.
    const Case cases[] = {
        {0, 1, Stages({"ai:1"})},
        {1, 0, Stages({"ai:1", "ui:1"})},
    };
    for (const Case& c : cases)
    {
        StageLog log;
        ControlPair pair(new RecordingControl(&log, "ai", c.primaryAnswer),
                         new RecordingControl(&log, "ui", c.secondaryAnswer));
        RecordingListener listener(&log);
        listener.Attach(&pair);
        ForceMessage message(ForceMessage::MSG_FORCE_CHANGED);
        EXPECT_EQ(pair.ProcessMessage(&message), 0);
        EXPECT_EQ(log.stages, c.stages);
    }
}

TEST(ForceControlDispatch, WithoutAnOwnerNothingIsCalled)
{
    ForceControl control;
    ForceMessage message(ForceMessage::MSG_SELECTION_CHANGED, 1);
    EXPECT_EQ(control.GetOwner(), nullptr);
    EXPECT_EQ(control.DispatchMessage(&message), 0);
    // Processing answers 1 even without an owner: a plain force control refuses nothing, so as
    // part of a pair it lets the message go on.
    EXPECT_EQ(control.ProcessMessage(&message), 1);
}

TEST(ForceControlDispatch, TheOwnerProcessesTheMessageAndAnswersItsDispatch)
{
    StageLog log;
    // The raw pointer is kept because the test still calls the control after handing it to the
    // pair.
    auto* control = new ForceControl();
    ControlPair pair(control, new RecordingControl(&log, "ui"));
    control->SetOwner(&pair);
    RecordingListener listener(&log);
    listener.Attach(&pair);
    ForceMessage message(ForceMessage::MSG_SELECTION_CHANGED, 1);
    // A plain pair dispatches nothing further.
    EXPECT_EQ(control->DispatchMessage(&message), 0);
    // The primary is a plain force control and writes no entry, so the log starts with the
    // secondary. As a dispatch without an owner also answers 0, it is this log that proves the
    // message reached the pair.
    EXPECT_EQ(log.stages, Stages({"ui:2", "listener:2"}));
    ASSERT_EQ(listener.messages.size(), 1u);
    EXPECT_EQ(listener.messages[0].words[0], 1);
}

TEST(ObjectListeners, DestroyingThePairTellsEachListenerOnceAndLeavesThemDetached)
{
    // Held by pointer so that the pair can be destroyed first, while both listeners are still
    // attached.
    auto first = std::make_unique<RecordingListener>();
    auto second = std::make_unique<RecordingListener>();
    auto pair = std::make_unique<ControlPair>(nullptr, nullptr);
    first->Attach(pair.get());
    second->AttachToForce(pair.get());
    EXPECT_EQ(pair->GetListeners().GetCount(), 2);
    pair.reset();
    EXPECT_EQ(first->destroyedCalls, 1);
    EXPECT_EQ(second->destroyedCalls, 1);
    EXPECT_EQ(first->GetPair(), nullptr);
    // Their own destruction touches no freed pair (the sanitizer build watches).
    first.reset();
    second.reset();
}

TEST(ObjectListeners, DestroyingAListenerTakesItOutOfThePairsList)
{
    ControlPair pair(nullptr, nullptr);
    auto gone = std::make_unique<RecordingListener>();
    RecordingListener stays;
    gone->Attach(&pair);
    stays.Attach(&pair);
    gone.reset();
    ASSERT_EQ(pair.GetListeners().GetCount(), 1);
    // The listener attached first is the one destroyed, so the remaining one moves from index 1 to
    // 0.
    EXPECT_EQ(pair.GetListeners().GetItem(0), &stays);
}

TEST(ObjectListeners, AttachingAgainMovesTheListener)
{
    ControlPair first(nullptr, nullptr);
    ControlPair second(nullptr, nullptr);
    RecordingListener listener;
    listener.Attach(&first);
    listener.Attach(&first);
    // Attaching to the same pair twice leaves one entry, so a message is not heard twice.
    EXPECT_EQ(first.GetListeners().GetCount(), 1);
    listener.Attach(&second);
    EXPECT_EQ(first.GetListeners().GetCount(), 0);
    EXPECT_EQ(second.GetListeners().GetCount(), 1);
    EXPECT_EQ(listener.GetPair(), &second);
    // A null force leaves it detached.
    listener.AttachToForce(static_cast<ControlPair*>(nullptr));
    EXPECT_EQ(listener.GetPair(), nullptr);
    EXPECT_EQ(second.GetListeners().GetCount(), 0);
}

TEST(ObjectListeners, AListenerMayDetachAnotherWhileItIsTold)
{
    ControlPair pair(nullptr, nullptr);
    struct Detacher final : ForceListener
    {
        std::unique_ptr<RecordingListener>* victim = nullptr;
        // Destroys the next listener in the list while the pair is still going through it. The
        // list shrinks from three to two and the last listener moves from index 2 to 1, where a
        // plain index walk would step over it.
        void OnMessage(ForceMessage*) override { victim->reset(); }
        void OnPairDestroyed() override {}
    } detacher;
    auto victim = std::make_unique<RecordingListener>();
    RecordingListener last;
    detacher.victim = &victim;
    detacher.Attach(&pair);
    victim->Attach(&pair);
    last.Attach(&pair);
    ForceMessage message(ForceMessage::MSG_FORCE_CHANGED);
    pair.ProcessMessage(&message);
    // Exactly one message: the last listener is neither skipped nor told twice after the removal.
    EXPECT_EQ(last.messages.size(), 1u);
}
} // namespace
