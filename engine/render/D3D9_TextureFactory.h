#pragma once
// The texture factory on Direct3D 9: empty textures, textures loaded from image
// files of the virtual file system (through the D3DX stand-in, converted and
// scaled as asked), saving and image information.

#include "engine/render/TextureFactory.h"
#include "platform/d3d9/D3D9.h"

class D3D9_RenderKernel;
class D3D9_Texture;

class D3D9_TextureFactory final : public TextureFactory
{
public:
    // Holds a reference to the kernel for its lifetime.
    explicit D3D9_TextureFactory(D3D9_RenderKernel* kernel);
    ~D3D9_TextureFactory() override;

    Texture* CreateTexture(int width, int height, int format) override;
    Texture* CreateTextureEx(const TextureDesc& desc) override;
    Texture* LoadTexture(const char* fileName) override;
    Texture* LoadTextureEx(const char* fileName, const TextureDesc& desc) override;
    // Writes to the disk path (BMP, JPG, PNG, DDS by the extension in any case); false
    // with a log line for any other extension or when writing fails.
    bool SaveTextureToFile(Texture* texture, const char* fileName, const char* extension) override;
    bool CanUseNonSquareTextures() override;
    bool CanUseNonPow2Textures() override;
    // Reads the image's header through the virtual file system, so files in archives answer too.
    bool GetImageInfo(const char* fileName, TextureDesc& desc) override;

private:
    // Wraps a freshly made Direct3D texture, taking over its reference.
    static D3D9_Texture* WrapTexture(IDirect3DTexture9* texture);
    DWORD TextureCaps() const;

    D3D9_RenderKernel* m_kernel;
};
