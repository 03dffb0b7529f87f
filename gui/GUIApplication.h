#pragma once
// The one manager of the GUI, held by the root. So far it keeps the world the
// GUI's texts are made on, reads the standard colours and the short texture lists
// at start-up, owns the GUI texture manager and makes fonts; windows, input and
// the frame come with the GUI components.

#include "core/String.h"

#include <cstdint>
#include <memory>

class GUIFont;
class GUITextureManager;
class World;

class GUIApplication final
{
public:
    // Empty: no world, no texture manager.
    GUIApplication();
    // Deletes what it owns (the texture manager reports leaked pictures).
    ~GUIApplication();
    GUIApplication(const GUIApplication&) = delete;
    GUIApplication& operator=(const GUIApplication&) = delete;

    // The start: seeds the game's random numbers, keeps the world, makes the texture manager,
    // reads "DATA\GUI\StandartColors.xml" (0 when that fails) and the short texture lists
    // (their failures ignored); 1.
    int32_t Init(World* world);
    // The shut-down: deletes the texture manager and with it every registered picture.
    void Release();

    // A new font of that name, colour and size, without flags; the caller owns it.
    std::unique_ptr<GUIFont> CreateFont(const char* name, float r, float g, float b, float a,
                                        int32_t size) const;

    // The texture manager; null before Init and after Release.
    GUITextureManager* GetTextureManager() const { return m_textureManager.get(); }
    // The world given to Init; not owned.
    World* GetWorld() const { return m_world; }

private:
    std::unique_ptr<GUITextureManager> m_textureManager;
    World* m_world = nullptr;
};
