#pragma once
// Interface modes and game windows that write what is done to them into a log,
// installed into the stacks' kind tables in place of the real classes.

#include "game/Root.h"
#include "gui/GUIApplication.h"
#include "gui/GUIWindow.h"
#include "interface/GameWindowManager.h"
#include "interface/InterfaceModeStack.h"

#include <memory>
#include <string>

// A mode of a kind and priority: logs "<kind>.<operation> " and clears the given bits.
class RecordingMode final : public InterfaceMode
{
public:
    RecordingMode(int32_t kind, int32_t priority, std::string& log, PassBits clears, bool update)
        : InterfaceMode(kind), m_priority(priority), m_log(log), m_clears(clears), m_update(update)
    {
    }
    ~RecordingMode() override { Record("delete"); }
    void Init() override { Record("init"); }
    int32_t GetPriority() const override { return m_priority; }
    void HandleInput(float, PassBits* bits) override
    {
        Record("input");
        *bits &= ~m_clears;
    }
    bool Update() override
    {
        Record("update");
        return m_update;
    }
    void Activate() override { Record("activate"); }
    void Deactivate() override { Record("deactivate"); }

private:
    void Record(const char* operation) { m_log += std::to_string(GetKind()) + "." + operation + " "; }

    int32_t m_priority;
    std::string& m_log;
    PassBits m_clears;
    bool m_update;
};

// Installs a recording mode for the kind; by default it clears nothing and goes on in the frame pass.
inline void InstallMode(InterfaceModeStack& stack, int32_t kind, int32_t priority, std::string& log,
                        PassBits clears = 0, bool update = true)
{
    stack.SetCreator(kind, [kind, priority, &log, clears, update]
                     { return std::make_unique<RecordingMode>(kind, priority, log, clears, update); });
}

// What a window of the kind table does: exclusive or not, the mode it holds (0 none), whether the
// window below refreshes when it closes, whether its screen loads.
struct WindowTraits
{
    bool exclusive = true;
    int32_t mode = kModeWindow;
    bool refreshesBelow = true;
    bool loads = true;
};

// A window with a root GUI window of its own, counting its refreshes and logging its opening,
// level notices and deletion.
class RecordingWindow final : public GameWindow
{
public:
    RecordingWindow(int32_t kind, WindowTraits traits, std::string& log)
        : GameWindow(kind), m_traits(traits), m_log(log)
    {
    }
    ~RecordingWindow() override { Record("delete"); }

    bool Load() override
    {
        if (!m_traits.loads)
            return false;
        static int32_t serial = 0;
        GUIApplication* gui = Root::GetGUIApplication();
        const std::string name = "Window" + std::to_string(GetKind()) + "_" + std::to_string(++serial);
        m_root = gui != nullptr ? gui->CreateWindow(name.c_str(), 0) : nullptr;
        return m_root != nullptr;
    }
    int32_t Tick(float dt) override
    {
        Record("tick");
        return GameWindow::Tick(dt);
    }
    int32_t Refresh() override
    {
        ++m_refreshes;
        return GameWindow::Refresh();
    }
    bool OnLevelStart() override
    {
        Record("start");
        return true;
    }
    void OnLevelReleased() override { Record("released"); }
    int32_t OwnEvent(GUIMessage*) override
    {
        Record("event");
        return m_takesEvents ? 1 : 0;
    }
    bool IsExclusive() const override { return m_traits.exclusive; }
    bool RefreshesBelowOnClose() const override { return m_traits.refreshesBelow; }
    void PushMode() override
    {
        if (m_traits.mode != 0 && GetManager() != nullptr)
            GetManager()->GetModes().Push(m_traits.mode);
    }
    void PopMode() override
    {
        if (m_traits.mode != 0 && GetManager() != nullptr)
            GetManager()->GetModes().PopIfTop(m_traits.mode);
    }

    // True while the root GUI window is shown.
    bool RootShown() const { return m_root != nullptr && m_root->IsShown(); }

    int32_t m_refreshes = 0;
    bool m_takesEvents = true;

private:
    void Record(const char* what) { m_log += std::to_string(GetKind()) + "." + what + " "; }

    WindowTraits m_traits;
    std::string& m_log;
};

inline void InstallWindow(GameWindowManager& windows, int32_t kind, WindowTraits traits, std::string& log)
{
    windows.SetCreator(kind,
                       [kind, traits, &log] { return std::make_unique<RecordingWindow>(kind, traits, log); });
}

// The kinds on the stack from the bottom, as "2 3 6".
inline std::string Kinds(const InterfaceModeStack& stack)
{
    std::string kinds;
    for (int32_t i = 0; i < stack.GetCount(); ++i)
        kinds += (i != 0 ? " " : "") + std::to_string(stack.GetAt(i)->GetKind());
    return kinds;
}
inline std::string Kinds(const GameWindowManager& windows)
{
    std::string kinds;
    for (int32_t i = 0; i < windows.GetCount(); ++i)
        kinds += (i != 0 ? " " : "") + std::to_string(windows.GetAt(i)->GetKind());
    return kinds;
}
