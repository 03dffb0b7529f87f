// The component prototypes the GUI clones every component from, in the order of
// the class table.
#include "gui/GUIAdvText.h"
#include "gui/GUIApplication.h"
#include "gui/GUIButton.h"
#include "gui/GUICheckBox.h"
#include "gui/GUIConsole.h"
#include "gui/GUIEdit.h"
#include "gui/GUIMenu.h"
#include "gui/GUIPanel.h"
#include "gui/GUIPopupMenu.h"
#include "gui/GUIProgressBar.h"
#include "gui/GUIScreenLog.h"
#include "gui/GUIScrollBar.h"
#include "gui/GUIScrollPanel.h"
#include "gui/GUIText.h"
#include "gui/GUIVisual.h"
#include "gui/GUIWindow.h"

namespace
{
// Ties a class name to the function that makes its prototype; plain function pointers let the
// table be a compile-time constant.
struct PrototypeEntry
{
    const char* className;
    std::unique_ptr<GUIComponent> (*make)(const String& name);
};

// Gives all component classes one signature, so their makers fit the same table field. The class
// must derive from GUIComponent and be constructible from a name.
template <class Component> std::unique_ptr<GUIComponent> MakePrototype(const String& name)
{
    return std::make_unique<Component>(name);
}

// Rows are registered from top to bottom, so moving one changes the registration order. A class
// without a row gets no prototype from RegisterGUIPrototypes.
constexpr PrototypeEntry kPrototypeTable[] = {
    {"GUIComponent", &MakePrototype<GUIComponent>},
    {"GUIVisual", &MakePrototype<GUIVisual>},
    {"GUIWindow", &MakePrototype<GUIWindow>},
    {"GUIPanel", &MakePrototype<GUIPanel>},
    {"GUIText", &MakePrototype<GUIText>},
    {"GUIButton", &MakePrototype<GUIButton>},
    {"GUIMenu", &MakePrototype<GUIMenu>},
    {"GUIPopupMenuItem", &MakePrototype<GUIPopupMenuItem>},
    {"GUIPopupMenu", &MakePrototype<GUIPopupMenu>},
    {"GUIEdit", &MakePrototype<GUIEdit>},
    {"GUIProgressBar", &MakePrototype<GUIProgressBar>},
    {"GUIConsole", &MakePrototype<GUIConsole>},
    {"GUIAnimatedMenu", &MakePrototype<GUIAnimatedMenu>},
    {"GUIScrollBar", &MakePrototype<GUIScrollBar>},
    {"GUIScrollPanel", &MakePrototype<GUIScrollPanel>},
    {"GUISpinEdit", &MakePrototype<GUISpinEdit>},
    {"GUICheckBox", &MakePrototype<GUICheckBox>},
    {"GUIRadioButton", &MakePrototype<GUIRadioButton>},
    {"GUIAdvText", &MakePrototype<GUIAdvText>},
    {"GUIStepProgressBar", &MakePrototype<GUIStepProgressBar>},
    {"GUIScreenLog", &MakePrototype<GUIScreenLog>},
    {"GUIVariableScrollPanel", &MakePrototype<GUIVariableScrollPanel>},
};
} // namespace

void RegisterGUIPrototypes(GUIApplication& gui)
{
    for (const PrototypeEntry& entry : kPrototypeTable)
    {
        std::unique_ptr<GUIComponent> prototype = entry.make(String(entry.className));
        // The table's text is set as the class name whatever the constructor chose, so the row
        // decides it.
        prototype->SetClassName(String(entry.className));
        // The constructor was given the class name as its name; clearing it leaves the prototype
        // unnamed.
        prototype->SetName(String());
        // Ownership moves to the application, and the local pointer is empty afterwards.
        gui.RegisterPrototype(std::move(prototype));
    }
}
