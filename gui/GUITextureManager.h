#pragma once
// The GUI's registry of pictures. It reads ".def" texture descriptions (textures
// with their cell files, and named pictures built from their cells) and short
// texture lists (a name for one cell of a picture under "GUI\"), and turns every
// texture name into a new GUITextureRect that the caller owns. Names are
// lower-cased, so every look-up ignores case.

#include "core/HashString.h"
#include "core/String.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class File;
class GUITexture;
class GUITextureRect;

// One entry of a short texture list.
struct ShortTextureDesc
{
    String textureStem;
    String coordStem;
    int32_t cell = 0;
    int32_t mirror = 0;
};

class GUITextureManager
{
public:
    // Engine pixel formats the GUI asks for.
    static constexpr int32_t kPixelFormatARGB8888 = 0;
    static constexpr int32_t kPixelFormatARGB4444 = 2;

    // Empty, GUI folder "GUI\", pixel format 0; forgets the live-rectangle list.
    GUITextureManager();
    // Deletes what it registered and reports every picture still alive as a leak.
    virtual ~GUITextureManager();
    GUITextureManager(const GUITextureManager&) = delete;
    GUITextureManager& operator=(const GUITextureManager&) = delete;

    // Registers the textures and named pictures of a ".def" file not yet known; 0 (logged) when
    // the file cannot be opened or is no texture description, else 1.
    int32_t ReadTextureFile(const char* path);
    int32_t ReadTextureFile(File& file);
    // Registers the entries of a short texture list; 0 without a message when the file cannot be
    // opened or has no [Textures], 0 (logged) at an entry of fewer than three fields.
    int32_t ReadShortTextureFile(const char* path);
    int32_t ReadShortTextureFile(File& file);

    // A new picture for the name: a short description's, a copy of a named picture, or else a
    // picture of the file stem under the GUI folder. Null only for a null name.
    std::unique_ptr<GUITextureRect> GetTextureRect(const char* name);
    // A new picture of a short description, or null when there is none of that name.
    std::unique_ptr<GUITextureRect> GetShortTextureRect(const char* name);
    // A new one-part picture of a cell of the file (registered once by its file name, with the GUI
    // folder when asked); a size of 0 x 0 takes the cell's size. Null for a null file name.
    std::unique_ptr<GUITextureRect> CreateTextureRect(const char* textureFile, const char* coordFile,
                                                      int32_t w, int32_t h, bool useGUIFolder, int32_t cell,
                                                      int32_t mirror);

    // The registered texture of the name, or null.
    GUITexture* FindTexture(const HashString& name) const;
    // The named picture of a ".def" file (the manager keeps it), or null.
    GUITextureRect* FindTextureRect(const char* name) const;
    // A copy of the short description of the name, or nothing.
    std::optional<ShortTextureDesc> GetShortTextureDesc(const char* name) const;

    // The pixel format of the textures registered from now on; "hiresformat" ones always get 0.
    void SetFormatSelector(int32_t format) { m_pixelFormat = format; }
    int32_t GetFormatSelector() const { return m_pixelFormat; }
    const String& GetGUIFolder() const { return m_guiFolder; }
    int32_t GetTextureCount() const { return static_cast<int32_t>(m_textures.size()); }
    int32_t GetTextureRectCount() const { return static_cast<int32_t>(m_rects.size()); }

private:
    std::vector<std::unique_ptr<GUITextureRect>> m_rects;
    std::vector<std::unique_ptr<GUITexture>> m_textures;
    std::unordered_map<HashString, ShortTextureDesc> m_shortDescs;
    String m_guiFolder = "GUI\\";
    int32_t m_pixelFormat = kPixelFormatARGB8888;
};
