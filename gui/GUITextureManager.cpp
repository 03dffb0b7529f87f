/*
 * Fills three registries from description files and makes pictures from them by name.
 * ReadTextureFile adds to m_textures and m_rects, ReadShortTextureFile to m_shortDescs, and
 * GetTextureRect searches the short descriptions first, then the named pictures, and at last takes
 * the name as a file stem. That last route registers a texture too, so descriptions should be read
 * before their names are asked for. Pictures made here are given plain pointers to textures that
 * m_textures goes on owning.
 */
#include "gui/GUITextureManager.h"

#include "core/DynamicArray.h"
#include "core/File.h"
#include "core/INIFile.h"
#include "core/Log.h"
#include "core/Tokenizer.h"
#include "core/VFS.h"
#include "gui/GUITexture.h"
#include "gui/GUITextureRect.h"

#include <algorithm>
#include <cstdio>

namespace
{
// Names have to pass through here both when stored and when looked up, or a name written with
// capitals would not be found.
String TextureLookupName(const char* text)
{
    String name(text);
    name.ToLower();
    return name;
}

// A field of a short texture list with its blanks and tabs removed.
String ShortListField(const String& field)
{
    String trimmed(field);
    trimmed.TrimSpaces();
    return trimmed;
}

// The "count" of a section, capped at the sections the file holds: every counted entry is a
// section of its own, so a damaged count cannot make billions of look-ups.
int32_t CappedSectionCount(const INIFile& ini, const char* section)
{
    return std::min(ini.GetInt(section, "count", 0), ini.GetSectionCount());
}
} // namespace

GUITextureManager::GUITextureManager()
{
    // The list is shared by all pictures, so it is emptied here to keep those made before this
    // manager out of its leak report.
    GUITextureRect::ClearLiveRectangles();
}

GUITextureManager::~GUITextureManager()
{
    // The manager's own pictures must go before the live list is read, or they would be reported
    // as leaks; left to the member destructors, they would still be alive at that point. They also
    // go before the textures they are built on.
    m_rects.clear();
    m_textures.clear();
    m_shortDescs.clear();
    LogInfo("-------- GUITextureManager::~GUITextureManager ------------------------\n");
    for (const std::string& name : GUITextureRect::GetLiveRectangles())
        LogError("LEAK: texture found: name='%s'\n", name.c_str());
    LogInfo("-------- GUITextureManager::~GUITextureManager OK ---------------------\n");
}

int32_t GUITextureManager::ReadTextureFile(const char* path)
{
    const std::unique_ptr<VFSFile> file = path ? OpenFileForRead(path) : nullptr;
    if (!file)
    {
        LogError("GUITextureManager::ReadTextureFile('%s') - cannot open file!\n", path ? path : "");
        return 0;
    }
    const int32_t result = ReadTextureFile(*file);
    file->Close();
    return result;
}

int32_t GUITextureManager::ReadTextureFile(File& file)
{
    const char* fileName = file.GetName().c_str();
    INIFile ini;
    if (!ini.Open(file))
    {
        LogError("GUITextureManager::ReadTextureFile('%s') - cannot open INI file!\n", fileName);
        return 0;
    }
    if (!(ini.GetString("FileHeader", "FileDesc", String()) == "TextureFile"))
    {
        LogError("GUITextureManager::ReadTextureFile('%s') - wrong file format!\n", fileName);
        return 0;
    }
    String section;
    // Textures first, so that a picture may use a texture declared further down.
    const int32_t imageCount = CappedSectionCount(ini, "Images");
    for (int32_t i = 1; i <= imageCount; ++i)
    {
        section.Format("Image%d", i);
        const HashString name(TextureLookupName(ini.GetString(section.c_str(), "name", String()).c_str()));
        // A gap in the numbering also ends up here, as a missing section yields an empty name. The
        // entry is skipped, the loop goes on, and the result is still 1.
        if (name.IsEmpty())
        {
            LogError("GUITextureManager::ReadTextureFile(%s) - имя описания текстуры № %d - пустое!\n",
                     fileName, i);
            continue;
        }
        // The first registration of a name wins, so reading the same file twice adds nothing.
        if (FindTexture(name) != nullptr)
            continue;
        const int32_t format =
            ini.GetBool(section.c_str(), "hiresformat", false) ? kPixelFormatARGB8888 : m_pixelFormat;
        m_textures.push_back(
            std::make_unique<GUITexture>(name, ini.GetString(section.c_str(), "color", String()),
                                         ini.GetString(section.c_str(), "coord", String()), format));
    }
    const int32_t rectCount = CappedSectionCount(ini, "Textures");
    for (int32_t i = 1; i <= rectCount; ++i)
    {
        section.Format("Texture%d", i);
        const String name = TextureLookupName(ini.GetString(section.c_str(), "name", String()).c_str());
        if (name.IsEmpty())
        {
            LogError("GUITextureManager::ReadTextureFile(%s) - имя текстуры № %d - пустое!\n", fileName, i);
            continue;
        }
        if (FindTextureRect(name.c_str()) != nullptr)
            continue;
        m_rects.push_back(std::make_unique<GUITextureRect>(HashString(name)));
        m_rects.back()->CreateRectanglesFromINI(ini, section.c_str());
    }
    return 1;
}

int32_t GUITextureManager::ReadShortTextureFile(const char* path)
{
    const std::unique_ptr<VFSFile> file = path ? OpenFileForRead(path) : nullptr;
    if (!file)
        return 0;
    const int32_t result = ReadShortTextureFile(*file);
    file->Close();
    return result;
}

int32_t GUITextureManager::ReadShortTextureFile(File& file)
{
    const char* fileName = file.GetName().c_str();
    INIFile ini;
    if (!ini.Open(file) || !ini.HasSection("Textures"))
        return 0;
    Tokenizer tokenizer;
    tokenizer << TokenSet::Separators << ",";
    DynamicArray<Token> fields;
    int32_t result = 1;
    ini.VisitKeys(
        "Textures",
        [&](const String& key, const String& value)
        {
            // A clash with a named picture is only logged. The entry is still stored, and from
            // then on it hides the named picture, because GetTextureRect asks the short
            // descriptions first.
            if (FindTextureRect(key.c_str()) != nullptr)
                LogError("GUITextureManager::ReadShortTextureFile(%s) - texture '%s' already exists!\n",
                         fileName, key.c_str());
            if (value.IsEmpty() || !tokenizer.Tokenize(value, fields))
            {
                result = 0;
                return false;
            }
            // The fields are picture stem, cell file stem, cell and an optional mirror:
            // "buttons,cells,3,xy" means cell 3 of buttons.dds with cells.tuv, mirrored both ways.
            // A bad entry makes the result 0, but the entries stored before it remain.
            if (fields.GetSize() < 3)
            {
                LogError("GUITextureManager::ReadShortTextureFile(%s) - key param '%s' is illegal: '%s'\n",
                         fileName, key.c_str(), value.c_str());
                result = 0;
                return false;
            }
            ShortTextureDesc desc;
            desc.textureStem = ShortListField(fields[0].m_text);
            desc.coordStem = ShortListField(fields[1].m_text);
            if (desc.coordStem.IsEmpty())
                desc.coordStem = desc.textureStem;
            // The %i format also takes hexadecimal and octal, so "0x10" is cell 16 and "010" is
            // cell 8. Text that is no number gives cell 0.
            if (std::sscanf(fields[2].m_text.c_str(), "%i", &desc.cell) != 1)
                desc.cell = 0;
            if (fields.GetSize() > 3)
            {
                String mirror(fields[3].m_text);
                mirror.ToUpper();
                desc.mirror = (mirror.FindChar('X') >= 0 ? kMirrorHorizontal : 0) |
                              (mirror.FindChar('Y') >= 0 ? kMirrorVertical : 0);
            }
            // A repeated name replaces the earlier entry, unlike in ReadTextureFile, where the
            // first one stays.
            m_shortDescs[HashString(TextureLookupName(key.c_str()))] = desc;
            return true;
        });
    return result;
}

std::unique_ptr<GUITextureRect> GUITextureManager::GetTextureRect(const char* name)
{
    if (name == nullptr)
        return nullptr;
    const String lower = TextureLookupName(name);
    if (std::unique_ptr<GUITextureRect> shortRect = GetShortTextureRect(lower.c_str()))
        return shortRect;
    // The registered picture stays in m_rects and the caller gets a copy to own.
    if (const GUITextureRect* named = FindTextureRect(lower.c_str()))
        return named->Clone();
    // "Cursor" becomes cursor.dds and cursor.tuv in the GUI folder. Nothing here checks that the
    // files exist, so a mistyped name also gets a picture instead of null.
    return CreateTextureRect((lower + ".dds").c_str(), (lower + ".tuv").c_str(), 0, 0, true, 0, 0);
}

std::unique_ptr<GUITextureRect> GUITextureManager::GetShortTextureRect(const char* name)
{
    const std::optional<ShortTextureDesc> desc = GetShortTextureDesc(name);
    if (!desc)
        return nullptr;
    return CreateTextureRect((desc->textureStem + ".dds").c_str(), (desc->coordStem + ".tuv").c_str(), 0, 0,
                             true, desc->cell, desc->mirror);
}

std::unique_ptr<GUITextureRect> GUITextureManager::CreateTextureRect(const char* textureFile,
                                                                     const char* coordFile, int32_t w,
                                                                     int32_t h, bool useGUIFolder,
                                                                     int32_t cell, int32_t mirror)
{
    if (textureFile == nullptr || coordFile == nullptr)
        return nullptr;
    // Registered by the file name as passed: later calls share the texture whatever their other arguments.
    const HashString textureName(String(textureFile) + "_tex_desc");
    // The suffix is part of the key: cursor.dds is registered as "cursor.dds_tex_desc". Pictures
    // of different cells of one file thus share a single texture.
    GUITexture* texture = FindTexture(textureName);
    if (texture == nullptr)
    {
        const String folder = useGUIFolder ? m_guiFolder : String();
        m_textures.push_back(std::make_unique<GUITexture>(textureName, folder + textureFile,
                                                          folder + coordFile, m_pixelFormat));
        // The plain pointer stays valid when m_textures grows, because the vector moves only the
        // unique_ptr and not the texture itself.
        texture = m_textures.back().get();
    }
    auto rect = std::make_unique<GUITextureRect>(HashString(String(textureFile) + "_texture"));
    rect->AddStretchedPart(texture, w, h, cell, mirror);
    return rect;
}

GUITexture* GUITextureManager::FindTexture(const HashString& name) const
{
    // The name is compared as given, without lower-casing. ReadTextureFile passes a lower-cased
    // name, while CreateTextureRect passes the file name as it received it, plus the suffix.
    for (const auto& texture : m_textures)
    {
        if (texture->GetName() == name)
            return texture.get();
    }
    return nullptr;
}

GUITextureRect* GUITextureManager::FindTextureRect(const char* name) const
{
    const HashString lower(TextureLookupName(name));
    for (const auto& rect : m_rects)
    {
        // The pointer returned still belongs to m_rects, so a caller that wants a picture of its
        // own must clone it, as GetTextureRect does.
        if (rect->GetName() == lower)
            return rect.get();
    }
    return nullptr;
}

std::optional<ShortTextureDesc> GUITextureManager::GetShortTextureDesc(const char* name) const
{
    const auto found = m_shortDescs.find(HashString(TextureLookupName(name)));
    if (found == m_shortDescs.end())
        return std::nullopt;
    return found->second;
}
