#pragma once
// Shares materials by their colour values: every mesh part asks for the
// material of its colours and gets the one already made when they match.

#include "engine/ResourceManager.h"
#include "engine/render/RenderTypes.h"

class MaterialResource;

class MaterialManager final : public ResourceManager
{
public:
    // The layer of materials.
    MaterialManager();

    // The oldest material with exactly these values, or a new one; lent with one reference.
    MaterialResource* GetMaterial(const MaterialRecord& record);
};
