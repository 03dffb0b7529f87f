#pragma once
// A device texture on Direct3D 9.

#include "engine/render/Texture.h"
#include "platform/d3d9/D3D9.h"

class D3D9_Texture final : public Texture
{
public:
    // Takes over the caller's reference to the Direct3D texture.
    explicit D3D9_Texture(IDirect3DTexture9* texture);
    // Releases the Direct3D texture and makes the device forget it was bound.
    ~D3D9_Texture() override;

    bool Lock(int mode) override;
    bool Unlock() override;
    // The base's computation; for DXT1-DXT5 the size becomes one byte per texel over every
    // level (half for DXT1).
    bool SetDescription(const TextureDesc& desc) override;

    IDirect3DTexture9* GetD3DTexture() const { return m_texture; }

private:
    IDirect3DTexture9* m_texture;
};
