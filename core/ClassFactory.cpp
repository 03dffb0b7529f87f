/*
 * Keeps a map from class id to create function, filled by the registrars' constructors and read
 * when an instance is wanted. Names are not stored here but fetched from ClassRegistry.
 */
#include "core/ClassFactory.h"

#include "core/ClassRegistry.h"
#include "core/SerializableObject.h"
#include "core/String.h"

ClassFactory& ClassFactory::Instance()
{
    // Created by whichever registration runs first, whatever the link order.
    static ClassFactory factory;
    return factory;
}

void ClassFactory::Register(const ClassID& id, CreateFunction create)
{
    m_creators[id] = create;
}

std::unique_ptr<SerializableObject> ClassFactory::CreateInstance(const ClassID& id) const
{
    const auto found = m_creators.find(id);
    // An id entered with a null function is treated like an unknown one, so the call below has a
    // target.
    if (found == m_creators.end() || found->second == nullptr)
        return nullptr;
    return found->second();
}

String ClassFactory::GetClassName(int32_t id) const
{
    // A class known to ClassRegistry but without an entry here gets the empty String, not its
    // name.
    if (!m_creators.contains(ClassID(id)))
        return String();
    return ClassRegistry::Instance().GetMeta(id).name;
}

std::vector<int32_t> ClassFactory::GetCreatableIDs() const
{
    std::vector<int32_t> ids;
    ids.reserve(m_creators.size());
    for (const auto& entry : m_creators)
        ids.push_back(entry.first.GetID());
    return ids;
}

ClassFactoryRegistrar::ClassFactoryRegistrar(const ClassID& id, ClassFactory::CreateFunction create)
{
    ClassFactory::Instance().Register(id, create);
}
