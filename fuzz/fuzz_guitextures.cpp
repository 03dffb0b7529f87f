// Feeds arbitrary bytes to the GUI texture manager as a ".def" texture description
// and as a short texture list, then makes a picture of every name the text may
// declare and measures, resizes and clips it.

#include "core/INIFile.h"
#include "core/MemoryFile.h"
#include "engine/LayerManager.h"
#include "engine/TextureManager.h"
#include "fuzz/ScratchRoot.h"
#include "gui/GUIApplication.h"
#include "gui/GUITextureManager.h"
#include "gui/GUITextureRect.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{
GUIApplication* StartGUI()
{
    ScratchRoot::MakeFolder("guitextures");
    ScratchRoot::Mount();
    g_Root->Set(std::make_unique<LayerManager>());
    g_Root->Set(std::make_unique<TextureManager>());
    return g_Root->Set(std::make_unique<GUIApplication>());
}

// Measures, resizes and clips a picture the way the components and effects do.
void Exercise(GUITextureRect& rect)
{
    int32_t w = 0;
    int32_t h = 0;
    rect.GetSize(w, h);
    rect.SetSize(w / 2 + 7, h + 3);
    rect.SetClipRect(2, 3, w / 3, h / 2);
    rect.EnableClip();
    rect.SetPosition(5, 9);
    rect.Draw();
    rect.GetSize(w, h);
    rect.DisableClip();
    rect.Clone()->Draw();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static GUIApplication* gui = StartGUI();
    std::vector<uint8_t> text(data, data + size);
    gui->Init(nullptr);
    GUITextureManager& textures = *gui->GetTextureManager();

    MemoryFile defFile;
    if (!defFile.OpenBuffer(text.data(), static_cast<int32_t>(text.size()), kFileRead | kFileInPlace))
        return 0;
    textures.ReadTextureFile(defFile);
    MemoryFile listFile;
    listFile.OpenBuffer(text.data(), static_cast<int32_t>(text.size()), kFileRead | kFileInPlace);
    textures.ReadShortTextureFile(listFile);

    // The names the text declares: the pictures of the description, the keys of the list.
    MemoryFile namesFile;
    namesFile.OpenBuffer(text.data(), static_cast<int32_t>(text.size()), kFileRead | kFileInPlace);
    INIFile ini;
    ini.Open(namesFile);
    std::vector<String> names;
    const int32_t count = std::min(ini.GetInt("Textures", "count", 0), ini.GetSectionCount());
    for (int32_t i = 1; i <= count; ++i)
    {
        String section;
        section.Format("Texture%d", i);
        names.push_back(ini.GetString(section.c_str(), "name", String()));
    }
    ini.VisitKeys("Textures",
                  [&names](const String& key, const String&)
                  {
                      names.push_back(key);
                      return names.size() < 256;
                  });
    for (const String& name : names)
    {
        if (std::unique_ptr<GUITextureRect> rect = textures.GetTextureRect(name.c_str()))
            Exercise(*rect);
    }
    gui->Release();
    Root::Find<TextureManager>()->ReleaseUnused();
    return 0;
}
