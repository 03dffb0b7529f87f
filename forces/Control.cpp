/*
 * Passes force messages through a pair's controls and listeners, and keeps the links between pairs
 * and listeners consistent from both ends. A control dispatches by handing the message to its
 * owner, whose ProcessMessage asks both controls, the sender included, before the owner's own
 * dispatch runs. Whichever of pair and listener is destroyed first undoes the link.
 */
#include "forces/Control.h"

int Control::ProcessMessage(ForceMessage*)
{
    return 1;
}

int Control::DispatchMessage(ForceMessage*)
{
    return 0;
}

ControlPair::ControlPair(ForceControl* primary, ForceControl* secondary)
    : m_primary(primary), m_secondary(secondary)
{
}

ControlPair::~ControlPair()
{
    while (ObjectListener* listener = m_listeners.GetItem(0))
    {
        // Cleared before the call, so a Detach made inside OnPairDestroyed finds no pair and
        // leaves this list alone.
        listener->m_pair = nullptr;
        listener->OnPairDestroyed();
        m_listeners.Remove(listener);
    }
    DestroyControls();
}

void ControlPair::DestroyControls()
{
    delete m_primary;
    m_primary = nullptr;
    delete m_secondary;
    m_secondary = nullptr;
}

int ControlPair::ProcessMessage(ForceMessage* message)
{
    if (m_primary != nullptr && m_primary->ProcessMessage(message) == 0)
        return 0;
    if (m_secondary != nullptr && m_secondary->ProcessMessage(message) == 0)
        return 0;
    // A listener may detach others (or itself) while it is told: the count is read afresh.
    for (int i = 0; i < m_listeners.GetCount(); ++i)
    {
        if (ObjectListener* listener = m_listeners.GetItem(i))
            listener->OnMessage(message);
    }
    return 1;
}

String ControlPair::MakeChildName(const char*, int32_t)
{
    return String();
}

String ControlPair::GetFullName()
{
    return String();
}

int ForceControl::DispatchMessage(ForceMessage* message)
{
    if (m_owner == nullptr)
        return 0;
    m_owner->ProcessMessage(message);
    return m_owner->DispatchMessage(message);
}

ObjectListener::~ObjectListener()
{
    Detach();
}

void ObjectListener::Attach(ControlPair* pair)
{
    // Attaching again to the same pair therefore moves the listener to the end of the order.
    Detach();
    if (pair == nullptr)
        return;
    m_pair = pair;
    pair->m_listeners.Append(this);
}

void ObjectListener::Detach()
{
    if (m_pair != nullptr)
        m_pair->m_listeners.Remove(this);
    m_pair = nullptr;
}
