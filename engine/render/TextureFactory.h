#pragma once
// Makes device textures: empty ones, and ones loaded from image files of the
// virtual file system. Every texture made belongs to the caller.

#include "engine/render/RenderTypes.h"

class Texture;

class TextureFactory
{
public:
    TextureFactory() = default;
    TextureFactory(const TextureFactory&) = delete;
    TextureFactory& operator=(const TextureFactory&) = delete;
    virtual ~TextureFactory() = default;

    // An empty texture of one mip level in the managed pool; null on failure.
    virtual Texture* CreateTexture(int width, int height, int format) = 0;
    // An empty texture as described; null on failure.
    virtual Texture* CreateTextureEx(const TextureDesc& desc) = 0;
    // The image file in its own size and format, one mip level, managed pool; null on failure.
    virtual Texture* LoadTexture(const char* fileName) = 0;
    // The image file converted as described (format -1: the file's own); null on failure.
    virtual Texture* LoadTextureEx(const char* fileName, const TextureDesc& desc) = 0;
    // Saves the texture as the extension names (BMP, JPG, PNG, DDS); false on failure.
    virtual bool SaveTextureToFile(Texture* texture, const char* fileName, const char* extension) = 0;
    // Whether the device takes textures whose sides differ, or are not powers of two.
    virtual bool CanUseNonSquareTextures() = 0;
    virtual bool CanUseNonPow2Textures() = 0;
    // The size, levels and format of an image file; false when it cannot be read.
    virtual bool GetImageInfo(const char* fileName, TextureDesc& desc) = 0;
};
