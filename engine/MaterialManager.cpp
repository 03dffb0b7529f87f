/*
 * Looks for a material with the same record among those already made and creates one only when the
 * search finds none.
 */
#include "engine/MaterialManager.h"

#include "core/Log.h"
#include "engine/LayerId.h"
#include "engine/MaterialResource.h"

MaterialManager::MaterialManager() : ResourceManager(LAYER_RES_MATERIALS)
{
    Log("Init material manager\n");
}

MaterialResource* MaterialManager::GetMaterial(const MaterialRecord& record)
{
    auto* material = static_cast<MaterialResource*>(
        FindResource([&record](Resource& resource)
                     { return static_cast<MaterialResource&>(resource).HasRecord(record); }));
    if (material == nullptr)
        material = new MaterialResource(record);
    // Found or new, the material gains one reference for each call, which the caller owes back.
    material->AddRef();
    return material;
}
