#pragma once
// The two sets a pilot keeps by special-action type: the actions it has learnt
// (each a clone of a catalogue definition with its own charges and timer) and
// the running effects of the actions it used. A group keeps an effect set of
// its own for the effects that act on the whole group.
//
// Record of the actions: the reserved word (int32), the count (int32), then each
// action with its class id, in ascending type order. Record of the effects: the
// count, then each effect with its class id, in ascending type order.

#include "core/Serializable.h"
#include "pilots/BaseSpecialAction.h"

#include <cstdint>
#include <map>
#include <memory>

class GamePilot;
class String;

class PilotSpecialActions : public Serializable
{
public:
    using Map = std::map<int32_t, std::unique_ptr<BaseSpecialAction>>;

    PilotSpecialActions() = default;
    PilotSpecialActions(const PilotSpecialActions&) = delete;
    PilotSpecialActions& operator=(const PilotSpecialActions&) = delete;

    bool SaveState(StreamOut& out) override;
    // Replaces the actions with those read; false for a count the stream cannot hold and for an
    // entry that cannot be made or is no action (the others are kept).
    bool LoadState(StreamIn& in) override;

    BaseSpecialAction* FindByType(int32_t type) const;
    // The first action, in type order, whose type name is exactly the text.
    BaseSpecialAction* FindByTypeName(const String& name) const;
    // Takes the action, in place of one of its type; its owner becomes the set's. Null is ignored.
    void Insert(std::unique_ptr<BaseSpecialAction> action);
    // Stores a clone of the definition when the definition allows it; whether it was stored.
    bool Add(const BaseSpecialAction& definition);
    // Takes a bought level back: the held action of the definition's type drops to the catalogue's
    // definition one level lower, or goes at level 1. True without change when none is held or
    // the held one is below the definition's level; false, unchanged, without a lower definition.
    bool RemoveLevel(const BaseSpecialAction& definition);
    // Counts every action's recharge timer down.
    void Update(float dt);
    // Every action's charges to the maximum, its timer to 0.
    void RechargeAll();

    // The actions by type, in ascending order.
    const Map& GetActions() const { return m_actions; }
    Map::const_iterator begin() const { return m_actions.begin(); }
    Map::const_iterator end() const { return m_actions.end(); }

    GamePilot* GetOwner() const { return m_owner; }
    // Sets the owner of the set and of every action in it.
    void SetOwner(GamePilot* owner);

private:
    Map m_actions;
    // Written and read with the set, used by nothing.
    int32_t m_reserved = 0;
    GamePilot* m_owner = nullptr;
};

class PilotSpecialImplementations : public Serializable
{
public:
    using Map = std::map<int32_t, std::unique_ptr<BaseSpecialImplementation>>;

    PilotSpecialImplementations() = default;
    PilotSpecialImplementations(const PilotSpecialImplementations&) = delete;
    PilotSpecialImplementations& operator=(const PilotSpecialImplementations&) = delete;

    bool SaveState(StreamOut& out) override;
    // Replaces the effects with those read; false as for the actions.
    bool LoadState(StreamIn& in) override;

    BaseSpecialImplementation* FindByType(int32_t type) const;
    // Takes the effect, in place of one of its type. Null is ignored.
    void Add(std::unique_ptr<BaseSpecialImplementation> implementation);
    // Steps the effects in type order and deletes each that has expired; after a deletion the walk
    // starts again from the first, so the effects before it get the step once more.
    void Update(float dt);

    const Map& GetImplementations() const { return m_implementations; }

private:
    Map m_implementations;
};
