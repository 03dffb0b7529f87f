/*
 * Hands out mesh resources by name and remembers the raw content of mesh files by path. Meshes are
 * counted by reference, while file content is held through weak pointers and so lives only as long
 * as some caller keeps it.
 */
#include "engine/MeshManager.h"

#include "core/Log.h"
#include "engine/LayerId.h"
#include "engine/MeshResource.h"

MeshManager::MeshManager() : ResourceManager(LAYER_RES_MESHES)
{
    Log("Init Mesh manager\n");
}

MeshResource* MeshManager::FindMesh(const String& name) const
{
    return static_cast<MeshResource*>(FindResource(
        [&name](Resource& resource)
        {
            const auto* mesh = dynamic_cast<MeshResource*>(&resource);
            return mesh != nullptr && mesh->GetName() == name;
        }));
}

std::shared_ptr<const std::vector<char>> MeshManager::FindFile(const String& path) const
{
    const auto found = m_files.find(path.c_str());
    return found != m_files.end() ? found->second.lock() : nullptr;
}

void MeshManager::KeepFile(const String& path, const std::shared_ptr<const std::vector<char>>& content)
{
    // Each new file clears out entries whose content is gone, so the table does not grow with
    // every mesh ever loaded.
    std::erase_if(m_files, [](const auto& entry) { return entry.second.expired(); });
    m_files[path.c_str()] = content;
}

MeshResource* MeshManager::GetMesh(const String& name, int32_t vertexCount, int32_t indexCount,
                                   int32_t autoRelease, bool& created)
{
    created = false;
    MeshResource* mesh = FindMesh(name);
    if (mesh == nullptr)
    {
        mesh = new MeshResource();
        if (!mesh->Create(name, vertexCount, indexCount, autoRelease))
        {
            // A mesh without buffers would be shared as if it held the part.
            delete mesh;
            return nullptr;
        }
        created = true;
    }
    // A found mesh and a new one both gain a reference, which the caller must release.
    mesh->AddRef();
    mesh->SetDeleteFlag(0);
    return mesh;
}
