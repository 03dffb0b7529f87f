/*
 * Keeps a vector of entries in step with the children of the scroll panel, each pairing a GUI
 * panel with the name of the item it stands for. A list is rebuilt with ClearPanels and then
 * AddPanel for each item; from then on a panel is addressed by its index, and IndexOfPanel turns a
 * clicked panel back into one. The highlight functions change pictures only and leave m_selected
 * alone, so the derived window must keep the two in step.
 */
#include "screens/ListWindow.h"

#include "core/Color.h"
#include "game/Root.h"
#include "game/SaveManager.h"
#include "gui/GUIApplication.h"
#include "gui/GUIPanel.h"
#include "gui/GUIText.h"
#include "gui/GUITextureRect.h"
#include "platform/dinput/DirectInputKeys.h"

#include <algorithm>

namespace
{
const INIFile* CachedListScreen(const char* screenFile)
{
    GUIApplication* gui = Root::GetGUIApplication();
    return gui != nullptr ? gui->GetScreenCache().GetFile(screenFile) : nullptr;
}
} // namespace

void SetPictureColor(GUIVisual* visual, int32_t red, int32_t green, int32_t blue)
{
    // The float divisor keeps the fraction: 64 becomes about 0.25, where an integer division would
    // give 0.
    if (GUITextureRect* picture = visual != nullptr ? visual->GetTexture() : nullptr)
        picture->SetColor(Color{red / 255.0f, green / 255.0f, blue / 255.0f, 1.0f});
}

// When two of these keys go up in the same tick, the earlier test wins and the other release is
// dropped: Return with Down gives Enter alone.
ListWindow::ListKey ListWindow::ReleasedListKey()
{
    if (KeyReleased(Platform::DIK_RETURN) || KeyReleased(Platform::DIK_NUMPADENTER))
        return ListKey::Enter;
    if (KeyReleased(Platform::DIK_DOWN))
        return ListKey::Down;
    if (KeyReleased(Platform::DIK_UP))
        return ListKey::Up;
    if (KeyReleased(Platform::DIK_TAB))
        return ListKey::Tab;
    if (KeyReleased(Platform::DIK_DELETE))
        return ListKey::Delete;
    return ListKey::None;
}

// The index stops at the ends and does not wrap: with 3 panels, Down from 2 gives min(3, 2) = 2.
// In an empty list Down gives -1, for which PanelAt returns null.
int32_t ListWindow::StepIndex(int32_t index, ListKey key) const
{
    if (key == ListKey::Down)
        return std::min(index + 1, GetPanelCount() - 1);
    if (key == ListKey::Up)
        return std::max(index - 1, 0);
    return index;
}

bool ListWindow::ClearPanels(const char* screenFile)
{
    // Every item of the scroll panel goes, also those a former window of this kind left in the
    // GUI's kept window.
    if (auto* parent = Find<GUIComponent>("pScrollPanel"))
        parent->DeleteChildren();
    // The entries point at the panels just deleted, so they must go as well before anything looks
    // one up.
    m_panels.clear();
    return CachedListScreen(screenFile) != nullptr;
}

GUIPanel* ListWindow::AddPanel(const char* screenFile, const String& panelName, const String& itemName,
                               GUIVisualCallback click, GUIVisualCallback doubleClick)
{
    GUIComponent* parent = Find<GUIComponent>("pScrollPanel");
    const INIFile* screen = CachedListScreen(screenFile);
    if (parent == nullptr || screen == nullptr)
        return nullptr;
    GUIComponent* made = parent->CreateComponent(panelName, screen, "pPanel01", 0);
    auto* panel = dynamic_cast<GUIPanel*>(made);
    if (panel == nullptr)
    {
        // A component of another class is removed again, so the scroll panel gets no item that
        // m_panels does not know.
        GUIComponent::DeleteComponent(made);
        return nullptr;
    }
    panel->GetCallbacks().click = click;
    panel->GetCallbacks().doubleClick = doubleClick;
    // Only a panel that was made gets an entry, so an index counts panels and not the items
    // offered.
    m_panels.push_back(Entry{panel, itemName});
    return panel;
}

void ListWindow::Done()
{
    m_panels.clear();
    MenuWindow::Done();
}

GUIPanel* ListWindow::PanelAt(int32_t index) const
{
    // The lower bound is tested before the cast, which would turn -1 into a huge size_t.
    return index >= 0 && index < GetPanelCount() ? m_panels[static_cast<size_t>(index)].panel : nullptr;
}

String ListWindow::NameAt(int32_t index) const
{
    return index >= 0 && index < GetPanelCount() ? m_panels[static_cast<size_t>(index)].name : String();
}

// Compares addresses, not names, so panels that share a component name are still told apart.
int32_t ListWindow::IndexOfPanel(const GUIVisual* panel) const
{
    const auto found = std::find_if(m_panels.begin(), m_panels.end(),
                                    [panel](const Entry& entry) { return entry.panel == panel; });
    return found != m_panels.end() ? static_cast<int32_t>(found - m_panels.begin()) : -1;
}

void ListWindow::Highlight(int32_t index)
{
    if (GUIPanel* panel = PanelAt(index))
        panel->SetTexture("edit_image", 0);
}

void ListWindow::EndHighlight(int32_t index)
{
    if (GUIPanel* panel = PanelAt(index))
        panel->SetTexture(nullptr);
}

void ListWindow::Dim(int32_t index)
{
    SetPictureColor(PanelAt(index), 64, 128, 128);
}

void ListWindow::AddSavePanels(const char* screenFile, GUIVisualCallback click, GUIVisualCallback doubleClick)
{
    SaveManager* saves = Root::GetSaveManager();
    if (saves == nullptr)
        return;
    const IndexedList<SaveFileHeader>& list = saves->ReadSaveList();
    for (int32_t i = 0; i < list.GetCount(); ++i)
    {
        const SaveFileHeader& header = *list.GetItem(i);
        String panelName;
        // The number is the save's place in the list. It differs from the panel's index once a
        // panel could not be made: if the second of three fails, "pPanel_2" has index 1.
        panelName.Format("pPanel_%d", i);
        GUIPanel* panel = AddPanel(screenFile, panelName, header.GetName(), click, doubleClick);
        if (panel == nullptr)
            continue;
        panel->SetHint(header.GetName());
        panel->SetShowHint(1);
        // The search starts at this panel because every panel is made from the same section and
        // repeats the same text names.
        const auto text = [panel](const char* name)
        { return dynamic_cast<GUIText*>(panel->FindChild(name, true)); };
        SetLabelText(text("pText01"), header.GetName());
        // The text key is built from the level: a level named "Alpha" looks up "#M_Alpha_system".
        SetLabelText(text("pText02"), LocalisedText(String("#M_") + header.GetLevelName() + "_system"));
        SetLabelText(text("pText03"), header.FormatFileTime());
    }
}

void ListWindow::BindSaveWindowButtons()
{
    OnClick(Find<GUIVisual>("pButtonBack"), CloseOwner);
    OnClick(Find<GUIVisual>("pButtonGoMenu"), OpenOverOwner<GW_INGAMEMENU>);
}

void ListWindow::HideGoMenuButton()
{
    if (auto* button = Find<GUIVisual>("pButtonGoMenu"))
        button->SetVisible(0);
}
