/*
 * Moves a holder's count on a game object through assignment, destruction and streams; a newly
 * loaded id leaves the reference empty until the link resolver binds it.
 */
#include "core/GameObjectRef.h"

#include "core/GameObject.h"
#include "core/Stream.h"
#include "game/ObjectLinkResolver.h"

GameObjectRef& GameObjectRef::operator=(const GameObjectRef& other)
{
    Assign(other.m_object);
    return *this;
}

GameObjectRef::~GameObjectRef()
{
    // A queued reference that goes away must not be bound later through a freed slot.
    if (m_queued && g_ObjectLinkResolver != nullptr)
        g_ObjectLinkResolver->Forget(*this);
    Release();
}

void GameObjectRef::Assign(GameObject* object)
{
    // Counting the new object first keeps self-assignment from dropping the last reference before
    // it is taken again.
    if (object != nullptr)
        object->AddRef();
    if (m_object != nullptr)
        m_object->RefCounted::Release();
    m_object = object;
}

void GameObjectRef::Release()
{
    if (m_object != nullptr)
        m_object->RefCounted::Release();
    m_object = nullptr;
}

void GameObjectRef::KillAndRelease()
{
    if (m_object != nullptr)
        m_object->Kill();
    // Kill runs while the reference still counts the object, so the count is dropped only
    // afterwards.
    Release();
}

bool GameObjectRef::Save(StreamOut& out) const
{
    return out.WriteUInt32(m_object != nullptr ? m_object->GetUniqID().Get() : 0);
}

bool GameObjectRef::Load(StreamIn& in)
{
    uint32_t id = 0;
    if (!in.ReadUInt32(id))
        return false;
    // With the right object already held, the reference stays bound and is not queued.
    if (id != 0 && m_object != nullptr && m_object->GetUniqID().Get() == id)
        return true;
    Release();
    if (id != 0)
    {
        UniqID::RaiseCounter(id);
        if (g_ObjectLinkResolver != nullptr)
            g_ObjectLinkResolver->Queue(*this, UniqID(id));
    }
    return true;
}
