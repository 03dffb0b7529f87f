/*
 * Keeps one usage record per texture name and turns the records into a text list from which
 * textures can be loaded in advance. Records are updated when TextureManager lends a texture and
 * when its reference count falls to 0. Saving writes a row for each record. Loading parses the
 * rows, drops those not worth loading early and requests the rest from the owning manager. Writer
 * and reader share the header and the column order, so both must change together.
 */
#include "engine/TextureHistoryManager.h"

#include "core/Cp1251.h"
#include "core/File.h"
#include "core/Log.h"
#include "core/PerformanceCounter.h"
#include "core/TextFile.h"
#include "engine/TextureManager.h"
#include "engine/TextureResource.h"
#include "engine/render/PixelFormat.h"
#include "engine/render/Texture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
// The reader rejects a list that lacks this exact text, so changing a column title makes existing
// lists unreadable.
constexpr char kHeader[] = "PRIORITY    FORMAT WIDTH HEIGHT MIPCNT MAXRFC ZERORFC LIFETIME SIZE Kb";
constexpr char kFormatPrefix[] = "PIXELFORMAT_";

// The format column: the format's name without its prefix, or "AUTO" for the file's own.
std::string FormatColumn(int32_t format)
{
    if (format == -1)
        return "AUTO";
    const char* name = GetPixelFormatName(format);
    const size_t prefix = std::strlen(kFormatPrefix);
    return std::strncmp(name, kFormatPrefix, prefix) == 0 ? name + prefix : name;
}

// Undoes FormatColumn by putting the prefix back: "RGB_565" is looked up as "PIXELFORMAT_RGB_565",
// and "AUTO" gives -1.
int32_t FormatFromColumn(const char* column)
{
    if (std::strcmp(column, "AUTO") == 0)
        return -1;
    return PixelFormatFromName((std::string(kFormatPrefix) + column).c_str());
}

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// Textures of the interface are loaded by their screens, never in advance.
bool IsInterfaceTexture(const char* name)
{
    // Compares a lower-case copy, so "GUI\" and "gui\" count as the same folder.
    String lower(name);
    lower.ToLower();
    const std::string text = lower.c_str();
    return StartsWith(text, "interface") || StartsWith(text, "gui");
}

// Textures used too briefly to be worth loading before the level starts.
bool IsShortLived(const TextureStats& stats)
{
    // With one holder at most, 50 seconds is too short. 90 seconds is still too short if the
    // texture was recorded unreferenced exactly once, but enough if that happened twice.
    return stats.lifetime < 2.0f ||
           (stats.zeroRefCount == 1 && stats.lifetime < 120.0f && stats.maxRefCount < 5) ||
           (stats.maxRefCount == 1 && stats.lifetime < 60.0f);
}
} // namespace

TextureHistoryManager::TextureHistoryManager(TextureManager& owner) : m_owner(owner) {}

const TextureStats* TextureHistoryManager::Find(const char* name) const
{
    const auto found = m_stats.find(String(name));
    return found == m_stats.end() ? nullptr : found->second.get();
}

void TextureHistoryManager::Record(const TextureResource& texture)
{
    // A new name gets its record even when there is no device texture. Such a record keeps its
    // defaults, and its lifetime of 0 makes the loader skip the row.
    std::unique_ptr<TextureStats>& slot = m_stats[texture.GetName()];
    if (!slot)
        slot = std::make_unique<TextureStats>();
    const Texture* device = texture.GetDeviceTexture();
    if (device == nullptr)
        return;
    TextureStats& stats = *slot;
    stats.priority = std::min(stats.priority, texture.GetPriority());
    stats.format = texture.GetFormat();
    // Both sides are replaced when either one grows, so the pair is a size that really occurred:
    // 256x64 followed by 128x128 leaves 128x128.
    if (stats.width < texture.GetTextureWidth() || stats.height < texture.GetTextureHeight())
    {
        stats.width = texture.GetTextureWidth();
        stats.height = texture.GetTextureHeight();
    }
    stats.mipLevels = texture.GetMipLevels();
    stats.maxRefCount = std::max(stats.maxRefCount, texture.GetRefCount());
    const double now = GetPerformanceSeconds();
    // A period runs from the first record with references to the next one without. Lent at 10 s,
    // lent again at 15 s and free at 40 s adds 30 seconds, because the second lending finds
    // startTime already set.
    if (texture.GetRefCount() == 0)
    {
        ++stats.zeroRefCount;
        if (stats.startTime != 0)
        {
            stats.lifetime += static_cast<float>(now - stats.startTime);
            stats.startTime = 0;
        }
    }
    else if (stats.startTime == 0)
    {
        stats.startTime = now;
    }
    stats.maxSize = std::max(stats.maxSize, device->GetByteSize());
}

bool TextureHistoryManager::SaveHistoryToFile(const char* path)
{
    TextFile file;
    if (!file.Open(path, kFileWrite))
    {
        LogError("TextureHistoryManager::SaveHistoryToFile: cant create file %s\n", path);
        return false;
    }
    bool written = file.Printf("%s NAME", kHeader);
    const double now = GetPerformanceSeconds();
    for (auto& [name, stats] : m_stats)
    {
        // Periods still running are added up to now and restarted from now, so saving twice does
        // not count the same seconds twice.
        if (stats->startTime != 0)
        {
            stats->lifetime += static_cast<float>(now - stats->startTime);
            stats->startTime = now;
        }
        // Printf stands before the && so that the remaining rows are still written after one has
        // failed.
        written =
            file.Printf("%8i %9s %5i %6i %6i %6i %7i %8.2f %6i  %s", stats->priority,
                        FormatColumn(stats->format).c_str(), stats->width, stats->height, stats->mipLevels,
                        stats->maxRefCount, stats->zeroRefCount, static_cast<double>(stats->lifetime),
                        static_cast<int32_t>(stats->maxSize / 1024), name.c_str()) &&
            written;
    }
    // Close comes first so that the file is closed even when a row failed.
    return file.Close() && written;
}

bool TextureHistoryManager::LoadTexturesFromHistoryFile(const char* path)
{
    TextFile file;
    if (!file.Open(path, kFileRead))
    {
        LogWarn("TextureHistoryManager::LoadTexturesFromHistoryFile: cant find file %s\n", path);
        return false;
    }
    String line;
    // The header is searched for, not compared whole, because the written line goes on with "
    // NAME".
    if (!file.ReadLine(line) || line.Find(kHeader) < 0)
    {
        LogError("TextureHistoryManager::LoadTexturesFromHistoryFile: error while read file %s (corrupt?)\n",
                 path);
        return false;
    }
    bool result = true;
    while (file.ReadLine(line))
    {
        TextureStats stats;
        char formatName[21] = {};
        int32_t sizeKb = 0;
        int nameStart = 0;
        // %n stores the offset of the name but is not counted in the result, so a complete row
        // yields 9. The limit of 20 characters leaves room for the terminator in formatName.
        const int fields =
            std::sscanf(line.c_str(), " %i %20s %i %i %i %i %i %f %i %n", &stats.priority, formatName,
                        &stats.width, &stats.height, &stats.mipLevels, &stats.maxRefCount,
                        &stats.zeroRefCount, &stats.lifetime, &sizeKb, &nameStart);
        if (fields != 9 || stats.priority < 0 || stats.priority > 2)
        {
            result = false;
            continue;
        }
        // The name is the rest of the line, so a field wider than its column cannot cut it.
        String name(line.c_str() + nameStart);
        name.TrimSpaces();
        if (name.IsEmpty() || IsInterfaceTexture(name.c_str()) || IsShortLived(stats))
            continue;
        TextureResource* texture =
            m_owner.GetTexture(name.c_str(), stats.priority, FormatFromColumn(formatName), stats.mipLevels);
        // Gives back the reference GetTexture lent, so loading in advance leaves no holder behind.
        // A record of exactly two references keeps the auto-release value the texture already has.
        texture->Release();
        if (stats.maxRefCount == 1)
            texture->SetAutoRelease(1);
        else if (stats.maxRefCount > 2)
            texture->SetAutoRelease(0);
    }
    return result;
}
