/*
 * Creates Direct3D 9 textures and carries pixels between encoded image files and texture levels.
 * Loading decodes the bytes into an ImageLevels, converts that to the wanted size, level count and
 * format, creates a texture to match and copies each level in. Saving runs the other way: the
 * levels are read back, encoded in memory and written out. Formats pass between D3DFORMAT and
 * ImageFormat by plain casts, so the two enums have to agree in their values.
 */
#include "platform/d3dx/D3DX9.h"

#include "platform/FileSystem.h"
#include "platform/image/ImageFile.h"

#include <cstring>
#include <fstream>

namespace
{
using Platform::ImageFormat;
using Platform::ImageLevels;

// Fills every level of a freshly made texture from the image, row by row at the locked pitch.
HRESULT FillTexture(IDirect3DTexture9* texture, const ImageLevels& image)
{
    // Stops at the shorter of the two chains, so neither a texture level without image data nor an
    // image level without a texture level is touched.
    for (UINT level = 0; level < texture->GetLevelCount() && level < image.levels.size(); ++level)
    {
        D3DLOCKED_RECT locked;
        const HRESULT result = texture->LockRect(level, &locked, nullptr, 0);
        if (FAILED(result))
            return result;
        const uint32_t height = Platform::MipSize(image.height, level);
        const size_t rowBytes = Platform::RowBytes(image.format, Platform::MipSize(image.width, level));
        // The row count comes from the format, not straight from the height: a block format stores
        // several pixel rows as one row of blocks.
        const uint32_t rows = Platform::StoredRows(image.format, height);
        auto* target = static_cast<uint8_t*>(locked.pBits);
        // The image's rows lie back to back while the texture's may be padded: with 200 bytes a
        // row and a pitch of 256, row 2 is read at 400 and written at 512.
        for (uint32_t row = 0; row < rows; ++row)
            std::memcpy(target + static_cast<size_t>(row) * locked.Pitch,
                        image.levels[level].data() + row * rowBytes, rowBytes);
        texture->UnlockRect(level);
    }
    return D3D_OK;
}

// The reverse of FillTexture: drops the pitch padding, so each level ends up tightly packed. After
// a false return the image may hold only the first levels and is not to be used.
bool ReadTextureLevels(IDirect3DTexture9* texture, ImageLevels& image)
{
    D3DSURFACE_DESC desc;
    if (texture->GetLevelDesc(0, &desc) != D3D_OK)
        return false;
    image.format = static_cast<ImageFormat>(desc.Format);
    image.width = desc.Width;
    image.height = desc.Height;
    image.levels.clear();
    for (UINT level = 0; level < texture->GetLevelCount(); ++level)
    {
        D3DLOCKED_RECT locked;
        if (texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY) != D3D_OK)
            return false;
        const size_t rowBytes = Platform::RowBytes(image.format, Platform::MipSize(image.width, level));
        const uint32_t rows = Platform::StoredRows(image.format, Platform::MipSize(image.height, level));
        std::vector<uint8_t> bits(rowBytes * rows);
        const auto* source = static_cast<const uint8_t*>(locked.pBits);
        for (uint32_t row = 0; row < rows; ++row)
            std::memcpy(bits.data() + row * rowBytes, source + static_cast<size_t>(row) * locked.Pitch,
                        rowBytes);
        texture->UnlockRect(level);
        image.levels.push_back(std::move(bits));
    }
    return true;
}
} // namespace

HRESULT D3DXCreateTexture(IDirect3DDevice9* device, UINT width, UINT height, UINT levels, DWORD usage,
                          D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture)
{
    if (!device || !texture || width == 0 || height == 0 ||
        !Platform::FindImageFormat(static_cast<ImageFormat>(format)))
        return D3DERR_INVALIDCALL;
    // Zero or too many levels means the full chain: for 256 x 64 that is 9, so 0 and 12 both give
    // 9 while 4 stays 4.
    const UINT fullCount = Platform::FullMipCount(width, height);
    const UINT count = (levels == 0 || levels > fullCount) ? fullCount : levels;
    return device->CreateTexture(width, height, count, usage, format, pool, texture, nullptr);
}

HRESULT D3DXGetImageInfoFromFileInMemory(const void* data, UINT size, D3DXIMAGE_INFO* info)
{
    Platform::ImageFileInfo file;
    // The file is read before info is written, so a failure leaves the caller's struct as it was.
    if (!info || !Platform::ReadImageFileInfo(static_cast<const uint8_t*>(data), size, file))
        return D3DERR_INVALIDCALL;
    *info = D3DXIMAGE_INFO{};
    info->Width = file.width;
    info->Height = file.height;
    info->MipLevels = file.levels;
    info->Format = static_cast<D3DFORMAT>(file.format);
    info->ImageFileFormat = static_cast<D3DXIMAGE_FILEFORMAT>(file.fileFormat);
    return D3D_OK;
}

HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* data, UINT size, UINT width,
                                            UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                            D3DPOOL pool, DWORD /*filter*/, DWORD /*mipFilter*/,
                                            D3DCOLOR /*colorKey*/, D3DXIMAGE_INFO* info, void* /*palette*/,
                                            IDirect3DTexture9** texture)
{
    if (!device || !texture)
        return D3DERR_INVALIDCALL;
    *texture = nullptr;
    // From here on a failure leaves the caller's pointer null; it is set only once the texture has
    // been filled.
    ImageLevels source;
    if (!Platform::ReadImageFile(static_cast<const uint8_t*>(data), size, source))
        return D3DERR_INVALIDCALL;
    // Describes the file as stored, not the texture, whose size and format may differ. It is
    // filled in before the texture is made, so it can be set even when the call fails later.
    if (info && FAILED(D3DXGetImageInfoFromFileInMemory(data, size, info)))
        return D3DERR_INVALIDCALL;
    // Each side is chosen by itself: a 512 x 256 file with width 128 and a default height becomes
    // 128 x 256.
    const UINT targetWidth = (width == D3DX_DEFAULT || width == 0) ? source.width : width;
    const UINT targetHeight = (height == D3DX_DEFAULT || height == 0) ? source.height : height;
    const ImageFormat targetFormat =
        format == D3DFMT_UNKNOWN ? source.format : static_cast<ImageFormat>(format);
    ImageLevels image;
    if (!Platform::ConvertImage(source, targetWidth, targetHeight, levels == D3DX_DEFAULT ? 0 : levels,
                                targetFormat, image))
        return D3DERR_INVALIDCALL;
    IDirect3DTexture9* made = nullptr;
    HRESULT result = device->CreateTexture(image.width, image.height, static_cast<UINT>(image.levels.size()),
                                           usage, static_cast<D3DFORMAT>(image.format), pool, &made, nullptr);
    // A device without block compression gets the pixels decoded.
    if (FAILED(result) && Platform::IsBlockFormat(image.format))
    {
        // Same size and level count, only the format changes. If decoding fails too, the caller
        // gets the error of the first CreateTexture.
        ImageLevels decoded;
        if (!Platform::ConvertImage(image, image.width, image.height,
                                    static_cast<uint32_t>(image.levels.size()), ImageFormat::A8R8G8B8,
                                    decoded))
            return result;
        // FillTexture takes its row sizes from the image, so the image has to change along with
        // the texture's format.
        image = std::move(decoded);
        result = device->CreateTexture(image.width, image.height, static_cast<UINT>(image.levels.size()),
                                       usage, D3DFMT_A8R8G8B8, pool, &made, nullptr);
    }
    if (FAILED(result))
        return result;
    result = FillTexture(made, image);
    if (FAILED(result))
    {
        // The texture has not been handed out yet, so this function still owns the reference and
        // must drop it.
        made->Release();
        return result;
    }
    *texture = made;
    return D3D_OK;
}

HRESULT D3DXSaveTextureToFileA(const char* path, D3DXIMAGE_FILEFORMAT fileFormat, IDirect3DTexture9* texture,
                               const void* /*palette*/)
{
    if (!path || !texture)
        return D3DERR_INVALIDCALL;
    ImageLevels image;
    std::vector<uint8_t> bytes;
    // Reading and encoding finish before the file is opened, since opening truncates it: if either
    // fails, a file already at that path keeps its contents.
    if (!ReadTextureLevels(texture, image) ||
        !Platform::WriteImageFile(static_cast<Platform::ImageFileFormat>(fileFormat), image, bytes))
        return D3DERR_INVALIDCALL;
    std::ofstream out(Platform::NativePath(path, Platform::FoldAsciiCase),
                      std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Covers a failed open as well: the stream is then already in a failed state and the write
    // does nothing.
    return out.good() ? D3D_OK : D3DERR_INVALIDCALL;
}
