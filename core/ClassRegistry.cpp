/*
 * Stores class records by id and answers name and ancestry questions from them. GetMeta falls back
 * to a default record whose parent is -1, which lets Is_A climb through ids without testing
 * whether they are registered.
 */
#include "core/ClassRegistry.h"

ClassRegistry& ClassRegistry::Instance()
{
    // Created by whichever registrar runs first, whatever the link order.
    static ClassRegistry registry;
    return registry;
}

void ClassRegistry::AddMeta(int32_t id, const ClassMeta& meta)
{
    m_metas[id] = meta;
}

const ClassMeta& ClassRegistry::GetMeta(int32_t id) const
{
    const auto found = m_metas.find(id);
    return found != m_metas.end() ? found->second : m_defaultMeta;
}

bool ClassRegistry::IsRegistered(int32_t id) const
{
    return m_metas.contains(id);
}

int32_t ClassRegistry::FindIDByName(const String& name) const
{
    // The map runs in ascending id order, so the first match is the lowest id.
    for (const auto& [id, meta] : m_metas)
    {
        if (meta.name == name)
            return id;
    }
    return -1;
}

bool ClassRegistry::Is_A(int32_t baseId, int32_t id) const
{
    while (id != baseId)
    {
        // With 7 under 3 and 3 a root, Is_A(3, 7) steps once and succeeds, while Is_A(5, 7) goes
        // 7, 3, -1 and fails.
        id = GetMeta(id).parentId;
        if (id == -1)
            return false;
    }
    return true;
}

ClassRegistrar::ClassRegistrar(int32_t id, const char* name, int32_t parentId)
{
    ClassRegistry::Instance().AddMeta(id, ClassMeta{name, parentId});
}
