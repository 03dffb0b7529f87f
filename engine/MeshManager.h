#pragma once
// Shares mesh geometry by name: the first object that asks for a part's name
// creates it and fills it, later ones get the same resource.

#include "engine/ResourceManager.h"

#include <cstdint>

class MeshResource;
class String;

class MeshManager final : public ResourceManager
{
public:
    // The layer "LAYER_RES_MESHES".
    MeshManager();

    // The oldest mesh of exactly that name, or null.
    MeshResource* FindMesh(const String& name) const;
    // The mesh of that name with one more reference, created for the counts when missing (created is
    // then true). Null when a new mesh cannot make its buffers.
    MeshResource* GetMesh(const String& name, int32_t vertexCount, int32_t indexCount, int32_t autoRelease,
                          bool& created);
};
