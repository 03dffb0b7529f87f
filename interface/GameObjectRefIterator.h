#pragma once
// A list of counted game-object references, and an index over it whose object is
// the live one at its place: a dead object is let go of when it is met. Each
// reference lives at a fixed address, so one waiting in the link resolver's
// queue after a load stays bound to its slot while the list grows.

#include "core/GameObjectRef.h"

#include <cstdint>
#include <memory>
#include <vector>

using GameObjectRefList = std::vector<std::unique_ptr<GameObjectRef>>;

// Appends a new counted reference to the object (null appends an empty one).
inline GameObjectRef& AppendRef(GameObjectRefList& list, GameObject* object)
{
    return *list.emplace_back(std::make_unique<GameObjectRef>(object));
}

class GameObjectRefIterator
{
public:
    GameObjectRefIterator(GameObjectRefList& list, int32_t index) : m_list(&list), m_index(index) {}

    // The live object at the index; null past the ends, for an empty entry, and for a dead
    // object, whose reference is then let go.
    GameObject* GetObject() const
    {
        return IsValid() ? (*m_list)[static_cast<size_t>(m_index)]->Get() : nullptr;
    }
    bool IsValid() const { return m_index >= 0 && m_index < static_cast<int32_t>(m_list->size()); }
    int32_t GetIndex() const { return m_index; }
    GameObjectRefIterator& operator++()
    {
        ++m_index;
        return *this;
    }
    // Moves back; past the front the index is -1.
    GameObjectRefIterator& operator--()
    {
        m_index = m_index > 0 ? m_index - 1 : -1;
        return *this;
    }

private:
    GameObjectRefList* m_list;
    int32_t m_index;
};
