/*
 * Records a new buffer's layout once the device buffer exists, and fills buffers with a repeating
 * index pattern through the subclass's Lock and Unlock.
 */
#include "engine/render/IndexBuffer.h"

#include "engine/render/RenderTypes.h"

#include <cstring>

bool IndexBuffer::Create(int indexCount, bool use32Bit)
{
    if (!CreateIndexBuffer(indexCount, use32Bit))
        return false;
    m_is32Bit = use32Bit;
    m_indexCount = indexCount;
    m_indexSize = use32Bit ? 4 : 2;
    m_lockMode = 0;
    m_lockedData = nullptr;
    m_lockedCount = 0;
    return true;
}

bool IndexBuffer::FillRepeated(const int32_t* pattern, int n, int step)
{
    // n must be above 0 before the loop, which divides by it.
    if (!pattern || n <= 0 || !Lock(LOCK_WRITE, 0, m_indexCount))
        return true;
    auto* bytes = static_cast<uint8_t*>(m_lockedData);
    for (int i = 0; i < m_indexCount; ++i)
    {
        // With pattern 0, 1, 2, 0, 2, 3, n = 6 and step = 4, index 8 is 4 * 1 + 2 = 6.
        const uint32_t value = static_cast<uint32_t>(step * (i / n) + pattern[i % n]);
        if (m_is32Bit)
            std::memcpy(bytes + static_cast<size_t>(i) * 4, &value, 4);
        else
        {
            const uint16_t low = static_cast<uint16_t>(value);
            std::memcpy(bytes + static_cast<size_t>(i) * 2, &low, 2);
        }
    }
    Unlock();
    return true;
}
