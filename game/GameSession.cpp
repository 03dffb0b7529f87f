#include "game/GameSession.h"

#include "core/GameObject.h"
#include "engine/Layer.h"
#include "engine/LayerId.h"
#include "engine/LayerManager.h"
#include "game/Root.h"

namespace
{
Layer* FindLayer(int32_t id)
{
    const LayerManager* layers = Root::GetLayerManager();
    return layers != nullptr ? layers->GetLayer(id) : nullptr;
}

// The first game object of the search layer that passes the test; null when it is dead.
template <class Test> GameObject* FindFirstGameObject(Test test)
{
    const Layer* layer = FindLayer(LAYER_GAMEOBJECT_SEARCH);
    for (const LayerLink* link = layer != nullptr ? layer->GetFirstLink() : nullptr; link != nullptr;
         link = link->next)
    {
        GameObject* object = GameObject::FromLayerItem(link->item);
        if (object != nullptr && test(*object))
            return object->IsDead() ? nullptr : object;
    }
    return nullptr;
}
} // namespace

GameObject* FindGameObjectByUID(UniqID id)
{
    if (!id.IsValid())
        return nullptr;
    return FindFirstGameObject([id](const GameObject& object) { return object.GetUniqID() == id; });
}

GameObject* FindGameObjectByName(const HashString& name)
{
    if (name.IsEmpty())
        return nullptr;
    return FindFirstGameObject([&name](const GameObject& object) { return object.GetName() == name; });
}

int32_t EmptyGameTrash()
{
    Layer* trash = FindLayer(LAYER_GAMETRASH);
    if (trash == nullptr)
        return 0;
    int32_t flagged = 0;
    for (const LayerLink* link = trash->GetFirstLink(); link != nullptr; link = link->next)
    {
        GameObject* object = GameObject::FromLayerItem(link->item);
        if (object != nullptr && object->IsDead() && object->GetRefCount() == 0)
        {
            object->SetDeleteFlag(1);
            ++flagged;
        }
    }
    if (flagged > 0)
        trash->DeleteFlaggedItems();
    return flagged;
}
