#pragma once
// The manager of every texture the program draws with: loads images of the
// texture folder through the render's texture factory, scales them down by the
// detail level, shares them by name and hands out cell ("symbol") textures and
// fonts. Textures are lent with one reference; the holder releases it.

#include "core/String.h"
#include "engine/ResourceManager.h"
#include "engine/TextureHistoryManager.h"
#include "engine/render/RenderTypes.h"

#include <cstdint>

class SymbolTexture;
class TextureFactory;
class TextureResource;

class TextureManager final : public ResourceManager
{
public:
    // The layer of textures; the detail level from main.ini's "TextureDetail".
    TextureManager();

    // The plain texture of that name, loaded when new; returned even when the file failed
    // (without a device texture).
    TextureResource* GetTexture(const char* name, int32_t priority, int32_t format, int32_t mipLevels);
    // A new empty texture of that size with one cell.
    SymbolTexture* CreateDynamicTexture(int32_t width, int32_t height, int32_t format);
    // The grid texture of that name (count -1: any count), made when missing; a grid that
    // cannot be built is logged and the texture returned anyway.
    SymbolTexture* GetSymbollTexture(const char* name, int32_t count, int32_t cellWidth, int32_t cellHeight,
                                     int32_t format);
    // The texture with the cells of a ".tuv" file; without a file name a one-cell texture.
    // A file that cannot be read is logged and the texture returned anyway.
    SymbolTexture* GetSymbollTextureWithCoords(const char* name, const char* coordsName, int32_t format);
    // The font image "FONTS\<font>.fnt" with the cells of "FONTS\<font>.tuv".
    SymbolTexture* GetFontTexture(const char* fontName);

    // (Re)creates the texture's device texture; true when it has one afterwards.
    bool LoadTexture(TextureResource& texture);
    // Reloads every texture, or only those the detail level scales (priority not 0).
    void ReloadAll(bool onlyScaled);
    // The level (clamped to 0..3) for the textures loaded from now on.
    void SetDetailLevel(int32_t level);
    int32_t GetDetailLevel() const { return m_detailLevel; }
    // Writes or reads "DATA\PreCache\<level>.txtcache"; false for an empty name or as the history.
    bool SavePrecache(const char* levelName);
    bool LoadPrecache(const char* levelName);

    // The folder the names are relative to; a backslash is appended when missing.
    void SetTextureFolder(const char* folder);
    const String& GetTextureFolder() const { return m_textureFolder; }
    // Makes textures with this factory instead of the engine's render kernel's (null: the
    // engine's again). Without either every load fails.
    void SetTextureFactory(TextureFactory* factory) { m_factory = factory; }
    // The factory set, else the engine's; null before the engine has a kernel.
    TextureFactory* GetTextureFactory() const;

    // The statistics of every texture used in this run.
    TextureHistoryManager& GetHistory() { return m_history; }
    int32_t m_defaultFormat = 4;      // PIXELFORMAT_RGB_565, set by the render kernel
    int32_t m_defaultAlphaFormat = 2; // PIXELFORMAT_ARGB_4444

private:
    // Records a lent texture when main.ini asks to collect the pre-cache lists.
    void RecordLent(TextureResource& texture);
    // Loads a new symbol texture (priority 0, auto-release 0, one mip level).
    SymbolTexture* CreateSymbolTexture(const char* name, int32_t format);

    TextureHistoryManager m_history;
    String m_textureFolder;
    int32_t m_detailLevel = 0;
    TextureFactory* m_factory = nullptr;
    // Kept for the whole run so that loading builds no new buffers.
    String m_pathBuffer;
    TextureDesc m_request;
};
