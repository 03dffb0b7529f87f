/*
 * Fills and scales the loading screen's GUI window. Load finds or loads that window and fits its
 * layout to the back buffer, SetMission stores the text keys and places the star-system labels,
 * and Refresh writes the captions from the stored keys. Labels are looked up by name under m_root
 * at each use, so placing the map has an effect only after Load, while the keys are kept either
 * way.
 */
#include "screens/LoadingScreen.h"

#include "core/INIFile.h"
#include "core/Log.h"
#include "engine/Engine3D.h"
#include "game/Root.h"
#include "gui/GUIApplication.h"
#include "gui/GUIText.h"
#include "gui/GUIWindow.h"
#include "screens/MenuWindow.h"

namespace
{
constexpr const char* kLoadingScreenFile = "DATA\\GUI\\Loading.scr";
constexpr const char* kLoadingWindowName = "LoadingScreen";
// The layout of the window description and of the ".spl" maps.
constexpr float kLayoutWidth = 1024.0f;
constexpr float kLayoutHeight = 768.0f;

// The back buffer's size over the layout's: the screen the layout is scaled to, in a window as in
// full screen.
void LoadingScale(float& sx, float& sy)
{
    const Engine3D* engine = Root::Find<Engine3D>();
    // A 1920 x 1080 back buffer gives 1.875 and 1.40625, so the two axes may stretch differently.
    // Without an engine the layout keeps its own size.
    sx = engine != nullptr ? static_cast<float>(engine->GetScreenWidth()) / kLayoutWidth : 1.0f;
    sy = engine != nullptr ? static_cast<float>(engine->GetScreenHeight()) / kLayoutHeight : 1.0f;
}

int32_t Scaled(int32_t value, float scale)
{
    // The cast drops the fraction: 101 at 1.875 is 189.375 and becomes 189.
    return static_cast<int32_t>(static_cast<float>(value) * scale);
}

void ScalePlace(GUIText& label, float sx, float sy)
{
    label.SetLeft(Scaled(label.GetLeft(), sx));
    label.SetTop(Scaled(label.GetTop(), sy));
}
} // namespace

GUIText* LoadingScreen::Label(const char* name) const
{
    return m_root != nullptr ? dynamic_cast<GUIText*>(m_root->FindChild(name, true)) : nullptr;
}

bool LoadingScreen::Load()
{
    GUIApplication* gui = Root::GetGUIApplication();
    if (gui == nullptr)
        return false;
    GUIWindow* window = gui->FindWindow(kLoadingWindowName);
    // Remembered before loading, since window is set on both paths by the time the layout is
    // scaled.
    const bool loadedNow = window == nullptr;
    if (loadedNow)
    {
        if (!gui->LoadWindow(kLoadingScreenFile, this, kLoadingWindowName, ""))
        {
            LogError("LoadWindow ERROR: %s [%s]\n", kLoadingScreenFile, kLoadingWindowName);
            return false;
        }
        window = gui->FindWindow(kLoadingWindowName);
        if (window == nullptr)
            return false;
    }
    // The GUI may have kept this window from an earlier object, so the owner is set on both paths.
    window->SetOwner(this);
    m_root = window;
    // A window found again keeps the layout it was scaled to.
    if (loadedNow)
        ScaleLayout();
    // Needs m_root, through which Label finds the captions.
    ShowMissionCaptions();
    return true;
}

// Multiplies the labels' present values, so it must run once per loaded window: a left of 100 at
// 1.875 becomes 187, and a second run would make it 350.
void LoadingScreen::ScaleLayout()
{
    float sx = 1.0f;
    float sy = 1.0f;
    LoadingScale(sx, sy);
    if (GUIText* loading = Label("pLoadingCaption"))
    {
        loading->SetWidth(Scaled(loading->GetWidth(), sx));
        loading->SetHeight(Scaled(loading->GetHeight(), sy));
        ScalePlace(*loading, sx, sy);
    }
    if (GUIText* mission = Label("pMissionName"))
        ScalePlace(*mission, sx, sy);
    if (GUIText* sector = Label("pSectorCaption"))
    {
        sector->SetWidth(Scaled(sector->GetWidth(), sx));
        ScalePlace(*sector, sx, sy);
    }
}

bool LoadingScreen::Show()
{
    if (GameWindow::Show())
        return true;
    Log("[ERROR] LoadingScreen::Show - cannot show the loading screen!!!\n");
    return false;
}

int32_t LoadingScreen::Refresh()
{
    ShowMissionCaptions();
    return 0;
}

void LoadingScreen::ShowMissionCaptions()
{
    // Each caption is made whole again, so a second refresh does not repeat the names; a name is
    // appended as it is, "%" and all.
    String caption;
    caption.Format("%s : ", LocalisedText("#UI_Mission").c_str());
    if (!m_missionKey.IsEmpty())
        caption += LocalisedText(m_missionKey);
    SetLabelText(Label("pMissionName"), caption);
    caption.Format("%s ", LocalisedText("#UI_Sector").c_str());
    if (!m_sectorKey.IsEmpty())
        caption += LocalisedText(m_sectorKey);
    SetLabelText(Label("pSectorCaption"), caption);
}

// For a level named "Alpha" the keys are "#M_Alpha_name" and "#M_Alpha_sector". The captions on
// screen keep their old names until ShowMissionCaptions runs again, as Refresh does.
void LoadingScreen::SetMission(const String& levelName)
{
    m_missionKey = String("#M_") + levelName + "_name";
    m_sectorKey = String("#M_") + levelName + "_sector";
    BuildSystemsMapping(levelName);
}

void LoadingScreen::SetCaptionVisible(bool visible)
{
    static constexpr struct
    {
        const char* component;
        const char* name;
    } kCaptions[] = {
        {"pSectorCaption", "Sector"}, {"pMissionName", "MissionName"}, {"pLoadingCaption", "LoadingCaption"}};
    for (const auto& caption : kCaptions)
    {
        GUIText* label = Label(caption.component);
        if (label != nullptr)
            label->SetVisible(visible ? 1 : 0);
        // A missing label is reported like an empty one. Hiding reports nothing.
        if (visible && (label == nullptr || label->GetCaption().IsEmpty()))
            LogError("LoadingScreen::SetCaptionVisible(TRUE) : caption %s is empty!\n", caption.name);
    }
}

void LoadingScreen::BuildSystemsMapping(const String& levelName)
{
    const String fileName = String("DATA\\GUI\\Splash\\") + levelName + ".spl";
    INIFile file;
    // Leaves before any label is touched; a file that loads but has no sections is treated like a
    // missing one.
    if (!file.Load(fileName.c_str()) || file.GetSectionCount() == 0)
    {
        LogError("LoadingScreen::BuildSystemsMapping - file %s is not opened or exist\n", fileName.c_str());
        return;
    }
    float sx = 1.0f;
    float sy = 1.0f;
    LoadingScale(sx, sy);
    const int32_t count = file.GetInt("SystemInformation", "systems_count", 0);
    // Sections and labels are numbered from 1. A count of 3 shows system1 to system3 and hides the
    // rest, and a count above kSystemCount shows no more than the six labels.
    for (int32_t n = 1; n <= kSystemCount; ++n)
    {
        String name;
        name.Format("system%d", n);
        GUIText* label = Label(name.c_str());
        if (label == nullptr)
            continue;
        label->SetVisible(n <= count ? 1 : 0);
        // The text must be set before the left edge is worked out, because the line width read
        // below is that of the new text.
        SetLabelText(label, file.GetString(name.c_str(), "name", String()));
        int32_t left = static_cast<int32_t>(file.GetFloat(name.c_str(), "x", 0.0f) * sx);
        // A left-aligned label ends its text at x.
        if (file.GetString(name.c_str(), "align", "RIGHT") == "LEFT" && label->GetLineCount() > 0)
            left -= label->GetLineWidth(0);
        // The place comes from the file and not from the label, so repeated calls do not add up as
        // they would in ScaleLayout.
        label->SetLeft(left);
        label->SetTop(static_cast<int32_t>(file.GetFloat(name.c_str(), "y", 0.0f) * sy));
    }
}
