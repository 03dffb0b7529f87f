/*
 * Sets a texture's description and adds up the bytes of its mip chain.
 */
#include "engine/render/Texture.h"

#include "engine/render/PixelFormat.h"

bool Texture::SetDescription(const TextureDesc& desc)
{
    // Format -1 marks a description not yet set.
    if (m_desc.format != -1)
    {
        m_byteSize = 0;
        return false;
    }
    m_desc = desc;
    uint32_t level = static_cast<uint32_t>(GetPixelFormatDesc(desc.format).bitsPerPixel / 8) *
                     static_cast<uint32_t>(desc.height) * static_cast<uint32_t>(desc.width);
    m_byteSize = level;
    for (int i = 1; i < desc.mipLevels; ++i)
    {
        // Half the width and height: 1024 bytes, then 256, then 64.
        level /= 4;
        m_byteSize += level;
    }
    return true;
}
