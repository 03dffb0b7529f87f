#pragma once
// Shares mesh geometry by name: the first object that asks for a part's name
// creates it and fills it, later ones get the same resource.

#include "engine/ResourceManager.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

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

    // The content of a mesh file, as read through the virtual file system by the first object
    // of that mesh still alive; null when none is. Later objects parse it without reading the file.
    std::shared_ptr<const std::vector<char>> FindFile(const String& path) const;
    // Offers the content of a mesh file to later objects while the caller holds it.
    void KeepFile(const String& path, const std::shared_ptr<const std::vector<char>>& content);

private:
    std::unordered_map<std::string, std::weak_ptr<const std::vector<char>>> m_files;
};
