#pragma once
// The project's stand-in for the texture functions of the D3DX 9 utility library,
// over the Direct3D 9 stand-in and the project's image reader. Files are passed
// in memory: the caller reads them through its own file system, so images inside
// archives are found as well.

#include "platform/d3d9/D3D9.h"

#include <cstddef>

constexpr UINT D3DX_DEFAULT = 0xFFFFFFFFu;
constexpr DWORD D3DX_FILTER_NONE = 1;

enum D3DXIMAGE_FILEFORMAT : uint32_t
{
    D3DXIFF_BMP = 0,
    D3DXIFF_JPG = 1,
    D3DXIFF_TGA = 2,
    D3DXIFF_PNG = 3,
    D3DXIFF_DDS = 4,
};

struct D3DXIMAGE_INFO
{
    UINT Width = 0;
    UINT Height = 0;
    UINT Depth = 1;
    UINT MipLevels = 0;
    D3DFORMAT Format = D3DFMT_UNKNOWN;
    D3DRESOURCETYPE ResourceType = D3DRTYPE_TEXTURE;
    D3DXIMAGE_FILEFORMAT ImageFileFormat = D3DXIFF_DDS;
};

// Creates an empty texture; levels 0 or D3DX_DEFAULT make the full chain. D3DERR_INVALIDCALL
// for a zero size or a format the device cannot hold, else the device's result.
HRESULT D3DXCreateTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT levels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture);
// Reads the size, levels and format of a DDS, BMP, TGA, PNG or JPEG file held in memory;
// D3DERR_INVALIDCALL when it is no readable image.
HRESULT D3DXGetImageInfoFromFileInMemory(const void* data, UINT size, D3DXIMAGE_INFO* info);
// Makes a texture of an image file held in memory. Width and height D3DX_DEFAULT keep the
// image's size (else it is box-filtered to the size given); levels 0 or D3DX_DEFAULT make the
// full chain; format D3DFMT_UNKNOWN keeps the file's format (else the pixels are converted).
// The filters and colour key are accepted as the game passes them (default filtering, no key).
// D3DERR_INVALIDCALL for an unreadable image, else the device's result.
HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* data, UINT size, UINT width,
                                            UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                            D3DPOOL pool, DWORD filter, DWORD mipFilter, D3DCOLOR colorKey,
                                            D3DXIMAGE_INFO* info, void* palette, IDirect3DTexture9** texture);
// Writes the texture as an image file to a disk path (BMP, JPG and PNG: the first level; DDS:
// every level); D3DERR_INVALIDCALL when the format cannot be written or the file not made.
HRESULT D3DXSaveTextureToFileA(const char* path, D3DXIMAGE_FILEFORMAT fileFormat, IDirect3DTexture9* texture,
                               const void* palette);
