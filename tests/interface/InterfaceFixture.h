#pragma once
// A partial root with what the game interface reaches: the GUI with input, key map
// and cursor, the console, the game (for its pauses and states) and the interface.

#include "core/Console.h"
#include "game/Game.h"
#include "interface/GameInterface.h"
#include "tests/gui/GUIScreenFixture.h"
#include "tests/interface/RecordingModes.h"

class InterfaceTest : public GUIScreenTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GUIScreenTest::SetUp());
        m_console = g_Root->Set(std::make_unique<Console>());
        // The key map registers its console commands with the console; the one made before the
        // console goes first, since it takes away the commands of its names.
        g_Root->Set(std::unique_ptr<KeyMapTable>());
        m_keys = g_Root->Set(std::make_unique<KeyMapTable>());
        m_game = g_Root->Set(std::make_unique<Game>());
        m_face = g_Root->Set(std::make_unique<GameInterface>());
    }

    // The game's shut-down releases the interface before the GUI goes.
    void TearDown() override
    {
        if (m_face != nullptr)
            m_face->Release();
        GUIScreenTest::TearDown();
    }

    GameWindowManager& Windows() { return m_face->GetWindows(); }
    InterfaceModeStack& Modes() { return m_face->GetModes(); }
    RecordingWindow* Window(int32_t kind) { return static_cast<RecordingWindow*>(Windows().GetWindow(kind)); }

    Console* m_console = nullptr;
    KeyMapTable* m_keys = nullptr;
    Game* m_game = nullptr;
    GameInterface* m_face = nullptr;
    std::string m_log;
};
