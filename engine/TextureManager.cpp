/*
 * Finds or creates shared textures, fills their device textures through the factory and lends them
 * out. A getter searches the existing resources first; on a miss it sets up a new resource, passes
 * it to LoadTexture, and then adds the caller's reference. LoadTexture takes its whole request
 * from the resource's own fields, so ReloadAll and a device restore can repeat it later. Folder,
 * detail level and factory are read at load time, so changing them leaves textures already loaded
 * as they are until they are reloaded.
 */
#include "engine/TextureManager.h"

#include "core/Log.h"
#include "core/VFS.h"
#include "engine/Engine3D.h"
#include "engine/LayerId.h"
#include "engine/TextureResource.h"
#include "engine/render/RenderKernel.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureFactory.h"
#include "game/MainINI.h"
#include "game/Root.h"

#include <algorithm>

namespace
{
// The last column of the divisor table. SetDetailLevel clamps to it, which lets LoadTexture index
// the table without a check of its own.
constexpr int32_t kMaxDetailLevel = 3;

// The divisor of a texture's size by priority (row) and detail level (column).
constexpr int32_t kDetailDivisors[3][kMaxDetailLevel + 1] = {
    {1, 1, 1, 1},
    {1, 2, 4, 8},
    {1, 2, 4, 8},
};

// Images smaller than this in either direction are never scaled down.
constexpr int32_t kMinScaledSize = 32;

bool CollectingTextureCache()
{
    const MainINI* ini = Root::Find<MainINI>();
    return ini != nullptr && ini->m_collectTextureCache != 0;
}
} // namespace

// The history receives a manager still under construction, which works because it only stores the
// reference. Without a MainINI the detail level stays 0, where every divisor is 1.
TextureManager::TextureManager() : ResourceManager(LAYER_RES_TEXTURES), m_history(*this)
{
    LogInfo("Init texture manager\n");
    SetTextureFolder("DATA\\TEXTURE\\");
    if (const MainINI* ini = Root::Find<MainINI>())
        SetDetailLevel(ini->m_textureDetail);
}

void TextureManager::SetTextureFolder(const char* folder)
{
    m_textureFolder = folder;
    // The test for an empty folder must come first, or the index of the last character would be
    // -1.
    if (m_textureFolder.IsEmpty() || *m_textureFolder.CharPtrAt(m_textureFolder.GetLength() - 1) != '\\')
        m_textureFolder += "\\";
}

void TextureManager::SetDetailLevel(int32_t level)
{
    m_detailLevel = std::clamp(level, 0, kMaxDetailLevel);
}

void TextureManager::RecordLent(TextureResource& texture)
{
    // The reference is added before recording, so the history counts the new holder and can start
    // a referenced period.
    texture.AddRef();
    if (CollectingTextureCache())
        m_history.Record(texture);
}

TextureResource* TextureManager::GetTexture(const char* name, int32_t priority, int32_t format,
                                            int32_t mipLevels)
{
    // Only the name is matched: a later request with another priority, format or mip count gets
    // the texture as it was first loaded. Symbol textures are passed over, so one image can exist
    // both as a plain and as a symbol texture.
    auto* texture = static_cast<TextureResource*>(FindResource(
        [name](Resource& resource)
        {
            const auto& candidate = static_cast<const TextureResource&>(resource);
            return candidate.GetSymbolKind() == TEXTURE_PLAIN && !candidate.GetName().IsEmpty() &&
                   candidate.GetName() == name;
        }));
    if (texture == nullptr)
    {
        texture = new TextureResource(*this);
        texture->SetName(name);
        texture->SetPriority(priority);
        texture->SetFormat(format);
        texture->SetMipLevels(mipLevels);
        // Replaces the constructor's auto-release of 1. These fields are set before LoadTexture
        // because it reads name, priority, format and mip levels from the resource.
        texture->SetAutoRelease(0);
        LoadTexture(*texture);
    }
    RecordLent(*texture);
    return texture;
}

// The texture gets no name, which sends LoadTexture down the path that creates an empty surface of
// the stored size. InitGrid has to follow the load, since it measures the device texture.
// Auto-release stays at 1.
SymbolTexture* TextureManager::CreateDynamicTexture(int32_t width, int32_t height, int32_t format)
{
    auto* texture = new SymbolTexture(*this);
    texture->SetPriority(0);
    texture->SetFormat(format);
    texture->SetSize(width, height);
    LoadTexture(*texture);
    texture->InitGrid(1, -1, -1);
    RecordLent(*texture);
    return texture;
}

// Adds no reference; the callers do that through RecordLent once the cells are set.
SymbolTexture* TextureManager::CreateSymbolTexture(const char* name, int32_t format)
{
    auto* texture = new SymbolTexture(*this);
    texture->SetName(name);
    texture->SetPriority(0);
    texture->SetAutoRelease(0);
    texture->SetFormat(format);
    LoadTexture(*texture);
    return texture;
}

SymbolTexture* TextureManager::GetSymbollTexture(const char* name, int32_t count, int32_t cellWidth,
                                                 int32_t cellHeight, int32_t format)
{
    // The layer also holds plain textures, hence the dynamic_cast. Textures with a coordinate file
    // are excluded, as their cells do not form a grid. Cell size and format take no part in the
    // match.
    auto* texture = static_cast<SymbolTexture*>(FindResource(
        [name, count](Resource& resource)
        {
            const auto* candidate = dynamic_cast<const SymbolTexture*>(&resource);
            return candidate != nullptr && candidate->GetName() == name &&
                   candidate->GetCoordsName().IsEmpty() &&
                   (count == -1 || candidate->GetCellCount() == count);
        }));
    if (texture == nullptr)
    {
        texture = CreateSymbolTexture(name, format);
        if (!texture->InitGrid(count, cellWidth, cellHeight))
            LogWarn("TextureManager::GetSymbollTexture: error while init %i symbols in '%s'\n", count, name);
    }
    RecordLent(*texture);
    return texture;
}

SymbolTexture* TextureManager::GetSymbollTextureWithCoords(const char* name, const char* coordsName,
                                                           int32_t format)
{
    if (coordsName == nullptr || *coordsName == '\0')
        return GetSymbollTexture(name, 1, -1, -1, format);
    auto* texture = static_cast<SymbolTexture*>(FindResource(
        [name, coordsName](Resource& resource)
        {
            const auto* candidate = dynamic_cast<const SymbolTexture*>(&resource);
            return candidate != nullptr && candidate->GetName() == name &&
                   candidate->GetCoordsName() == coordsName;
        }));
    if (texture == nullptr)
    {
        texture = CreateSymbolTexture(name, format);
        // The name is stored even if the file then fails to load, so the next request finds this
        // texture and does not read the file again.
        texture->SetCoordsName(coordsName);
        const String path = m_textureFolder + coordsName;
        if (!LoadTUV(texture->Cells(), path.c_str()))
            LogWarn("TextureManager::GetSymbollTextureWithCoords: error while load coor file '%s'\n",
                    coordsName);
    }
    RecordLent(*texture);
    return texture;
}

SymbolTexture* TextureManager::GetFontTexture(const char* fontName)
{
    String image;
    image.Format("FONTS\\%s.fnt", fontName);
    String coords;
    coords.Format("FONTS\\%s.tuv", fontName);
    SymbolTexture* texture = GetSymbollTextureWithCoords(image.c_str(), coords.c_str(), 2);
    // Lookups go by type and names, not by symbol kind, so marking the texture as a font does not
    // hide it from the next call.
    texture->SetSymbolKind(TEXTURE_FONT);
    return texture;
}

TextureFactory* TextureManager::GetTextureFactory() const
{
    if (m_factory != nullptr)
        return m_factory;
    const Engine3D* engine = Root::Find<Engine3D>();
    if (engine == nullptr || engine->GetKernel() == nullptr)
        return nullptr;
    return engine->GetKernel()->GetTextureFactory();
}

bool TextureManager::LoadTexture(TextureResource& texture)
{
    // Drops the old device texture first, so a failed load leaves the resource empty and not with
    // its previous image.
    texture.SetDeviceTexture(nullptr);
    if (const MainINI* ini = Root::Find<MainINI>(); ini != nullptr && ini->m_traceLoadTexture != 0)
        LogDebug("(STAT):\tLoading TEXTURE: %s\n", texture.GetName().c_str());
    TextureFactory* factory = GetTextureFactory();
    if (factory == nullptr)
        return false;

    if (texture.GetName().IsEmpty())
    {
        int32_t width = texture.GetWidth();
        int32_t height = texture.GetHeight();
        // The larger side is used for both, so 256x64 becomes 256x256. The new size is stored
        // back, which keeps GetWidth and GetHeight in step with the surface requested. A size of 0
        // creates nothing and returns false.
        if (width != height && !factory->CanUseNonSquareTextures())
        {
            width = height = std::max(width, height);
            texture.SetSize(width, height);
        }
        if (width != 0 && height != 0)
            texture.SetDeviceTexture(
                std::unique_ptr<Texture>(factory->CreateTexture(width, height, texture.GetFormat())));
        return texture.GetDeviceTexture() != nullptr;
    }

    const int32_t priority = std::clamp(texture.GetPriority(), 0, 2);
    // Priority 0 is never scaled. At priority 1 and detail level 2 the divisor is 4, so a 512x256
    // image is requested as 128x64, while one of 512x16 keeps its size because a side is below 32.
    const int32_t divisor = kDetailDivisors[priority][m_detailLevel];
    m_pathBuffer = m_textureFolder;
    m_pathBuffer += texture.GetName();
    // The request object is reused, so it must be reset, or the scaled size of the previous
    // texture would carry over to this one.
    m_request = TextureDesc();
    if (divisor != 1)
    {
        TextureDesc info;
        if (factory->GetImageInfo(m_pathBuffer.c_str(), info) && info.width >= kMinScaledSize &&
            info.height >= kMinScaledSize)
        {
            m_request.width = info.width / divisor;
            m_request.height = info.height / divisor;
        }
    }
    m_request.mipLevels = texture.GetMipLevels();
    m_request.format = texture.GetFormat();
    texture.SetDeviceTexture(
        std::unique_ptr<Texture>(factory->LoadTextureEx(m_pathBuffer.c_str(), m_request)));
    return texture.GetDeviceTexture() != nullptr;
}

void TextureManager::ReloadAll(bool onlyScaled)
{
    // The search serves as a loop: the callback returns false for each resource, so no match ends
    // it early.
    FindResource(
        [this, onlyScaled](Resource& resource)
        {
            auto& texture = static_cast<TextureResource&>(resource);
            // Priority 0 has divisor 1 at every level, so a changed detail level makes no
            // difference to these textures.
            if (!onlyScaled || texture.GetPriority() != 0)
                LoadTexture(texture);
            return false;
        });
}

// Writes all records gathered since the manager was created, not just those of the named level.
// The path must stay the same as in LoadPrecache.
bool TextureManager::SavePrecache(const char* levelName)
{
    if (levelName == nullptr || *levelName == '\0')
        return false;
    // The folder is missing until the first list is written.
    if (VFS* vfs = Root::GetVFS())
        vfs->MakeDir("DATA\\PreCache");
    String path;
    path.Format("DATA\\PreCache\\%s.txtcache", levelName);
    return m_history.SaveHistoryToFile(path.c_str());
}

bool TextureManager::LoadPrecache(const char* levelName)
{
    if (levelName == nullptr || *levelName == '\0')
        return false;
    String path;
    path.Format("DATA\\PreCache\\%s.txtcache", levelName);
    return m_history.LoadTexturesFromHistoryFile(path.c_str());
}
