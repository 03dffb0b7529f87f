#pragma once
// A test folder mounted as the program folder, the log opened in it, and a partial
// root with what the GUI reaches: layers, the texture manager (without a device,
// so pictures load without texels) and a started GUI application.

#include "core/INIFile.h"
#include "core/LogCapture.h"
#include "core/MemoryFile.h"
#include "engine/LayerManager.h"
#include "engine/TextureManager.h"
#include "game/Root.h"
#include "gui/GUIApplication.h"
#include "gui/GUITextureManager.h"

#include <sstream>
#include <string>

// Parses the text as an INI file held in memory; false when it cannot be read.
inline bool ParseINI(INIFile& ini, std::string text)
{
    MemoryFile file;
    return file.OpenBuffer(text.data(), static_cast<int32_t>(text.size()), kFileRead) && ini.Open(file);
}

class GUITest : public LogCaptureTest
{
protected:
    void SetUp() override
    {
        LogCaptureTest::SetUp();
        if (HasFatalFailure())
            return;
        g_Root = new Root();
        g_Root->SetVFS(&m_vfs);
        g_Root->Set(std::make_unique<LayerManager>());
        g_Root->Set(std::make_unique<TextureManager>());
        m_gui = g_Root->Set(std::make_unique<GUIApplication>());
        ASSERT_EQ(m_gui->Init(nullptr), 1);
    }
    void TearDown() override
    {
        delete g_Root;
        g_Root = nullptr;
        LogCaptureTest::TearDown();
    }

    GUITextureManager& Textures() { return *m_gui->GetTextureManager(); }

    // The logged lines that hold the text, one per line.
    std::string LinesWith(const std::string& text)
    {
        std::istringstream log(LoggedText());
        std::string line;
        std::string found;
        while (std::getline(log, line))
        {
            if (line.find(text) != std::string::npos)
                found += line + "\n";
        }
        return found;
    }

    GUIApplication* m_gui = nullptr;
};
