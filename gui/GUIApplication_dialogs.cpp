// The GUI application's services over the game: the hint window shown when the
// pointer rests on a component, the splash picture and its fade, and the modal
// message boxes.
#include "core/Log.h"
#include "core/VFS.h"
#include "engine/Input.h"
#include "engine/MouseControl.h"
#include "engine/MouseControlCursor.h"
#include "engine/TextureManager.h"
#include "engine/TextureResource.h"
#include "game/Root.h"
#include "gui/GUIApplication.h"
#include "gui/GUIText.h"
#include "gui/GUITextureManager.h"
#include "gui/GUITextureRect.h"
#include "gui/GUIWindow.h"
#include "gui/StripTextTags.h"

namespace
{
// Two services advance by the frame step and share no state with each other. UpdateHint counts how
// long the pointer has rested, asks the focus for the component under it and lets ShowHint size
// and place the window; HideHint restarts the count, and the blocked flag holds a timed-out hint
// back. ShowSplashScreen puts up a picture that stays opaque, because both splash times start at
// 0; a later SetSplashTime starts the fade that UpdateSplash carries to the end. The order
// matters: showing a new splash discards a fade time set before it.
constexpr const char* kSplashFolder = "Interface\\Splash\\";
constexpr const char* kSplashCoords = "Interface\\image_1024.tuv";

// A missing mouse control, a missing cursor and a hidden cursor all give null, so UpdateHint needs
// a single test.
const MouseCursor* ShownCursor()
{
    const MouseControl* mouse = Root::Find<MouseControl>();
    const MouseCursor* cursor = mouse != nullptr ? mouse->GetCursor() : nullptr;
    return cursor != nullptr && cursor->IsShown() ? cursor : nullptr;
}

// True when the engine loaded no texels for the picture although it has a device to load them on.
bool SplashUnreadable(const String& path, int32_t pixelFormat)
{
    TextureManager* textures = Root::Find<TextureManager>();
    // Without a texture factory nothing could be loaded anyway, so this does not count as a
    // failure and the splash goes on to be created.
    if (textures == nullptr || textures->GetTextureFactory() == nullptr)
        return false;
    // The probe is a reference of its own and is given back below whether or not it has a device
    // texture.
    SymbolTexture* probe = textures->GetSymbollTextureWithCoords(path.c_str(), kSplashCoords, pixelFormat);
    const bool unreadable = probe == nullptr || probe->GetDeviceTexture() == nullptr;
    if (probe != nullptr)
        probe->Release();
    return unreadable;
}
} // namespace

int32_t GUIApplication::ShowHint(const IntPoint& position, int32_t, int32_t cursorHeight, const String& text)
{
    if (m_hintWindow == nullptr)
        return 1;
    // Hiding first runs the on-hide callback for the old text before the new one is measured.
    if (m_hintWindow->IsVisible())
        HideHint();
    auto* label = dynamic_cast<GUIText*>(m_hintWindow->FindChild("lbText", true));
    auto* panel = dynamic_cast<GUIVisual*>(m_hintWindow->FindChild("pHint", true));
    if (label != nullptr && panel != nullptr)
    {
        label->SetCaption(StripTextTags(text));
        // The lines must be rebuilt before the width is read, because the label and then the panel
        // take their sizes from the new text.
        label->UpdateText(true);
        label->SetWidth(label->GetTextWidth());
        panel->SetWidth(label->GetWidth() + 20);
        panel->SetHeight(label->GetHeight() + 10);
        int32_t x = position.x;
        // With a screen 1024 wide and a panel of 200, a pointer at 900 would end at 1100, so x
        // becomes 1024 - 200 - 1 = 823. At 824 the panel ends exactly at 1024 and stays.
        if (x + panel->GetWidth() > GUIScreenWidth())
            x = GUIScreenWidth() - panel->GetWidth() - 1;
        int32_t y = position.y + cursorHeight;
        if (y + panel->GetHeight() > GUIScreenHeight())
            y = position.y - panel->GetHeight();
        panel->SetLeft(x);
        panel->SetTop(y);
    }
    m_hintWindow->BringToFront();
    ShowWindow(m_hintWindow);
    return 1;
}

int32_t GUIApplication::HideHint()
{
    if (m_hintWindow == nullptr)
        return 0;
    // Closing is not asked for, since the same window serves the next hint.
    HideWindow(m_hintWindow, 0);
    m_hintRestTimer = 0.0f;
    return 1;
}

void GUIApplication::UpdateHint(float step)
{
    const Input* input = Root::Find<Input>();
    const MouseCursor* cursor = ShownCursor();
    if (cursor == nullptr || input == nullptr || m_hintWindow == nullptr || m_focus == nullptr)
        return;
    const MouseState& mouse = input->GetMouseState();
    // Movement comes before the blocked test, because it is what lifts the block; it also restarts
    // the rest timer through HideHint.
    if (mouse.dx != 0.0f || mouse.dy != 0.0f)
    {
        HideHint();
        m_hintBlocked = 0;
        return;
    }
    if (m_hintBlocked != 0)
        return;
    if (m_hintWindow->IsVisible())
    {
        m_hintShownTimer += step;
        // With the default delay of 8 seconds the hint goes after 8 seconds of rest and does not
        // return to a pointer that stays still.
        if (m_hintShownTimer >= m_hintDelay)
        {
            HideHint();
            m_hintBlocked = 1;
        }
        return;
    }
    // The timer is not reset when nothing below has a hint, so past the pause the hit test repeats
    // each update, and a component that appears under a resting pointer gets its hint at once.
    m_hintRestTimer += step;
    if (m_hintRestTimer < m_hintPause)
        return;
    const IntPoint pointer{static_cast<int32_t>(mouse.x), static_cast<int32_t>(mouse.y)};
    const GUIVisual* source = m_focus->HitTest(pointer);
    if (source == nullptr || source->GetShowHint() == 0 || source->GetHint().IsEmpty())
        return;
    int32_t cursorWidth = 0;
    int32_t cursorHeight = 0;
    cursor->GetSize(cursorWidth, cursorHeight);
    ShowHint(pointer, cursorWidth, cursorHeight, source->GetHint());
    m_hintShownTimer = 0.0f;
}

int32_t GUIApplication::ShowSplashScreen(const char* name)
{
    if (name == nullptr)
        return 0;
    // The old picture goes before the new name is checked, so every failure below leaves no splash
    // at all. A null name, refused above, leaves the old one up.
    m_splash.reset();
    m_splashTotal = 0.0f;
    m_splashRemaining = 0.0f;
    const String path = String(kSplashFolder) + name + ".dds";
    const TextureManager* engineTextures = Root::Find<TextureManager>();
    VFS* vfs = Root::GetVFS();
    // The file check needs the texture folder in front, while the loading calls take the path
    // without it.
    if (engineTextures == nullptr || vfs == nullptr || m_textureManager == nullptr ||
        !vfs->Exists((engineTextures->GetTextureFolder() + path).c_str()))
        return 0;
    if (SplashUnreadable(path, m_textureManager->GetFormatSelector()))
    {
        LogError("GUIApplication::ShowSplashScreen: cannot load texture: '%s'\n", name);
        return 0;
    }
    m_splash = m_textureManager->CreateTextureRect(path.c_str(), kSplashCoords, GUIScreenWidth(),
                                                   GUIScreenHeight(), false, 0, 0);
    if (!m_splash)
    {
        LogError("GUIApplication::ShowSplashScreen: cannot load texture: '%s'\n", name);
        return 0;
    }
    return 1;
}

void GUIApplication::SetSplashTime(float seconds)
{
    if (seconds <= 0.0f)
    {
        m_splash.reset();
        seconds = 0.0f;
    }
    m_splashTotal = seconds;
    m_splashRemaining = seconds;
}

void GUIApplication::UpdateSplash(float step)
{
    // A total of 0 means no fade was asked for, and the picture stays as it is.
    if (m_splashTotal <= 0.0f || !m_splash)
        return;
    m_splashRemaining -= step;
    if (m_splashRemaining <= 0.0f)
    {
        m_splashTotal = 0.0f;
        m_splashRemaining = 0.0f;
        m_splash.reset();
        return;
    }
    Color color = m_splash->GetColor();
    // Opacity falls in a straight line: with a total of 2 seconds and 0.5 remaining, alpha is
    // 0.25.
    color.a = m_splashRemaining / m_splashTotal;
    m_splash->SetColor(color);
}
