#pragma once
// Every game window holds dynamic components: self-contained panels that build
// their own GUI and keep it in step with the game data. The container hands its
// components the messages, ticks, refreshes and the end of the window; the
// components reach each other only through messages sent via their owner window
// and through the interfaces the window answers to its queries.

#include "core/String.h"

#include <cstdint>
#include <memory>
#include <vector>

class GameWindow;
struct GUIMessage;

class DynamicComponent
{
public:
    // The owner is not owned; the name is the host panel in the owner's screen description.
    DynamicComponent(GameWindow* owner, const String& name) : m_owner(owner), m_name(name) {}
    virtual ~DynamicComponent() = default;
    DynamicComponent(const DynamicComponent&) = delete;
    DynamicComponent& operator=(const DynamicComponent&) = delete;

    // Finds or builds the GUI panel and hooks its controls; 0 makes the component unusable.
    virtual int32_t Init() = 0;
    // Forgets the GUI pointers and the built items when the window is done.
    virtual void Done() = 0;
    // Periodic work while the window is the top one; dt is real time.
    virtual void Tick(float dt) = 0;
    // Rebuilds the view from the game data.
    virtual void Refresh() = 0;
    virtual int32_t WantsTick() { return 1; }
    virtual int32_t WantsRefresh() { return 1; }
    virtual int32_t WantsDone() { return 1; }
    // The reaction to a message sent through the owner window.
    virtual int32_t HandleEvent(GUIMessage* event)
    {
        static_cast<void>(event);
        return 1;
    }

    GameWindow* GetOwner() const { return m_owner; }
    const String& GetName() const { return m_name; }

private:
    GameWindow* m_owner;
    String m_name;
};

class ComponentContainer
{
public:
    ComponentContainer() = default;
    // Deletes the components.
    virtual ~ComponentContainer() = default;
    ComponentContainer(const ComponentContainer&) = delete;
    ComponentContainer& operator=(const ComponentContainer&) = delete;

    // The bitwise OR of every component's answer, in list order, and with toWindow the
    // container's own OwnEvent.
    virtual int32_t HandleEvent(GUIMessage* event, int32_t toWindow);
    // Tick of every component that wants it; the number of components.
    virtual int32_t Tick(float dt);
    // Refresh of every component that wants it; the number of components.
    virtual int32_t Refresh();
    // Done of every component that wants it.
    virtual void Done();
    // 1 when any component takes the message (all are asked), else 0.
    virtual int32_t OwnEvent(GUIMessage* event);

    // Appends the component, which the container owns from now on; answers it (null unchanged).
    DynamicComponent* AddComponent(DynamicComponent* component);
    // Removes and deletes a component of this container; 0 for null or a stranger.
    int32_t RemoveComponent(DynamicComponent* component);
    int32_t GetComponentCount() const { return static_cast<int32_t>(m_children.size()); }

private:
    std::vector<std::unique_ptr<DynamicComponent>> m_children;
};
