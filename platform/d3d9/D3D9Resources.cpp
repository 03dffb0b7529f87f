/*
 * Keeps Direct3D buffers and textures as copies in system memory that are mirrored into GL
 * objects. A lock hands out a pointer into the copy, and the matching unlock is where written
 * bytes go to GL, so a lock never has to read from GL. CreateTexture checks size, pool and format
 * first, because the texture's constructor and Upload look the format up again and use the result
 * untested. Buffers and textures hold a reference on their device from construction to
 * destruction, since their GL names live in that device's context.
 */
#include "platform/d3d9/D3D9.h"
#include "platform/d3d9/DeviceGL.h"
#include "platform/d3d9/GLTime.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstring>

namespace
{
// How one Direct3D format is stored and uploaded. Uncompressed rows use bytesPerPixel, compressed
// rows use blockBytes, and the field that does not apply is 0.
struct GLFormat
{
    D3DFORMAT format;
    GLint internalFormat;
    GLenum dataFormat;
    GLenum dataType;
    UINT bytesPerPixel; // 0: compressed in 4x4 blocks
    UINT blockBytes;
};

// The X formats get an internal format without alpha, so their unused bits are dropped and
// sampling yields alpha 1. DXT2 and DXT4 have no row: callers look them up as DXT3 and DXT5, which
// have the same block layout and differ only in colours being premultiplied by alpha.
constexpr GLFormat kFormats[] = {
    {D3DFMT_A8R8G8B8, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4, 0},
    {D3DFMT_X8R8G8B8, GL_RGB8, GL_BGRA, GL_UNSIGNED_BYTE, 4, 0},
    {D3DFMT_R8G8B8, GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE, 3, 0},
    {D3DFMT_R5G6B5, GL_RGB5, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2, 0},
    {D3DFMT_X1R5G5B5, GL_RGB5, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2, 0},
    {D3DFMT_A1R5G5B5, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, 2, 0},
    {D3DFMT_A4R4G4B4, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 2, 0},
    {D3DFMT_X4R4G4B4, GL_RGB4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 2, 0},
    {D3DFMT_DXT1, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, 0, 8},
    {D3DFMT_DXT3, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, 0, 16},
    {D3DFMT_DXT5, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, 0, 16},
};

const GLFormat* FindFormat(D3DFORMAT format)
{
    for (const auto& entry : kFormats)
        if (entry.format == format)
            return &entry;
    return nullptr;
}

} // namespace

D3D9Buffer::D3D9Buffer(IDirect3DDevice9* device, UINT length, DWORD usage, D3DPOOL pool, unsigned glTarget)
    : m_device(device), m_data(length, 0), m_usage(usage), m_pool(pool), m_glTarget(glTarget)
{
    m_device->AddRef();
    const Platform::GLTimeSpan glTime;
    // GL gets a store of the full length here, filled with zeros like m_data. Unlock relies on
    // that size when it writes just a part.
    glGenBuffers(1, &m_glBuffer);
    glBindBuffer(m_glTarget, m_glBuffer);
    glBufferData(m_glTarget, static_cast<GLsizeiptr>(m_data.size()), m_data.data(), UsageHint());
    // Left bound, the buffer would make a later vertex or index pointer into memory count as an
    // offset into it.
    glBindBuffer(m_glTarget, 0);
}

D3D9Buffer::~D3D9Buffer()
{
    const Platform::GLTimeSpan glTime;
    glDeleteBuffers(1, &m_glBuffer);
    // Released last, because this may be the final reference and the delete above needs the
    // device's GL context.
    m_device->Release();
}

HRESULT D3D9Buffer::Lock(UINT offset, UINT size, void** data, DWORD flags)
{
    // An offset equal to the length passes and yields an empty lock. Ruling out larger ones here
    // keeps the unsigned subtractions below from wrapping.
    if (m_locked || !data || offset > m_data.size())
        return D3DERR_INVALIDCALL;
    // Size 0 means everything from the offset on: with 100 bytes and offset 40 it becomes 60.
    if (size == 0)
        size = static_cast<UINT>(m_data.size()) - offset;
    if (size > m_data.size() - offset)
        return D3DERR_INVALIDCALL;
    m_locked = true;
    m_lockFlags = flags;
    m_lockOffset = offset;
    m_lockSize = size;
    *data = m_data.data() + offset;
    return D3D_OK;
}

HRESULT D3D9Buffer::Unlock()
{
    if (!m_locked)
        return D3DERR_INVALIDCALL;
    m_locked = false;
    // Nothing was written, or GL is not to be touched now; in the latter case the new bytes stay
    // in m_data only.
    if ((m_lockFlags & D3DLOCK_READONLY) || m_lockSize == 0 || Platform::IsGLRecording())
        return D3D_OK;
    const Platform::GLTimeSpan glTime;
    glBindBuffer(m_glTarget, m_glBuffer);
    // A discard gives GL a fresh store first, so draws still reading the old contents do not
    // hold the write up.
    if (m_lockFlags & D3DLOCK_DISCARD)
        glBufferData(m_glTarget, static_cast<GLsizeiptr>(m_data.size()), nullptr, UsageHint());
    glBufferSubData(m_glTarget, m_lockOffset, m_lockSize, m_data.data() + m_lockOffset);
    glBindBuffer(m_glTarget, 0);
    return D3D_OK;
}

unsigned D3D9Buffer::UsageHint() const
{
    // A hint to the driver about how often the contents change; it does not alter what Lock and
    // Unlock do.
    return (m_usage & D3DUSAGE_DYNAMIC) ? GL_STREAM_DRAW : GL_STATIC_DRAW;
}

IDirect3DVertexBuffer9::IDirect3DVertexBuffer9(IDirect3DDevice9* device, UINT length, DWORD usage, DWORD fvf,
                                               D3DPOOL pool)
    : D3D9Buffer(device, length, usage, pool, GL_ARRAY_BUFFER), m_fvf(fvf)
{
}

IDirect3DIndexBuffer9::IDirect3DIndexBuffer9(IDirect3DDevice9* device, UINT length, DWORD usage,
                                             D3DFORMAT format, D3DPOOL pool)
    : D3D9Buffer(device, length, usage, pool, GL_ELEMENT_ARRAY_BUFFER), m_format(format)
{
}

HRESULT IDirect3DDevice9::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                        D3DPOOL pool, IDirect3DTexture9** texture, void*)
{
    // The lookup uses the substitute format, but the texture is created with the caller's own,
    // which GetLevelDesc then reports.
    const GLFormat* glFormat = FindFormat(format == D3DFMT_DXT2   ? D3DFMT_DXT3
                                          : format == D3DFMT_DXT4 ? D3DFMT_DXT5
                                                                  : format);
    // Compressed formats are refused without S3TC support, as nothing here decompresses them. On
    // failure *texture is left as it was.
    if (!texture || width == 0 || height == 0 || width > 8192 || height > 8192 || pool > D3DPOOL_SYSTEMMEM ||
        !glFormat || (glFormat->bytesPerPixel == 0 && !m_gl->HasS3TC()))
        return D3DERR_INVALIDCALL;
    *texture = new IDirect3DTexture9(this, width, height, levels, usage, format, pool);
    return D3D_OK;
}

IDirect3DTexture9::IDirect3DTexture9(IDirect3DDevice9* device, UINT width, UINT height, UINT levels,
                                     DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : m_device(device), m_usage(usage), m_format(format), m_pool(pool)
{
    m_device->AddRef();
    UINT fullChain = 1;
    // Counts the levels down to 1x1 by halving the larger side: 256x64 takes 8 halvings and so has
    // 9 levels.
    for (UINT size = std::max(width, height); size > 1; size /= 2)
        ++fullChain;
    // Zero levels asks for the full chain, and a larger request is cut to it.
    const UINT count = levels == 0 ? fullChain : std::min(levels, fullChain);
    const GLFormat& glFormat = *FindFormat(format == D3DFMT_DXT2   ? D3DFMT_DXT3
                                           : format == D3DFMT_DXT4 ? D3DFMT_DXT5
                                                                   : format);
    for (UINT level = 0; level < count; ++level)
    {
        // The smaller side reaches 1 first and stays there: level 7 of 256x64 is 2x1, not 2x0.
        Level l;
        l.width = std::max(1u, width >> level);
        l.height = std::max(1u, height >> level);
        if (glFormat.bytesPerPixel)
        {
            l.pitch = l.width * glFormat.bytesPerPixel;
            l.rows = l.height;
        }
        else
        {
            // Partly covered blocks count as whole ones, so a DXT1 level 10 pixels wide has 3
            // blocks and a pitch of 24 bytes. Rows are rows of blocks here, not of pixels.
            l.pitch = std::max(1u, (l.width + 3) / 4) * glFormat.blockBytes;
            l.rows = std::max(1u, (l.height + 3) / 4);
        }
        l.bits.assign(static_cast<size_t>(l.pitch) * l.rows, 0);
        m_levels.push_back(std::move(l));
    }
    const Platform::GLTimeSpan glTime;
    glGenTextures(1, &m_glTexture);
    glBindTexture(GL_TEXTURE_2D, m_glTexture);
    // A texture with fewer levels than the full chain is complete only with its last level named.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(count - 1));
    glBindTexture(GL_TEXTURE_2D, 0);
    for (UINT level = 0; level < count; ++level)
        Upload(level);
}

IDirect3DTexture9::~IDirect3DTexture9()
{
    const Platform::GLTimeSpan glTime;
    // Must come before the delete: GL may hand the freed name to a new texture, which a remembered
    // state would then take for this one.
    m_device->GL().ForgetTexture(this);
    glDeleteTextures(1, &m_glTexture);
    m_device->Release();
}

void IDirect3DTexture9::Upload(UINT level)
{
    const Platform::GLTimeSpan glTime;
    const GLFormat& glFormat = *FindFormat(m_format == D3DFMT_DXT2   ? D3DFMT_DXT3
                                           : m_format == D3DFMT_DXT4 ? D3DFMT_DXT5
                                                                     : m_format);
    const Level& l = m_levels[level];
    GLint previous = 0;
    // The binding is put back at the end, so an upload between draws does not change what the
    // active unit samples.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, m_glTexture);
    if (glFormat.bytesPerPixel)
        glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), glFormat.internalFormat,
                     static_cast<GLsizei>(l.width), static_cast<GLsizei>(l.height), 0, glFormat.dataFormat,
                     glFormat.dataType, l.bits.data());
    else
        glCompressedTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level),
                               static_cast<GLenum>(glFormat.internalFormat), static_cast<GLsizei>(l.width),
                               static_cast<GLsizei>(l.height), 0, static_cast<GLsizei>(l.bits.size()),
                               l.bits.data());
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
}

HRESULT IDirect3DTexture9::LockRect(UINT level, D3DLOCKED_RECT* locked, const void* rect, DWORD flags)
{
    // One level at a time can be locked, and only as a whole; a rectangle is refused.
    if (!locked || rect || level >= m_levels.size() || m_lockedLevel >= 0)
        return D3DERR_INVALIDCALL;
    m_lockedLevel = static_cast<int>(level);
    m_lockFlags = flags;
    locked->Pitch = static_cast<int32_t>(m_levels[level].pitch);
    // The copy keeps its contents between locks, so a caller may rewrite a few rows and leave the
    // rest.
    locked->pBits = m_levels[level].bits.data();
    return D3D_OK;
}

HRESULT IDirect3DTexture9::UnlockRect(UINT level)
{
    if (m_lockedLevel != static_cast<int>(level))
        return D3DERR_INVALIDCALL;
    m_lockedLevel = -1;
    // The whole level is sent, since the lock does not record which part was written.
    if (!(m_lockFlags & D3DLOCK_READONLY))
        Upload(level);
    return D3D_OK;
}

HRESULT IDirect3DTexture9::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) const
{
    if (!desc || level >= m_levels.size())
        return D3DERR_INVALIDCALL;
    *desc = D3DSURFACE_DESC{};
    desc->Format = m_format;
    desc->Type = D3DRTYPE_SURFACE;
    desc->Usage = m_usage;
    desc->Pool = m_pool;
    desc->Width = m_levels[level].width;
    desc->Height = m_levels[level].height;
    return D3D_OK;
}
