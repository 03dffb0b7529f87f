#pragma once
// The GUI fixture with what screens need: the registered prototypes, input with a
// keyboard, the key map, a shown mouse cursor, and screens read from ".scr" texts
// written into the test's folder.

#include "engine/Engine3D.h"
#include "engine/render/RenderDevice.h"
#include "engine/Input.h"
#include "engine/KeyMapTable.h"
#include "engine/MouseControl.h"
#include "engine/MouseControlCursor.h"
#include "gui/GUIMessage.h"
#include "gui/GUIWindow.h"
#include "tests/gui/GUIFixture.h"

#include <filesystem>
#include <string>

class GUIScreenTest : public GUITest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GUITest::SetUp());
        RegisterGUIPrototypes(*m_gui);
        m_input = g_Root->Set(std::make_unique<Input>());
        g_Root->Set(std::make_unique<KeyMapTable>());
        MouseControl* mouse = g_Root->Set(std::make_unique<MouseControl>());
        mouse->CreateCursor(0);
        mouse->GetCursor()->Show();
    }

    void TearDown() override
    {
        if (m_engine != nullptr)
        {
            m_gui->Release();
            m_engine->Release(true);
        }
        GUITest::TearDown();
    }

    // A device on the offscreen window over the demo data tree the build assembles (its fonts and
    // pictures), for what only loads with a device.
    void StartDevice(int32_t width = 320, int32_t height = 240)
    {
        const std::filesystem::path build =
            std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
        ASSERT_TRUE(m_vfs.AddToSearchPath(build.c_str(), true));
        m_engine = g_Root->Set(std::make_unique<Engine3D>());
        m_engine->SetInstance(this);
        m_engine->SetDisplayParams(width, height, 32);
        ASSERT_EQ(m_engine->Init(), 0);
    }

    // Writes the screen text as "<section>.scr" and loads the window of the section, shown and focused.
    GUIWindow* LoadShown(const std::string& text, const char* section, const char* name = "")
    {
        const std::string file = std::string(section) + ".scr";
        m_folder.WriteFile(file, text);
        if (!m_gui->LoadWindow(file.c_str(), this, section, name))
            return nullptr;
        GUIWindow* window = m_gui->FindWindow(name[0] != '\0' ? name : section);
        m_gui->ShowWindow(window);
        m_gui->SetFocus(window);
        return window;
    }

    template <class Component> Component* Find(GUIComponent* root, const char* name)
    {
        return static_cast<Component*>(root->FindChild(name, true));
    }

    // One GUI frame of that step: the update, then the draw.
    void Frame(float step = 0.0f)
    {
        m_gui->Update(step, -1.0f);
        // Inside a scene where there is a device, as in the game: its end draws what waits in the
        // engine's batches, so no quads of this frame are left for the next one.
        RenderDevice* device = m_engine != nullptr ? m_engine->GetDevice() : nullptr;
        if (device != nullptr)
            device->BeginScene();
        m_gui->Draw();
        if (device != nullptr)
            device->EndScene();
    }

    // The mouse of one tick at a point with the buttons' states, then the GUI's mouse.
    int32_t MouseTick(float x, float y, int32_t left, int32_t right = kKeyUp, float dx = 0.0f,
                      float dy = 0.0f)
    {
        MouseState& mouse = m_input->GetMouseState();
        mouse.x = x;
        mouse.y = y;
        mouse.dx = dx;
        mouse.dy = dy;
        mouse.buttons[0] = left;
        mouse.buttons[1] = right;
        mouse.buttons[2] = kKeyUp;
        return m_gui->ProcessMouse();
    }
    // A left click at a point: pressed, then released.
    void LeftClick(float x, float y)
    {
        MouseTick(x, y, kKeyWentDown);
        MouseTick(x, y, kKeyWentUp);
    }

    Input* m_input = nullptr;
    Engine3D* m_engine = nullptr;
};
