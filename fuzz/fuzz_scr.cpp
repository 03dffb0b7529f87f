// Feeds arbitrary bytes to the GUI as a ".scr" screen description: the window of
// its [Screen] section is loaded with every registered prototype, shown and
// focused, then updated, drawn and given a mouse message once.

#include "engine/Input.h"
#include "engine/LayerManager.h"
#include "engine/TextureManager.h"
#include "fuzz/ScratchRoot.h"
#include "gui/GUIApplication.h"
#include "gui/GUIWindow.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>

namespace
{
GUIApplication* StartGUI()
{
    ScratchRoot::MakeFolder("scr");
    ScratchRoot::Mount();
    g_Root->Set(std::make_unique<LayerManager>());
    g_Root->Set(std::make_unique<TextureManager>());
    g_Root->Set(std::make_unique<Input>());
    return g_Root->Set(std::make_unique<GUIApplication>());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static GUIApplication* gui = StartGUI();
    {
        std::ofstream file(ScratchRoot::g_folder / "fuzz.scr", std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    gui->Init(nullptr);
    RegisterGUIPrototypes(*gui);
    if (gui->LoadWindow("fuzz.scr", nullptr, "Screen", ""))
    {
        GUIWindow* window = gui->FindWindow("Screen");
        gui->ShowWindow(window);
        gui->SetFocus(window);
        gui->Update(0.05f, -1.0f);
        gui->Draw();
        MouseState& mouse = Root::Find<Input>()->GetMouseState();
        mouse.x = 10.0f;
        mouse.y = 10.0f;
        mouse.buttons[0] = kKeyWentUp;
        gui->ProcessMouse();
    }
    // Release drops the screen cache, so the next input is read anew.
    gui->Release();
    Root::Find<TextureManager>()->ReleaseUnused();
    return 0;
}
