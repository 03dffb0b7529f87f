/*
 * Passes each call on to the owned components in the order they were added, looping by index so
 * that one appended during a pass is still reached in it.
 */
#include "interface/ComponentContainer.h"

#include <algorithm>
#include <cstddef>

int32_t ComponentContainer::HandleEvent(GUIMessage* event, int32_t toWindow)
{
    int32_t answer = 0;
    // Answers merge bit by bit: 1 and 4 give 5.
    for (size_t i = 0; i < m_children.size(); ++i)
        answer |= m_children[i]->HandleEvent(event);
    if (toWindow != 0)
        answer |= OwnEvent(event);
    return answer;
}

int32_t ComponentContainer::Tick(float dt)
{
    for (size_t i = 0; i < m_children.size(); ++i)
    {
        if (m_children[i]->WantsTick())
            m_children[i]->Tick(dt);
    }
    // Counts components that declined the tick too.
    return GetComponentCount();
}

int32_t ComponentContainer::Refresh()
{
    for (size_t i = 0; i < m_children.size(); ++i)
    {
        if (m_children[i]->WantsRefresh())
            m_children[i]->Refresh();
    }
    return GetComponentCount();
}

void ComponentContainer::Done()
{
    // Components stay in the list and owned; only removal or the container's end deletes them.
    for (size_t i = 0; i < m_children.size(); ++i)
    {
        if (m_children[i]->WantsDone())
            m_children[i]->Done();
    }
}

int32_t ComponentContainer::OwnEvent(GUIMessage* event)
{
    bool taken = false;
    // The call stands left of the ||, so an earlier taker can't short-circuit it.
    for (size_t i = 0; i < m_children.size(); ++i)
        taken = m_children[i]->HandleEvent(event) != 0 || taken;
    return taken ? 1 : 0;
}

DynamicComponent* ComponentContainer::AddComponent(DynamicComponent* component)
{
    // Must come from new and not be held already, or it would be deleted twice.
    if (component != nullptr)
        m_children.emplace_back(component);
    return component;
}

int32_t ComponentContainer::RemoveComponent(DynamicComponent* component)
{
    const auto found = std::find_if(m_children.begin(), m_children.end(),
                                    [component](const auto& child) { return child.get() == component; });
    if (component == nullptr || found == m_children.end())
        return 0;
    // Erasing deletes the component, so the caller's pointer dangles afterwards.
    m_children.erase(found);
    return 1;
}
