/*
 * Runs the GUI: owns the windows, console, component prototypes, named actions and texture
 * manager, and passes updates and draws on as messages. GUIInit sets the order: Init, the
 * prototypes, then the system windows, since the console is cloned from a prototype. The window
 * list is also the drawing order, with its end in front; the console stands outside it and comes
 * last. Closing a window only marks it, and the next pass of SendToWindows deletes it. Console
 * variables reach the GUI through callbacks, which Release unregisters before the owned objects
 * go.
 */
#include "gui/GUIApplication.h"

#include "core/Console.h"
#include "core/INIFile.h"
#include "core/Log.h"
#include "core/PerformanceCounter.h"
#include "core/Rand.h"
#include "core/VFS.h"
#include "core/VFSFile.h"
#include "engine/Input.h"
#include "engine/LayerId.h"
#include "engine/LayerManager.h"
#include "game/Root.h"
#include "gui/GUIConsole.h"
#include "gui/GUIEdit.h"
#include "gui/GUIFont.h"
#include "gui/GUIMessage.h"
#include "gui/GUIStandartColors.h"
#include "gui/GUITextureManager.h"
#include "gui/GUITextureRect.h"
#include "gui/GUIWindow.h"
#include "gui/StripTextTags.h"

#include <array>
#include <utility>
#include <vector>

namespace
{
constexpr const char* kStandartColorsFile = "DATA\\GUI\\StandartColors.xml";
// The short texture lists read at start-up, in this order.
constexpr const char* kShortTextureLists[] = {
    "DATA\\TEXTURE\\GUI\\fr82.ini",     "DATA\\TEXTURE\\GUI\\sign-perks.ini",
    "DATA\\TEXTURE\\GUI\\sign-tac.ini", "DATA\\TEXTURE\\GUI\\full-frame.ini",
    "DATA\\TEXTURE\\GUI\\l-design.ini",
};
constexpr const char* kSystemDef = "DATA\\GUI\\system.def";
constexpr const char* kConsoleScr = "DATA\\GUI\\Console.scr";
constexpr const char* kConsoleDef = "DATA\\GUI\\Console.def";
constexpr const char* kHintScr = "DATA\\GUI\\Hint.scr";
constexpr const char* kHintWindowName = "HintWindow";
constexpr const char* kToggleConsoleAction = "A_TOGGLECONSOLE";
constexpr const char* kToggleConsoleCommand = "gui_toggleconsole";
// Registered by the console's creation; taken away by Release with the others.
constexpr const char* kConsoleColorEntries[] = {"gui_con_color", "gui_con_fontcolor"};

// The float variables of the GUI and where each keeps its value.
struct GUIFloatVariable
{
    const char* name;
    float (*get)();
    void (*set)(float value);
};

Input* GUIInput()
{
    return Root::Find<Input>();
}

GUIApplication* TheGUI()
{
    return Root::Find<GUIApplication>();
}

// Input's defaults, for a variable registered while there is no Input.
constexpr float kDefaultRepeatDelay = 0.2f;
constexpr float kDefaultRepeatInterval = 0.05f;
constexpr float kDefaultDoubleClickTime = 0.2f;

// An entry's place here is the index its callback is built with. The Input getters and setters
// allow for a missing Input; the hint and drag entries use TheGUI() unchecked because
// GUIVariableCallback has tested it first.
const GUIFloatVariable kGUIVariables[] = {
    {"_ui_before_repeat_delay",
     [] { return GUIInput() ? GUIInput()->GetRepeatDelay() : kDefaultRepeatDelay; },
     [](float v)
     {
         if (Input* input = GUIInput())
             input->SetRepeatDelay(v);
     }},
    {"_ui_repeat_delay", [] { return GUIInput() ? GUIInput()->GetRepeatInterval() : kDefaultRepeatInterval; },
     [](float v)
     {
         if (Input* input = GUIInput())
             input->SetRepeatInterval(v);
     }},
    {"_ui_dclick_time",
     [] { return GUIInput() ? GUIInput()->GetDoubleClickTime() : kDefaultDoubleClickTime; },
     [](float v)
     {
         if (Input* input = GUIInput())
             input->SetDoubleClickTime(v);
     }},
    {"_gui_hint_pause", [] { return TheGUI()->GetHintPause(); }, [](float v) { TheGUI()->SetHintPause(v); }},
    {"_gui_hint_delay", [] { return TheGUI()->GetHintDelay(); }, [](float v) { TheGUI()->SetHintDelay(v); }},
    {"_gui_max_drag_mouse_offset", [] { return TheGUI()->GetMaxDragOffset(); },
     [](float v) { TheGUI()->SetMaxDragOffset(v); }},
};

// One console callback per variable: it stores the argument into the variable's target, or, while
// the variable is registered without a stored value, writes the current value into the argument.
template <size_t I> int GUIVariableCallback(Console&, IndexedList<ConsoleArg>& args)
{
    // The callback's parameters do not tell which variable is meant, so the entry is fixed by the
    // template argument I. A missing GUI or argument leaves everything as it is.
    GUIApplication* gui = TheGUI();
    ConsoleArg* value = args.GetItem(0);
    if (gui == nullptr || value == nullptr)
        return 1;
    if (gui->IsRegisteringUnset())
        value->SetFloat(kGUIVariables[I].get());
    else
        kGUIVariables[I].set(value->GetFloat());
    return 1;
}

template <size_t... I> constexpr auto MakeVariableCallbacks(std::index_sequence<I...>)
{
    return std::array<ConsoleCallback, sizeof...(I)>{&GUIVariableCallback<I>...};
}
// Its length comes from kGUIVariables, so a new entry there gets its callback without a change
// here.
constexpr auto kGUIVariableCallbacks =
    MakeVariableCallbacks(std::make_index_sequence<std::size(kGUIVariables)>());

void ToggleConsoleAction(void*, GUIVisual*)
{
    if (GUIApplication* gui = TheGUI())
        gui->ToggleConsole(false);
}

// True when the component is the window or lies inside it.
bool IsInside(const GUIComponent* component, const GUIComponent* window)
{
    // Climbs the parents up to the root. A null component gives false, so callers can pass
    // pointers that are not set.
    for (; component != nullptr; component = component->GetParent())
    {
        if (component == window)
            return true;
    }
    return false;
}

} // namespace

GUIDragInfo::GUIDragInfo() = default;

GUIDragInfo::~GUIDragInfo() = default;

void GUIDragInfo::Reset()
{
    picture.reset();
    hotSpotX = 0;
    hotSpotY = 0;
    width = 0;
    height = 0;
}

GUILayerItem::GUILayerItem() : LayerItem(LAYER_PLANEHUD) {}

void GUILayerItem::Render(float)
{
    // The GUI is looked up at each call, so the item draws nothing while there is none.
    if (GUIApplication* gui = Root::Find<GUIApplication>())
        gui->Draw();
}

GUIApplication::GUIApplication() = default;

GUIApplication::~GUIApplication()
{
    DeleteOwned();
}

int32_t GUIApplication::Init(World* world)
{
    LogInfo("GUIApplication::Init()\n");
    const int64_t frequency = GetPerformanceFrequency();
    // The test avoids a division by zero. The seed is the counter in whole seconds: 95,000,000
    // ticks at 10,000,000 a second give 9.
    if (frequency > 0)
        SeedRand(static_cast<uint32_t>(GetPerformanceCounter() / frequency));
    m_world = world;
    m_capture = nullptr;
    // A manager of an earlier start goes first: the new one begins a new live-picture list.
    m_textureManager.reset();
    m_textureManager = std::make_unique<GUITextureManager>();
    m_layerItem.reset();
    m_layerItem = std::make_unique<GUILayerItem>();
    if (LayerManager* layers = Root::Find<LayerManager>())
        layers->CreateLayer(LAYER_PLANEHUD, nullptr, nullptr, true, false, false);
    RegisterAction(&ToggleConsoleAction, kToggleConsoleAction);
    RegisterConsoleEntries();
    // A failure here comes after the console entries were registered; Release, not this return,
    // takes them away.
    if (!g_StandartColors->LoadFromXML(kStandartColorsFile))
        return 0;
    for (const char* list : kShortTextureLists)
        m_textureManager->ReadShortTextureFile(list);
    LogInfo("GUIApplication::Init() OK\n");
    return 1;
}

void GUIApplication::RegisterConsoleEntries()
{
    Console* console = Root::Find<Console>();
    if (console == nullptr)
        return;
    for (size_t i = 0; i < std::size(kGUIVariables); ++i)
    {
        ConsoleArgList args;
        args.Add(kConsoleFloat, "value", 1);
        // Set only around the registration: with no stored value, a callback run in that time
        // reports the current setting instead of overwriting it with the argument. Later calls
        // must find the flag false, or they would store nothing.
        m_registeringUnset = !console->HasStoredValues(kGUIVariables[i].name);
        console->RegisterVariable(kGUIVariables[i].name, kGUIVariableCallbacks[i], args, 1);
        m_registeringUnset = false;
    }
    ConsoleArgList args;
    args.Add(kConsoleFloat, "fast_flag", 0);
    console->RegisterCommand(kToggleConsoleCommand, &GUIApplication::ToggleConsoleCommand, args);
    // The console's output files hold the plain text of what it shows.
    console->SetMarkupStripper(&StripTextTags);
    // Release unregisters only when this is set, so a start without a Console takes nothing away.
    m_consoleEntries = true;
}

int GUIApplication::ToggleConsoleCommand(Console&, IndexedList<ConsoleArg>& args)
{
    const ConsoleArg* fast = args.GetItem(0);
    if (GUIApplication* gui = TheGUI())
        gui->ToggleConsole(fast != nullptr && fast->GetBool());
    return 1;
}

int32_t GUIApplication::CreateSystemWindows()
{
    LogInfo("GUIApplication::CreateSystemWindows()\n");
    if (m_textureManager == nullptr || !m_textureManager->ReadTextureFile(kSystemDef))
    {
        LogError("ReadTextureFile ERROR\n");
        return 0;
    }
    // The definition file is opened only once the screen script is there; either one missing ends
    // in the same error.
    const INIFile* consoleScr = m_screenCache.GetFile(kConsoleScr);
    std::unique_ptr<VFSFile> consoleDef = consoleScr != nullptr ? OpenFileForRead(kConsoleDef) : nullptr;
    if (consoleScr == nullptr || !consoleDef || !CreateConsole(consoleScr, consoleDef.get()))
    {
        LogError("CreateConsole ERROR\n");
        return 0;
    }
    consoleDef.reset();
    if (!CreateHintWindow())
        return 0;
    LogInfo("GUIApplication::CreateSystemWindows() OK\n");
    return 1;
}

int32_t GUIApplication::CreateHintWindow()
{
    // A hint window already present is kept, so a repeated call reads nothing again.
    if (m_hintWindow != nullptr)
        return 1;
    if (m_textureManager == nullptr || !m_textureManager->ReadTextureFile(kSystemDef))
    {
        LogError("ReadTextureFile ERROR\n");
        return 0;
    }
    // The empty window name makes LoadWindow use the section name, which is why the window is then
    // found under kHintWindowName.
    if (!LoadWindow(kHintScr, nullptr, kHintWindowName, ""))
        return 0;
    m_hintWindow = FindWindow(kHintWindowName);
    return 1;
}

int32_t GUIApplication::CreateConsole(const INIFile* scr, File* def)
{
    LogInfo("GUIApplication::CreateConsole()\n");
    if (def != nullptr && (m_textureManager == nullptr || !m_textureManager->ReadTextureFile(*def)))
        return 0;
    // The old console goes before the new one is made, so a failure below leaves no console at
    // all.
    m_console.reset();
    const GUIComponent* prototype = FindPrototype(kClassGUIConsole);
    if (prototype == nullptr)
        return 0;
    // Held by a unique_ptr until the kind and Init are checked, so a failed clone is deleted on
    // return.
    std::unique_ptr<GUIComponent> console(prototype->Clone(String("GameConsole")));
    if (!console->IsKindOf(kClassGUIConsole) || console->Init(scr, "GameConsole", 1) < 0)
        return 0;
    m_console.reset(static_cast<GUIConsole*>(console.release()));
    // The console prints into its window from now on; the window takes itself away when it goes.
    if (Console* core = Root::Find<Console>())
        core->SetWindow(m_console.get());
    // Comes after m_console is set, because the colour callbacks read and change that window.
    RegisterConsoleColors();
    LogInfo("GUIApplication::CreateConsole() OK\n");
    return 1;
}

void GUIApplication::RegisterConsoleColors()
{
    Console* console = Root::Find<Console>();
    if (console == nullptr)
        return;
    // Same order as kConsoleColorEntries, as one index serves both; the first entry also takes an
    // alpha.
    const ConsoleCallback callbacks[] = {&GUIApplication::ConsoleColorVariable,
                                         &GUIApplication::ConsoleFontColorVariable};
    for (size_t i = 0; i < std::size(kConsoleColorEntries); ++i)
    {
        ConsoleArgList args;
        args.Add(kConsoleFloat, "r", 1).Add(kConsoleFloat, "g", 1).Add(kConsoleFloat, "b", 1);
        if (i == 0)
            args.Add(kConsoleFloat, "a", 0);
        m_registeringUnset = !console->HasStoredValues(kConsoleColorEntries[i]);
        console->RegisterVariable(kConsoleColorEntries[i], callbacks[i], args, 1);
        m_registeringUnset = false;
    }
}

namespace
{
// The colour of the arguments (alpha 1 without a fourth), or, while the variable is registered
// without stored values, the current colour written into them.
bool ConsoleColorArgs(IndexedList<ConsoleArg>& args, Color& color)
{
    const GUIApplication* gui = TheGUI();
    if (gui == nullptr || args.GetCount() < 3)
        return false;
    if (gui->IsRegisteringUnset())
    {
        // The loop stops at the arguments present, so a variable with three gets no alpha. The
        // false returned afterwards tells the caller that there is no new colour to set.
        const float values[] = {color.r, color.g, color.b, color.a};
        for (int32_t i = 0; i < args.GetCount() && i < 4; ++i)
            args.GetItem(i)->SetFloat(values[i]);
        return false;
    }
    color = Color(args.GetItem(0)->GetFloat(), args.GetItem(1)->GetFloat(), args.GetItem(2)->GetFloat(),
                  args.GetCount() > 3 ? args.GetItem(3)->GetFloat() : 1.0f);
    return true;
}
} // namespace

int GUIApplication::ConsoleColorVariable(Console&, IndexedList<ConsoleArg>& args)
{
    const GUIApplication* gui = TheGUI();
    GUITextureRect* picture = gui != nullptr && gui->m_console ? gui->m_console->GetTexture() : nullptr;
    if (picture == nullptr)
        return 1;
    // Starts as the current colour, which is what ConsoleColorArgs writes out during a
    // registration without stored values.
    Color color = picture->GetColor();
    if (ConsoleColorArgs(args, color))
        picture->SetColor(color);
    return 1;
}

int GUIApplication::ConsoleFontColorVariable(Console&, IndexedList<ConsoleArg>& args)
{
    const GUIApplication* gui = TheGUI();
    GUIConsole* window = gui != nullptr ? gui->m_console.get() : nullptr;
    if (window == nullptr)
        return 1;
    // Without an edit or a font the colour reported is opaque white.
    const GUIFont* font = window->GetEdit() != nullptr ? window->GetEdit()->GetFont() : nullptr;
    Color color = font != nullptr ? font->GetColor() : Color(1.0f, 1.0f, 1.0f, 1.0f);
    if (ConsoleColorArgs(args, color))
        window->SetTextColor(Color(color.r, color.g, color.b, 1.0f));
    return 1;
}

void GUIApplication::Release()
{
    LogInfo("GUIApplication::Release()\n");
    // Runs before DeleteOwned, so that no callback stays registered once the objects it reaches
    // into are gone. The cleared m_consoleEntries makes a second Release skip this part.
    if (Console* console = Root::Find<Console>(); console != nullptr && m_consoleEntries)
    {
        for (const char* name : kConsoleColorEntries)
            console->Unregister(name);
        for (const GUIFloatVariable& variable : kGUIVariables)
            console->Unregister(variable.name);
        console->UnregisterCommand(kToggleConsoleCommand);
        console->SetMarkupStripper(nullptr);
    }
    m_consoleEntries = false;
    DeleteOwned();
    LogInfo("GUIApplication::Release() OK\n");
}

void GUIApplication::DeleteOwned()
{
    // Release and the destructor both come here, so each member is left empty or null for a second
    // run. The focus, capture and drag pointers are cleared before the windows they may point into
    // are deleted, and the texture manager goes after the windows and the console, whose pictures
    // it serves.
    m_splash.reset();
    m_splashTotal = 0.0f;
    m_splashRemaining = 0.0f;
    m_dragInfo.Reset();
    m_screenCache.Clear();
    m_console.reset();
    m_prototypes.DeleteAll();
    m_focus = nullptr;
    m_capture = nullptr;
    m_mouseTarget = nullptr;
    m_dragSource = nullptr;
    m_dragging = 0;
    m_hintWindow = nullptr;
    m_windows.DeleteAll();
    m_pausingBoxes.clear();
    m_actions.DeleteAll();
    m_textureManager.reset();
    m_layerItem.reset();
}

void GUIApplication::RegisterPrototype(std::unique_ptr<GUIComponent> prototype)
{
    // A second prototype with a class name already known is dropped, and the unique_ptr deletes
    // it; the list takes ownership only through release() below.
    if (!prototype || FindPrototype(prototype->GetClassName().c_str()) != nullptr)
        return;
    m_prototypes.Append(prototype.release());
}

const GUIComponent* GUIApplication::FindPrototype(const char* className) const
{
    for (auto it = m_prototypes.Begin(); it != m_prototypes.End(); ++it)
    {
        if ((*it)->GetClassName() == className)
            return *it;
    }
    return nullptr;
}

const GUIComponent* GUIApplication::FindPrototype(int32_t classId) const
{
    for (auto it = m_prototypes.Begin(); it != m_prototypes.End(); ++it)
    {
        // Compares the exact class id and does not ask IsKindOf, so a prototype of a derived class
        // is not returned for its base.
        if ((*it)->GetClassId() == classId)
            return *it;
    }
    return nullptr;
}

GUIWindow* GUIApplication::FindWindow(const char* name) const
{
    const int32_t index = IndexOfWindow(name);
    return index >= 0 ? m_windows.GetItem(index) : nullptr;
}

int32_t GUIApplication::IndexOfWindow(const char* name) const
{
    // A closed window waits in the list for the next update to delete it: one who looks it up by
    // name, to show it again, would keep a window about to go.
    for (int32_t i = 0; i < m_windows.GetCount(); ++i)
    {
        const GUIWindow* window = m_windows.GetItem(i);
        if (window != nullptr && !window->IsClosed() && window->GetName() == name)
            return i;
    }
    return -1;
}

int32_t GUIApplication::MoveWindow(int32_t index, bool toFront)
{
    // The last window in the list is drawn last and so lies in front. With four windows, moving
    // index 1 returns 3 for the front and 0 for the back.
    GUIWindow* window = m_windows.RemoveAt(index);
    if (window == nullptr)
        return -1;
    if (toFront)
        m_windows.Append(window);
    else
        m_windows.InsertBefore(0, window);
    return toFront ? m_windows.GetCount() - 1 : 0;
}

GUIWindow* GUIApplication::CreateWindow(const char* name, int32_t style)
{
    // A closed window does not count as holding the name, so a new one may be made while the old
    // one waits to be deleted.
    if (FindWindow(name) != nullptr)
        return nullptr;
    auto* window = new GUIWindow(String(name));
    window->SetStyle(style);
    m_windows.Append(window);
    return window;
}

int32_t GUIApplication::LoadWindow(const char* scrFile, void* owner, const char* section,
                                   const char* windowName)
{
    const INIFile* ini = m_screenCache.GetFile(scrFile);
    if (ini == nullptr)
        return 0;
    const char* name = windowName != nullptr && windowName[0] != '\0' ? windowName : section;
    GUIWindow* window = CreateWindow(name, 0);
    if (window != nullptr)
    {
        if (window->Init(ini, section, 0) < 0)
            return 0;
    }
    else
    {
        // The name belongs to a window that is still open: it is kept with its contents and not
        // read again, and only gets the new owner and is hidden.
        window = FindWindow(name);
    }
    window->SetOwner(owner);
    window->SetVisible(0);
    return 1;
}

void GUIApplication::ShowWindow(GUIWindow* window)
{
    if (window == nullptr)
        return;
    // Made visible before the callback runs, so the handler finds the window already shown.
    window->SetVisible(1);
    if (window->GetOnShow() != nullptr)
        window->GetOnShow()(window->GetOwner(), nullptr);
}

void GUIApplication::HideWindow(GUIWindow* window, int32_t close)
{
    if (window == nullptr)
        return;
    // Hiding the hint window leaves a drag running; hiding another window cancels the drag and
    // drops its picture.
    const bool hintWindow = window->GetName() == kHintWindowName;
    if (!hintWindow)
    {
        m_dragSource = nullptr;
        m_dragInfo.Reset();
    }
    window->SetVisible(0);
    if (window->GetOnHide() != nullptr)
        window->GetOnHide()(window->GetOwner(), nullptr);
    // The hint window is only ever hidden: the application keeps it for the hints.
    if (close != 0 && (window->GetStyle() & kWindowSystem) == 0 && !hintWindow)
    {
        // A message box closed with the other windows ends its pause as its buttons would.
        EndMessageBoxPause(window);
        // Only a mark, so a handler of this window can close it and still return into a living
        // object; SendToWindows deletes it later.
        window->SetClosed();
    }
}

void GUIApplication::ShowWindowExclusive(GUIWindow* window, int32_t close)
{
    if (window == nullptr)
        return;
    // The window's OnShow runs before the others are hidden and their OnHide callbacks are called.
    ShowWindow(window);
    for (int32_t i = 0; i < m_windows.GetCount(); ++i)
    {
        GUIWindow* other = m_windows.GetItem(i);
        if (other != nullptr && other != window)
            HideWindow(other, close);
    }
}

void GUIApplication::HideAllWindows(int32_t close)
{
    for (int32_t i = 0; i < m_windows.GetCount(); ++i)
    {
        GUIWindow* window = m_windows.GetItem(i);
        if (window != nullptr)
            HideWindow(window, close != 0 && (window->GetStyle() & kWindowSystem) == 0 ? 1 : 0);
    }
}

int32_t GUIApplication::BroadcastMessage(GUIMessage& message)
{
    message.time = m_time;
    // A handler may reorder the list; every window present at the start gets the message once.
    std::vector<GUIWindow*> windows;
    // Unlike SendToWindows, this also reaches hidden windows and those marked closed.
    for (auto it = m_windows.Begin(); it != m_windows.End(); ++it)
        windows.push_back(*it);
    for (GUIWindow* window : windows)
    {
        // The pointer is only compared until the list confirms it, since an earlier handler may
        // have had the window removed.
        if (m_windows.Contains(window))
            window->HandleMessage(&message);
    }
    // Counts the windows in the list after the handlers have run, not the messages delivered.
    return m_windows.GetCount();
}

void GUIApplication::SetFocus(GUIVisual* component)
{
    // The mouse capture follows the focus, so a null component clears both.
    m_focus = component;
    if (component != nullptr)
        component->BringToFront();
    SetMouseCapture(m_focus, 0);
}

GUIVisual* GUIApplication::RestoreMouseCapture()
{
    SetMouseCapture(m_focus, 0);
    return m_focus;
}

void GUIApplication::SetMouseCapture(GUIVisual* component, int32_t button)
{
    m_capture = component;
    m_captureButton = button;
}

int32_t GUIApplication::RegisterAction(GUIVisualCallback callback, const char* name)
{
    // A name is registered once: a repeat returns 0 and the first callback stays.
    if (FindAction(name) != nullptr)
        return 0;
    m_actions.Append(new NamedAction{callback, String(name)});
    return 1;
}

const NamedAction* GUIApplication::FindAction(const char* name) const
{
    for (auto it = m_actions.Begin(); it != m_actions.End(); ++it)
    {
        if ((*it)->name == name)
            return *it;
    }
    return nullptr;
}

bool GUIApplication::IsConsoleOpen() const
{
    // A console sliding shut counts as closed, so a toggle in the middle of closing opens it
    // again, while one during opening closes it.
    return m_console != nullptr &&
           (m_console->GetSlideState() == GUIConsole::kOpening ||
            (m_console->IsShown() && m_console->GetSlideState() == GUIConsole::kAtRest));
}

int32_t GUIApplication::ToggleConsole(bool fast)
{
    if (!m_console)
        return 0;
    return IsConsoleOpen() ? HideConsole(fast) : ShowConsole(fast);
}

void GUIApplication::DeleteClosedWindow(int32_t index)
{
    GUIWindow* window = m_windows.RemoveAt(index);
    if (window == nullptr)
        return;
    // Nothing may point into the window once it is gone.
    if (IsInside(m_focus, window))
        m_focus = nullptr;
    // Comes after the focus test, because RestoreMouseCapture hands the capture to m_focus, which
    // must no longer lie in the window being deleted.
    if (IsInside(m_capture, window))
        RestoreMouseCapture();
    if (IsInside(m_dragSource, window))
        m_dragSource = nullptr;
    if (m_hintWindow == window)
        m_hintWindow = nullptr;
    delete window;
}

void GUIApplication::SendToWindows(const GUIMessage& message)
{
    // A handler may reorder the list; each window present at the start is visited once.
    std::vector<GUIWindow*> windows;
    for (auto it = m_windows.Begin(); it != m_windows.End(); ++it)
        windows.push_back(*it);
    for (GUIWindow* window : windows)
    {
        // Looked up afresh, as an earlier handler may have reordered the list or removed the
        // window. Update and Draw both come here, so a closed window lasts until whichever runs
        // next; a hidden one is kept but gets no message.
        const int32_t index = m_windows.IndexOf(window);
        if (index < 0)
            continue;
        if (window->IsClosed())
            DeleteClosedWindow(index);
        else if (window->IsShown())
            window->HandleMessage(&message);
    }
}

void GUIApplication::Update(float step, float time)
{
    UpdateSplash(step);
    // A negative time means that the clock is built from the steps: 10.0 and a step of 0.5 make
    // 10.5. Otherwise the given time replaces it.
    if (time < 0.0f)
        m_time += step;
    else
        m_time = time;
    UpdateHint(step);
    GUIMessage message;
    message.kind = kGUIMessageUpdate;
    message.parameter.step = step;
    message.time = m_time;
    SendToWindows(message);
    // The console is not in m_windows, so it gets the message on its own, whether shown or not.
    if (m_console)
        m_console->HandleMessage(&message);
}

void GUIApplication::Draw()
{
    // Drawn first, so the splash picture lies under the windows, the dragged picture and the
    // console.
    if (m_splash)
        m_splash->DrawAt(0, 0);
    GUIMessage message;
    message.kind = kGUIMessageDraw;
    message.time = m_time;
    SendToWindows(message);
    if (m_dragInfo.picture)
    {
        if (const Input* input = Root::Find<Input>())
        {
            const MouseState& mouse = input->GetMouseState();
            // Taking off the hot spot keeps the grabbed point under the cursor: a mouse x of 300
            // and a hot spot of 12 draw the picture from 288.
            m_dragInfo.picture->DrawAt(
                static_cast<int32_t>(mouse.x - static_cast<float>(m_dragInfo.hotSpotX)),
                static_cast<int32_t>(mouse.y - static_cast<float>(m_dragInfo.hotSpotY)));
        }
    }
    if (m_console)
        m_console->HandleMessage(&message);
}

std::unique_ptr<GUIFont> GUIApplication::CreateFont(const char* name, float r, float g, float b, float a,
                                                    int32_t size) const
{
    return std::make_unique<GUIFont>(String(name), Color(r, g, b, a), size);
}

bool GUIInit(World* world)
{
    GUIApplication* gui = Root::Find<GUIApplication>();
    // The prototypes registered below must be there before CreateSystemWindows, as CreateConsole
    // fails without a console prototype. After a failed Init neither step is taken.
    if (gui == nullptr || !gui->Init(world))
        return false;
    RegisterGUIPrototypes(*gui);
    return gui->CreateSystemWindows() != 0;
}
