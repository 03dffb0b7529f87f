#pragma once
// What the forces' tests share: a listener that records what it is told, into
// a log of stages shared with the recording controls and parent force, so a test
// sees the order in which a message passes them.

#include "core/GameObject.h"
#include "core/Vector3.h"
#include "forces/Control.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The vectors agree within a hundredth.
inline void ExpectNearVector(const Vector3& actual, const Vector3& expected, const std::string& what = "")
{
    EXPECT_NEAR(actual.x, expected.x, 1e-2f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-2f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-2f) << what;
}

// The stages a message passed, by name and kind, in order.
struct StageLog
{
    std::vector<std::string> stages;
    void Add(const std::string& stage, const ForceMessage& message)
    {
        stages.push_back(stage + ":" + std::to_string(message.kind));
    }
};

class RecordingListener final : public ForceListener
{
public:
    explicit RecordingListener(StageLog* log = nullptr, std::string name = "listener")
        : m_log(log), m_name(std::move(name))
    {
    }

    void OnMessage(ForceMessage* message) override
    {
        messages.push_back(*message);
        if (m_log != nullptr)
            m_log->Add(m_name, *message);
    }
    void OnPairDestroyed() override { ++destroyedCalls; }

    std::vector<ForceMessage> messages;
    int destroyedCalls = 0;

private:
    StageLog* m_log;
    std::string m_name;
};

// A force control that records and answers what the test asks.
class RecordingControl final : public ForceControl
{
public:
    RecordingControl(StageLog* log, std::string name, int answer = 1)
        : m_log(log), m_name(std::move(name)), m_answer(answer)
    {
    }
    int ProcessMessage(ForceMessage* message) override
    {
        if (m_log != nullptr)
            m_log->Add(m_name, *message);
        return m_answer;
    }

private:
    StageLog* m_log;
    std::string m_name;
    int m_answer;
};

// A parent force (a group's place in the climb): a game object with a receiver of kind 5 that
// records its own handling and ends the climb.
class ParentForce final : public GameObject, public ControlPair
{
public:
    explicit ParentForce(StageLog* log, std::string fullName = "Team/Group")
        : ControlPair(new RecordingControl(log, "parent-ai"), new RecordingControl(log, "parent-ui")),
          m_log(log), m_fullName(std::move(fullName))
    {
    }
    int32_t GetKind() const override { return 5; }
    int ProcessMessage(ForceMessage* message) override
    {
        if (ControlPair::ProcessMessage(message) == 0)
            return 0;
        senders.push_back(message->sender);
        if (m_log != nullptr)
            m_log->Add("parent", *message);
        return 1;
    }
    int DispatchMessage(ForceMessage*) override { return 1; }
    String GetFullName() override { return String(m_fullName.c_str()); }

    std::vector<ControlPair*> senders;

private:
    StageLog* m_log;
    std::string m_fullName;
};
