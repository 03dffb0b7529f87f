/*
 * Creates, loads, saves and inspects textures through Direct3D 9 and D3DX. Creation turns the
 * engine's format and pool codes into Direct3D values, while loading first reads the whole file
 * from the virtual file system into memory. A successful create or load ends in WrapTexture, which
 * describes the result from the texture itself, so its size and format can differ from those asked
 * for. A failed create or load is logged and returns null. The device is fetched from the kernel
 * on each call and not kept here.
 */
#include "engine/render/D3D9_TextureFactory.h"

#include "core/ByteBuffer.h"
#include "core/Cp1251.h"
#include "core/Log.h"
#include "core/VFS.h"
#include "engine/render/D3D9_RenderKernel.h"
#include "engine/render/D3D9_Texture.h"
#include "engine/render/D3D9_Translate.h"
#include "engine/render/PixelFormat.h"
#include "game/Root.h"
#include "platform/d3dx/D3DX9.h"

#include <array>
#include <string>

namespace
{
struct SaveFormat
{
    const char* extension;
    D3DXIMAGE_FILEFORMAT format;
};

// Extensions stand in upper case and without a dot, because SaveTextureToFile compares them with
// an upper-cased argument.
constexpr std::array<SaveFormat, 4> kSaveFormats = {{
    {"BMP", D3DXIFF_BMP},
    {"JPG", D3DXIFF_JPG},
    {"PNG", D3DXIFF_PNG},
    {"DDS", D3DXIFF_DDS},
}};

// The pool of a description's pool kind; false for a kind without one.
bool PoolFromKind(int kind, D3DPOOL& pool)
{
    switch (kind)
    {
    case POOL_DEFAULT:
        pool = D3DPOOL_DEFAULT;
        return true;
    case POOL_SYSTEMMEM:
        pool = D3DPOOL_SYSTEMMEM;
        return true;
    case POOL_MANAGED:
    // KindFromPool gives -1 for a pool it has no kind for; here that value is accepted and means
    // managed.
    case -1:
        pool = D3DPOOL_MANAGED;
        return true;
    default:
        // The caller's pool stays unset, so it must not be used after false.
        return false;
    }
}

// The reverse of PoolFromKind for the three named pools. Any other pool, such as D3DPOOL_SCRATCH,
// becomes -1.
int KindFromPool(D3DPOOL pool)
{
    switch (pool)
    {
    case D3DPOOL_DEFAULT:
        return POOL_DEFAULT;
    case D3DPOOL_MANAGED:
        return POOL_MANAGED;
    case D3DPOOL_SYSTEMMEM:
        return POOL_SYSTEMMEM;
    default:
        return -1;
    }
}

// A null name or an absent file system counts as a failed read, so the loaders need no checks of
// their own before calling it.
bool ReadFile(const char* fileName, ByteBuffer& bytes)
{
    VFS* vfs = Root::GetVFS();
    return vfs && fileName && vfs->ReadWholeFile(fileName, bytes);
}
} // namespace

D3D9_TextureFactory::D3D9_TextureFactory(D3D9_RenderKernel* kernel) : m_kernel(kernel)
{
    m_kernel->AddRef();
}

D3D9_TextureFactory::~D3D9_TextureFactory()
{
    m_kernel->Release();
}

// The description comes from level 0 and not from the request, because the kernel may pick another
// format and D3DX may adjust the size. The texture must not be null.
D3D9_Texture* D3D9_TextureFactory::WrapTexture(IDirect3DTexture9* texture)
{
    auto* wrapped = new D3D9_Texture(texture);
    D3DSURFACE_DESC level;
    texture->GetLevelDesc(0, &level);
    TextureDesc desc;
    desc.width = static_cast<int32_t>(level.Width);
    desc.height = static_cast<int32_t>(level.Height);
    desc.mipLevels = static_cast<int32_t>(texture->GetLevelCount());
    desc.renderTarget = (level.Usage & D3DUSAGE_RENDERTARGET) ? 1 : 0;
    // A Direct3D format outside the translation table is described as -1.
    desc.format = PixelFormatFromD3D(level.Format);
    desc.pool = KindFromPool(level.Pool);
    // Needs the Direct3D texture already in place: for DXT formats the override walks its levels
    // to work out the byte size.
    wrapped->SetDescription(desc);
    texture->PreLoad();
    return wrapped;
}

// Makes an empty managed texture with a single level. The kernel first maps the wanted format to
// one it can offer, so the code used from here on may differ from the argument; the log lines
// still name the format asked for.
Texture* D3D9_TextureFactory::CreateTexture(int width, int height, int format)
{
    const int code = m_kernel->FindTextureFormat(format, true);
    if (code == -1)
    {
        LogError("CraeteTexture: can`t create texture with %s\n", GetPixelFormatName(format));
        return nullptr;
    }
    const D3DFORMAT d3dFormat = PixelFormatToD3D(code);
    if (d3dFormat == D3DFMT_UNKNOWN)
    {
        LogError("CraeteTexture: can`t find D3DFORMAT format for %s\n", GetPixelFormatName(format));
        return nullptr;
    }
    IDirect3DTexture9* texture = nullptr;
    // The sign is tested before the casts, since a width of -1 would turn into 4294967295 as a
    // UINT.
    if (width <= 0 || height <= 0 ||
        FAILED(m_kernel->GetD3DDevice()->CreateTexture(static_cast<UINT>(width), static_cast<UINT>(height), 1,
                                                       0, d3dFormat, D3DPOOL_MANAGED, &texture, nullptr)))
    {
        LogError("CraeteTexture: can`t create texture %ix%i, %s\n", width, height,
                 GetPixelFormatName(format));
        return nullptr;
    }
    return WrapTexture(texture);
}

// Like CreateTexture, but the description also chooses the mip levels, the pool and render-target
// use. It goes through D3DXCreateTexture, which may correct values the device cannot take, so the
// wrapped description is the one to rely on.
Texture* D3D9_TextureFactory::CreateTextureEx(const TextureDesc& desc)
{
    const int code = m_kernel->FindTextureFormat(desc.format, true);
    if (code == -1)
    {
        LogError("CraeteTextureEx: can`t create texture with %s\n", GetPixelFormatName(desc.format));
        return nullptr;
    }
    const D3DFORMAT d3dFormat = PixelFormatToD3D(code);
    if (d3dFormat == D3DFMT_UNKNOWN)
    {
        LogError("CraeteTextureEx: can`t find D3DFORMAT format for %s\n", GetPixelFormatName(desc.format));
        return nullptr;
    }
    // Set only when PoolFromKind succeeds, hence the early return before its first use.
    D3DPOOL pool;
    if (!PoolFromKind(desc.pool, pool))
    {
        LogError("CraeteTextureEx: can`t find D3DPOOL format for %s\n", GetPixelFormatName(desc.format));
        return nullptr;
    }
    IDirect3DTexture9* texture = nullptr;
    if (desc.width <= 0 || desc.height <= 0 ||
        FAILED(D3DXCreateTexture(m_kernel->GetD3DDevice(), static_cast<UINT>(desc.width),
                                 static_cast<UINT>(desc.height), static_cast<UINT>(desc.mipLevels),
                                 desc.renderTarget ? D3DUSAGE_RENDERTARGET : 0, d3dFormat, pool, &texture)))
    {
        LogError("CraeteTextureEx: can`t create texture %ix%i, %s\n", desc.width, desc.height,
                 GetPixelFormatName(desc.format));
        return nullptr;
    }
    return WrapTexture(texture);
}

// Loads with the file's own format and, through D3DX_DEFAULT, a size taken from the image. Just
// one level is made, in the managed pool.
Texture* D3D9_TextureFactory::LoadTexture(const char* fileName)
{
    ByteBuffer bytes;
    if (!ReadFile(fileName, bytes))
    {
        LogError("LoadTexure: can`t load texture file: %s\n", fileName ? fileName : "");
        return nullptr;
    }
    D3DXIMAGE_INFO info;
    IDirect3DTexture9* texture = nullptr;
    // D3DX decodes from memory during the call, so the byte buffer may go out of scope afterwards.
    if (FAILED(D3DXCreateTextureFromFileInMemoryEx(m_kernel->GetD3DDevice(), bytes.GetData(),
                                                   static_cast<UINT>(bytes.GetSize()), D3DX_DEFAULT,
                                                   D3DX_DEFAULT, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                                   D3DX_DEFAULT, D3DX_DEFAULT, 0, &info, nullptr, &texture)))
    {
        LogError("LoadTexure: can`t load texture %s\n", fileName);
        return nullptr;
    }
    return WrapTexture(texture);
}

// Loads a file converted to the description. Sizes are not checked as in CreateTextureEx, because
// D3DX reads 0 or -1 (D3DX_DEFAULT once cast) as the size of the image. A format of -1 skips the
// kernel's lookup and keeps the format of the file.
Texture* D3D9_TextureFactory::LoadTextureEx(const char* fileName, const TextureDesc& desc)
{
    ByteBuffer bytes;
    if (!ReadFile(fileName, bytes))
    {
        LogError("LoadTexureEx: can`t load texture file: %s\n", fileName ? fileName : "");
        return nullptr;
    }
    // A format the device cannot hold, with no alternative, keeps the file's own.
    const D3DFORMAT format =
        desc.format == -1 ? D3DFMT_UNKNOWN : PixelFormatToD3D(m_kernel->FindTextureFormat(desc.format, true));
    D3DPOOL pool;
    if (!PoolFromKind(desc.pool, pool))
    {
        LogError("LoadTexureEx: can`t find D3DPOOL format for %s (%s)\n", GetPixelFormatName(desc.format),
                 fileName);
        return nullptr;
    }
    D3DXIMAGE_INFO info;
    IDirect3DTexture9* texture = nullptr;
    if (FAILED(D3DXCreateTextureFromFileInMemoryEx(
            m_kernel->GetD3DDevice(), bytes.GetData(), static_cast<UINT>(bytes.GetSize()),
            static_cast<UINT>(desc.width), static_cast<UINT>(desc.height), static_cast<UINT>(desc.mipLevels),
            desc.renderTarget ? D3DUSAGE_RENDERTARGET : 0, format, pool, D3DX_DEFAULT, D3DX_DEFAULT, 0, &info,
            nullptr, &texture)))
    {
        LogError("LoadTexureEx: can`t load texture %s (%ix%i, %s)\n", fileName, desc.width, desc.height,
                 GetPixelFormatName(desc.format));
        return nullptr;
    }
    return WrapTexture(texture);
}

// The extension argument alone picks the format; the ending of the file name is not looked at. For
// example \"png\" becomes \"PNG\" and selects D3DXIFF_PNG, while \".png\" matches nothing.
bool D3D9_TextureFactory::SaveTextureToFile(Texture* texture, const char* fileName, const char* extension)
{
    // A null extension becomes an empty string, which equals no table entry and ends in the
    // unsupported-format message.
    std::string upper = extension ? extension : "";
    Cp1251::ToUpper(upper);
    const SaveFormat* found = nullptr;
    for (const SaveFormat& entry : kSaveFormats)
    {
        if (upper == entry.extension)
            found = &entry;
    }
    if (!found)
    {
        LogError("D3D9_TextureFactory::SaveTextureToFile: for file %s not supported format %s\n",
                 fileName ? fileName : "", extension ? extension : "");
        return false;
    }
    // Gives null for a null texture or one of another class; both then fail with the save error
    // before D3DX is called.
    auto* d3dTexture = dynamic_cast<D3D9_Texture*>(texture);
    if (!d3dTexture || !fileName ||
        FAILED(D3DXSaveTextureToFileA(fileName, found->format, d3dTexture->GetD3DTexture(), nullptr)))
    {
        LogError("D3D9_TextureFactory::SaveTextureToFile: error while save %s\n", fileName ? fileName : "");
        return false;
    }
    return true;
}

// Asks the device afresh each time, so a device must exist when either capability question is put.
DWORD D3D9_TextureFactory::TextureCaps() const
{
    D3DCAPS9 caps;
    m_kernel->GetD3DDevice()->GetDeviceCaps(&caps);
    return caps.TextureCaps;
}

bool D3D9_TextureFactory::CanUseNonSquareTextures()
{
    // The bit states a restriction, so the answer is yes when it is clear.
    return (TextureCaps() & D3DPTEXTURECAPS_SQUAREONLY) == 0;
}

bool D3D9_TextureFactory::CanUseNonPow2Textures()
{
    // This bit grants such sizes under conditions, among them clamp addressing and no mip chain.
    return (TextureCaps() & D3DPTEXTURECAPS_NONPOW2CONDITIONAL) != 0;
}

// Fills the description without creating a texture. An unreadable file or a resource that is not a
// plain 2D texture, such as a cube map, returns false and leaves it untouched.
bool D3D9_TextureFactory::GetImageInfo(const char* fileName, TextureDesc& desc)
{
    ByteBuffer bytes;
    D3DXIMAGE_INFO info;
    if (!ReadFile(fileName, bytes) ||
        FAILED(
            D3DXGetImageInfoFromFileInMemory(bytes.GetData(), static_cast<UINT>(bytes.GetSize()), &info)) ||
        info.ResourceType != D3DRTYPE_TEXTURE)
        return false;
    desc.width = static_cast<int32_t>(info.Width);
    desc.height = static_cast<int32_t>(info.Height);
    desc.mipLevels = static_cast<int32_t>(info.MipLevels);
    desc.renderTarget = 0;
    desc.pool = POOL_MANAGED;
    desc.format = PixelFormatFromD3D(info.Format);
    // Codes 0 to 15 cover the whole translation table. A format outside it gives -1 and false,
    // although the other fields have been filled by then.
    return desc.format >= 0 && desc.format <= 15;
}
