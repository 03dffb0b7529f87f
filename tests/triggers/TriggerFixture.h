#pragma once
// World triggers over the group fixture's teams, flights and piloted ships of
// size 10 (spheres of radius 5 round their positions): the triggers' layer as
// the game makes it, the game that polls it, and a receiver that records every
// raised event and gives the answer the test sets (1: a script trigger fired).

#include "core/MemoryStream.h"
#include "core/StreamBytes.h"
#include "engine/MeshObject.h"
#include "forces/GroupFixture.h"
#include "game/Game.h"
#include "game/ObjectLinkResolver.h"
#include "triggers/ObjectTriggers.h"
#include "triggers/VolumeTriggers.h"

#include <utility>
#include <vector>

struct RaisedEvent
{
    int32_t event;
    uint32_t object;
    bool operator==(const RaisedEvent&) const = default;
};

class TriggerFixture : public GroupFixture
{
protected:
    void SetUp() override
    {
        GroupFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        Root::Find<LayerManager>()->CreateLayer(LAYER_TRIGGERS, nullptr, nullptr, false, false, false);
        m_game = Root::GetGame();
        ASSERT_NE(m_game, nullptr);
        Trigger::SetEventReceiver([this](std::unique_ptr<TriggerEvent> event) {
            events.push_back({event->GetValue(), event->GetObjectID().Get()});
            return answer;
        });
    }
    void TearDown() override
    {
        Trigger::SetEventReceiver(nullptr);
        // Triggers let go of what they watch while it still exists.
        for (Trigger* trigger : m_triggers)
            delete trigger;
        m_triggers.clear();
        GroupFixture::TearDown();
    }

    // A new trigger of the kind with an id, deleted by the fixture.
    template <class Kind> Kind* Make()
    {
        auto* trigger = new Kind();
        trigger->AssignUID();
        m_triggers.push_back(trigger);
        return trigger;
    }
    // Takes a trigger made elsewhere (a load) into the fixture's care.
    Trigger* Adopt(Trigger* trigger)
    {
        m_triggers.push_back(trigger);
        return trigger;
    }
    // The same, already active.
    template <class Kind> Kind* MakeActive()
    {
        Kind* trigger = Make<Kind>();
        trigger->SetPassive(0);
        return trigger;
    }
    // Polls the trigger count times; the events it raised, by poll (1-based).
    std::vector<int> PollsThatRaised(Trigger& trigger, int count)
    {
        std::vector<int> raised;
        for (int poll = 1; poll <= count; ++poll)
        {
            const size_t before = events.size();
            trigger.UpdateTriggerState(3.0f);
            if (events.size() != before)
                raised.push_back(poll);
        }
        return raised;
    }
    // A ship of team "Blue" at the position, in a flight of its own.
    ShipCarcass* BlueShip(const Vector3& position, const char* flight = "B")
    {
        if (m_blue == nullptr)
            m_blue = NewTeam("Blue")->GetOrCreateGroup(HashString("blue"));
        return LastShipOf(*FlightOf(m_blue, flight, {position}));
    }
    static ShipCarcass* LastShipOf(ShipFlight& flight)
    {
        ShipCarcass* last = nullptr;
        for (auto it = flight.MembersBegin(); it != flight.MembersEnd(); ++it)
            last = (*it)->GetShip() != nullptr ? (*it)->GetShip() : last;
        return last;
    }

    Game* m_game = nullptr;
    std::vector<RaisedEvent> events;
    int32_t answer = 0;
    ShipGroup* m_blue = nullptr;

private:
    std::vector<Trigger*> m_triggers;
};
