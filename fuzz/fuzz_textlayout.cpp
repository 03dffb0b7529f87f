// Feeds arbitrary bytes to the rich-text layout as marked-up text, as the console,
// scripts and ".loc" texts hand it over. The first bytes choose the frame (text-area
// width, flow, margins, tab size, MaxLines; word wrap is always on); the rest is cut
// at NUL bytes into texts added one after another. Then the layout is built on the
// demo fonts with an offscreen device, scrolled, moved, rebuilt and measured.

#include "engine/Engine3D.h"
#include "engine/LayerManager.h"
#include "engine/TextureManager.h"
#include "fuzz/ScratchRoot.h"
#include "gui/GUIApplication.h"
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
class FuzzLayoutOwner final : public TextLayoutOwner
{
public:
    TextLayoutFrame GetTextLayoutFrame() const override { return frame; }
    TextLayoutFrame frame;
};

struct LayoutWorld
{
    Engine3D* engine = nullptr;
    GUIApplication* gui = nullptr;
    std::unique_ptr<GUIFont> font;
    GUIStandartColors colors;
};

LayoutWorld* g_world = nullptr;

void StopLayoutWorld()
{
    g_world->font.reset();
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
    world->font = world->gui->CreateFont("middle", 1.0f, 1.0f, 1.0f, 1.0f, 10);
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
    FuzzLayoutOwner owner;
    TextLayoutFrame& frame = owner.frame;
    frame.screenX = 7;
    frame.screenY = 5;
    frame.textAreaWidth = TakeByte(data, size) * 2;
    frame.height = TakeByte(data, size);
    const uint8_t flags = TakeByte(data, size);
    frame.align = flags & (TextLayout::kLeftToRight | TextLayout::kTopToBottom);
    frame.textDX = TakeByte(data, size) % 16;
    frame.textDY = TakeByte(data, size) % 16;
    frame.tabSize = TakeByte(data, size) - 8;
    frame.wordWrap = true;
    frame.font = world->font.get();
    const int32_t maxLines = TakeByte(data, size) % 8;

    TextLayout layout(owner);
    layout.SetCurrentStyle({String("middle"), 10, Color(1, 1, 1, 1)});
    layout.SetMaxLines(maxLines);
    // Each NUL ends one text.
    while (size > 0)
    {
        size_t length = 0;
        while (length < size && data[length] != 0)
            ++length;
        layout.AddText(String(std::string(reinterpret_cast<const char*>(data), length).c_str()));
        const size_t used = length < size ? length + 1 : length;
        data += used;
        size -= used;
    }
    layout.Update();
    layout.GetMaxLineWidth();
    layout.ScrollToEnd();
    layout.Update();
    layout.ScrollUp();
    layout.ScrollDown();
    layout.MoveTo(11, 13);
    layout.Update();
    frame.textAreaWidth /= 2;
    layout.MarkRebuild();
    layout.Update();
    layout.GetTotalHeight();
    layout.GetScrollEndLine();
    layout.Draw();
    layout.SetMaxLines(1);
    layout.Update();
    return 0;
}
