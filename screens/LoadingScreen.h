#pragma once
// The screen shown while a level or a saved game loads: the mission's and the
// sector's names, a loading caption, and a small map of up to six star systems
// placed from the level's ".spl" file.

#include "core/String.h"
#include "interface/GameWindow.h"

class GUIText;

class LoadingScreen final : public GameWindow
{
public:
    // The labels of the star-system map.
    static constexpr int32_t kSystemCount = 6;

    LoadingScreen() : GameWindow(GW_LOADINGSCREEN) {}

    // Finds or loads "LoadingScreen" and, when it was loaded now, scales its 1024 x 768 layout to
    // the back buffer; the captions start without names.
    bool Load() override;
    bool Show() override;
    // The mission and sector names after their captions.
    int32_t Refresh() override;

    // The level's name and sector keys, and its star-system map.
    void SetMission(const String& levelName);
    // Shows or hides the three captions together; an empty one is reported when shown.
    void SetCaptionVisible(bool visible);
    // Places and names the six labels from "DATA\GUI\Splash\<level>.spl", showing as many as it
    // counts; without the file the labels stay as they are.
    void BuildSystemsMapping(const String& levelName);

private:
    GUIText* Label(const char* name) const;
    // The captions with the localised names of the keys (none before SetMission).
    void ShowMissionCaptions();
    // Scales the window description's 1024 x 768 layout to the back buffer.
    void ScaleLayout();

    String m_missionKey;
    String m_sectorKey;
};
