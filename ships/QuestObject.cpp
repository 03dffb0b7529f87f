/*
 * Makes the class known under id 41 with parent id 13 and a creator for default instances; the
 * kind test falls back on BaseModule.
 */
#include "ships/QuestObject.h"

#include "core/ClassFactory.h"
#include "core/ClassRegistry.h"

namespace
{
const ClassRegistrar kQuestObjectRegistrar(41, "QuestObject", 13);
const ClassID CLSID_QuestObject(41);
const ClassFactoryRegistrar kQuestObjectCreator(CLSID_QuestObject, &CreateNew<QuestObject>);
} // namespace

const ClassID& QuestObject::GetStaticClassID()
{
    return CLSID_QuestObject;
}

bool QuestObject::IsKindOf(const ClassID& id) const
{
    return id == CLSID_QuestObject || BaseModule::IsKindOf(id);
}
