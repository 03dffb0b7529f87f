#pragma once
// A device texture: its description, its byte size and the state of a lock of
// its first mip level.

#include "engine/render/RenderTypes.h"

#include <cstdint>

class Texture
{
public:
    Texture() = default;
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;
    virtual ~Texture() = default;

    // Locks mip level 0 (mode LOCK_READONLY, any other a write lock); false without a
    // device texture or while locked.
    virtual bool Lock(int mode) = 0;
    // Unlocks; false when not locked.
    virtual bool Unlock() = 0;
    // Stores the description once and computes the byte size; false (size 0) when a
    // description was already set.
    virtual bool SetDescription(const TextureDesc& desc);

    uint32_t GetByteSize() const { return m_byteSize; }
    // The number of the frame in which the engine last counted this texture among the frame's textures.
    int32_t GetCountedFrame() const { return m_countedFrame; }
    void SetCountedFrame(int32_t frame) { m_countedFrame = frame; }
    const TextureDesc& GetDescription() const { return m_desc; }
    int GetLockMode() const { return m_lockMode; }
    void* GetLockedBits() const { return m_lockedBits; }
    int GetLockedPitch() const { return m_lockedPitch; }

protected:
    uint32_t m_byteSize = 0;
    TextureDesc m_desc;
    int m_lockMode = 0;
    void* m_lockedBits = nullptr;
    int m_lockedPitch = 0;
    int32_t m_countedFrame = 0;
};
