#pragma once
// A shared texture: a name under the texture folder (or a size for a texture
// made empty), the request it is loaded with, and the device texture. Textures
// are released automatically by default; after a device loss an unreferenced
// texture is dropped instead of reloaded.

#include "core/String.h"
#include "engine/Resource.h"
#include "engine/TexRect.h"

#include <cstdint>
#include <memory>
#include <vector>

class Texture;
class TextureManager;

enum TextureSymbolKind : int32_t
{
    TEXTURE_PLAIN = 0,
    TEXTURE_SYMBOL = 1,
    TEXTURE_FONT = 2,
};

class TextureResource : public Resource
{
public:
    // A texture of the manager's layer; auto-release 1, nothing loaded.
    explicit TextureResource(TextureManager& manager);
    ~TextureResource() override;

    // False without a device texture; else whether its format has alpha bits.
    bool HasAlpha() const;
    // The device texture; null while not loaded or when the file failed.
    Texture* GetDeviceTexture() const { return m_texture.get(); }
    // Replaces the device texture (null drops it).
    void SetDeviceTexture(std::unique_ptr<Texture> texture);
    // The device texture's width and height; 0 without one.
    int32_t GetTextureWidth() const;
    int32_t GetTextureHeight() const;

    // The load request and identity: kind (TextureSymbolKind), name under the texture folder,
    // pixel-format code (-1: the file's own) and mip levels (-1: a full chain).
    int32_t GetSymbolKind() const { return m_symbolKind; }
    void SetSymbolKind(int32_t kind) { m_symbolKind = kind; }
    const String& GetName() const { return m_name; }
    void SetName(const char* name) { m_name = name; }
    int32_t GetFormat() const { return m_format; }
    void SetFormat(int32_t format) { m_format = format; }
    int32_t GetMipLevels() const { return m_mipLevels; }
    void SetMipLevels(int32_t mipLevels) { m_mipLevels = mipLevels; }
    // The size of a texture made without a file.
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    void SetSize(int32_t width, int32_t height);

    // Drops the device texture while the device is reset.
    void ReleaseDeviceObjects() override;
    // Reloads a referenced texture; an unreferenced one is marked for deletion instead.
    void RestoreDeviceObjects() override;

protected:
    // The common marking, and the history records the texture whenever it falls to 0.
    void OnRefCountChanged(int32_t newCount, bool increased) override;

private:
    TextureManager& m_manager;
    int32_t m_symbolKind = TEXTURE_PLAIN;
    String m_name;
    int32_t m_format = -1;
    int32_t m_mipLevels = 1;
    int32_t m_width = 0;
    int32_t m_height = 0;
    std::unique_ptr<Texture> m_texture;
};

// A texture split into cells (a grid or the cells of a ".tuv" file); fonts are such textures.
class SymbolTexture final : public TextureResource
{
public:
    // One cell covering the whole texture, symbol kind 1.
    explicit SymbolTexture(TextureManager& manager);

    // Cells on a grid of cellWidth x cellHeight pixels (-1: the texture's size); false
    // without a device texture. 0 or 1 cells make one cell of the cell size.
    bool InitGrid(int32_t count, int32_t cellWidth, int32_t cellHeight);
    // Cell i's size in pixels; 0 outside the cells or without a device texture.
    float GetCellWidth(int32_t i) const;
    float GetCellHeight(int32_t i) const;

    // The cells' texture rectangles, and how many there are.
    std::vector<TexRect>& Cells() { return m_cells; }
    const std::vector<TexRect>& Cells() const { return m_cells; }
    int32_t GetCellCount() const { return static_cast<int32_t>(m_cells.size()); }
    // The ".tuv" file the cells came from; empty for grid cells.
    const String& GetCoordsName() const { return m_coordsName; }
    void SetCoordsName(const char* name) { m_coordsName = name; }

private:
    std::vector<TexRect> m_cells;
    String m_coordsName;
};
