#pragma once
// Statistics of every texture used in a run, by name: the pre-cache list of a
// level is written from them, and read back to load a level's textures early.

#include "core/String.h"

#include <cstdint>
#include <map>
#include <memory>

class TextureManager;
class TextureResource;

struct TextureStats
{
    int32_t priority = 2; // the smallest seen
    int32_t format = -1;  // the latest
    int32_t width = 0;    // the largest seen, with its height
    int32_t height = 0;
    int32_t mipLevels = 0; // the latest
    int32_t maxRefCount = 0;
    int32_t zeroRefCount = 0; // how often it was recorded unreferenced
    float lifetime = 0;       // seconds referenced
    double startTime = 0;     // when the current referenced period began; 0 while unreferenced
    uint32_t maxSize = 0;     // bytes
};

class TextureHistoryManager
{
public:
    // No records; pre-cached textures are loaded through the owner.
    explicit TextureHistoryManager(TextureManager& owner);

    // Updates the texture's record, making it when the name is new; nothing is updated
    // while the texture has no device texture.
    void Record(const TextureResource& texture);
    // Writes the ".txtcache" list; false (logged) when the file cannot be created.
    bool SaveHistoryToFile(const char* path);
    // Loads the textures of a ".txtcache" list in advance; false (logged) when the file is
    // missing or corrupt, or when any line is bad (the other lines still load).
    bool LoadTexturesFromHistoryFile(const char* path);

    // The record of a name; null when it was never recorded.
    const TextureStats* Find(const char* name) const;

private:
    TextureManager& m_owner;
    std::map<String, std::unique_ptr<TextureStats>> m_stats;
};
