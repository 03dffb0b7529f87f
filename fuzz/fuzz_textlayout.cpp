// Feeds arbitrary bytes as marked-up text to the rich-text component, as the console,
// scripts and ".loc" texts hand it over. The first bytes choose the component's
// description (size, flow, margins, tab size, MaxLines; word wrap is always on); the
// rest is cut at NUL bytes into texts added one after another. Then the component's
// layout is built on the demo fonts with an offscreen device, scrolled through its
// scroll bar and line by line, moved, rebuilt narrower, measured and cleared.

#include "core/INIFile.h"
#include "core/MemoryFile.h"
#include "engine/Engine3D.h"
#include "engine/LayerManager.h"
#include "engine/TextureManager.h"
#include "fuzz/ScratchRoot.h"
#include "gui/GUIAdvText.h"
#include "gui/GUIApplication.h"
#include "gui/GUIScrollBar.h"
#include "gui/GUIStandartColors.h"
#include "gui/TextLayout.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace
{
struct LayoutWorld
{
    Engine3D* engine = nullptr;
    GUIApplication* gui = nullptr;
    GUIStandartColors colors;
};

LayoutWorld* g_world = nullptr;

void StopLayoutWorld()
{
    g_world->gui->Release();
    g_world->engine->Release(true);
    delete g_world;
}

// The scratch folder, then the build folder (with the demo fonts) beside the target's folder.
LayoutWorld* StartLayoutWorld()
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ScratchRoot::MakeFolder("textlayout");
    ScratchRoot::Mount();
    const std::filesystem::path build =
        std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
    ScratchRoot::g_vfs->AddToSearchPath(build.c_str(), true);
    g_Root->Set(std::make_unique<LayerManager>());
    g_Root->Set(std::make_unique<TextureManager>());
    auto* world = new LayoutWorld;
    world->engine = g_Root->Set(std::make_unique<Engine3D>());
    world->engine->SetInstance(world);
    world->engine->SetDisplayParams(320, 240, 32);
    if (world->engine->Init() != 0)
        std::abort();
    world->gui = g_Root->Set(std::make_unique<GUIApplication>());
    world->gui->Init(nullptr);
    RegisterGUIPrototypes(*world->gui);
    world->colors.SetColor("gold", Color(1.0f, 0.8f, 0.0f, 1.0f));
    g_world = world;
    // Runs before the scratch root goes (registered after it).
    std::atexit(StopLayoutWorld);
    return world;
}

uint8_t TakeByte(const uint8_t*& data, size_t& size)
{
    if (size == 0)
        return 0;
    --size;
    return *data++;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static LayoutWorld* world = StartLayoutWorld();
    (void)world;
    const int width = TakeByte(data, size) * 2;
    const int height = TakeByte(data, size);
    const uint8_t flags = TakeByte(data, size);
    const int textDX = TakeByte(data, size) % 16;
    const int textDY = TakeByte(data, size) % 16;
    const int tabSize = TakeByte(data, size) - 8;
    const int maxLines = TakeByte(data, size) % 8;
    std::string description = "[T]\nFontName=middle\nFontColor=1 1 1 1\nword_wrap=1\nLeft=7\nTop=5\n";
    description += "Width=" + std::to_string(width) + "\nHeight=" + std::to_string(height) + "\n";
    description += std::string("Aligment=") + ((flags & 1) != 0 ? "ALH_LEFT|" : "ALH_RIGHT|") +
                   ((flags & 2) != 0 ? "ALV_TOP\n" : "ALV_BOTTOM\n");
    description += "TextDX=" + std::to_string(textDX) + "\nTextDY=" + std::to_string(textDY) + "\n";
    description += "TabSize=" + std::to_string(tabSize) + "\nMaxLines=" + std::to_string(maxLines) + "\n";
    MemoryFile file;
    INIFile ini;
    if (!file.OpenBuffer(description.data(), static_cast<int32_t>(description.size()), kFileRead) ||
        !ini.Open(file))
        std::abort();
    GUIAdvText text{String("T")};
    text.Init(&ini, "T", 1);

    // Each NUL ends one text.
    while (size > 0)
    {
        size_t length = 0;
        while (length < size && data[length] != 0)
            ++length;
        text.AddText(String(std::string(reinterpret_cast<const char*>(data), length).c_str()));
        const size_t used = length < size ? length + 1 : length;
        data += used;
        size -= used;
    }
    text.Update(0.0f);
    text.GetTextWidth();
    if (GUIScrollBar* bar = text.GetScrollBar())
    {
        bar->SetPosition(bar->GetMax());
        text.Update(0.0f);
        bar->SetPosition(bar->GetMin() + 1);
    }
    text.GetLayout().ScrollToEnd();
    text.GetLayout().ScrollUp();
    text.GetLayout().ScrollDown();
    text.SetLeft(11);
    text.SetTop(13);
    text.Update(0.0f);
    text.SetTextWidth(width / 2);
    text.SetTextHeight(height);
    text.Update(0.0f);
    text.GetTextHeight();
    text.Draw();
    text.ClearText();
    text.Update(0.0f);
    return 0;
}
