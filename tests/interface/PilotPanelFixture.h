#pragma once
// The pilot strip over the running game's root on the demo data: a battle screen
// of its own (a root window "GameWindow2" with the pilot menu and the button that
// shows the special columns, and a host window that answers its button checker),
// the player's group with flights of the demo's fighters, and the strip built on
// the pooled panels of "Dynamic\GWFlights.scr".
#include "tests/game/ShipWorldFixture.h"
#include "tests/interface/BattleScreenHost.h"

#include "core/LocalizationManager.h"
#include "forces/GamePlayer.h"
#include "forces/ShipFlight.h"
#include "forces/ShipGroup.h"
#include "forces/TeamManager.h"
#include "forces/WellKnownNames.h"
#include "gui/GUIApplication.h"
#include "gui/GUIButton.h"
#include "gui/GUIPopupMenu.h"
#include "gui/GUIStandartColors.h"
#include "gui/GUITextureManager.h"
#include "gui/GUIProgressBar.h"
#include "gui/GUIWindow.h"
#include "interface/GameInterface.h"
#include "interface/battle/PilotButton.h"
#include "interface/battle/PilotPanel.h"
#include "pilots/GamePilot.h"
#include "ships/BaseModule.h"
#include "ships/ModuleManager.h"
#include "ships/hulls/ShipCarcass.h"

#include <memory>
#include <string>
#include <vector>

class PilotPanelTest : public ShipWorldFixture
{
protected:
    void SetUp() override { StartStrip(320, 240); }
    // The strip over a screen of its own, or over the named screen description.
    void StartStrip(int32_t width, int32_t height, const char* screenFile = nullptr)
    {
        StartWorld(width, height, 7);
        ASSERT_FALSE(HasFatalFailure());
        // The trash layer from the start, as the game makes it: the strip sees every death by it.
        Root::Find<LayerManager>()->CreateLayer(LAYER_GAMETRASH, nullptr, nullptr, false, false, false);
        LoadDatabases(true);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(TheGame().InitGame(), 1);
        m_player = Root::GetTeamManager()->GetGamePlayer();
        ASSERT_NE(m_player, nullptr);
        m_group = m_player->GetGroup();
        ASSERT_NE(m_group, nullptr);
        for (const char* texts : {"DATA\\LocData\\English\\ui.loc", "DATA\\LocData\\English\\pilots.loc"})
            ASSERT_TRUE(Root::GetLocalizationManager()->LoadLOCFile(texts)) << texts;
        if (screenFile == nullptr)
        {
            m_folder.WriteFile("DATA/GUI/StripScreen.scr", Screen(width, height));
            screenFile = "DATA\\GUI\\StripScreen.scr";
        }
        GUIApplication& gui = *Root::GetGUIApplication();
        ASSERT_EQ(gui.Init(m_world.get()), 1);
        RegisterGUIPrototypes(gui);
        ASSERT_EQ(gui.GetTextureManager()->ReadTextureFile("DATA\\GUI\\system.def"), 1);
        ASSERT_TRUE(gui.LoadWindow(screenFile, nullptr, "GameWindow2", ""));
        m_root = gui.FindWindow("GameWindow2");
        ASSERT_NE(m_root, nullptr);
        gui.ShowWindow(m_root);
        gui.SetFocus(m_root);
        m_host = std::make_unique<BattleScreenHost>(m_root);
        m_root->SetOwner(m_host.get());
        m_panel = std::make_unique<PilotPanel>(m_host.get());
        ASSERT_EQ(m_panel->Init(), 1);
    }
    void TearDown() override
    {
        m_panel.reset();
        if (Game* game = Root::GetGame())
            game->ReleaseLevel();
        // The level's session took the hulls with it.
        m_hulls.clear();
        ShipWorldFixture::TearDown();
    }

    // The strip's root: the pilot menu of six items and the button of the special columns.
    static std::string Screen(int32_t width, int32_t height)
    {
        return "[GameWindow2]\nLeft=0\nTop=0\nWidth=" + std::to_string(width) + "\nHeight=" +
               std::to_string(height) +
               "\nStyle=TRANSPARENT\nChild=2\nObject1=pmPilotMenu\nObject2=btShowSpecial\n\n"
               "[pmPilotMenu]\nClass=GUIPopupMenu\nVisible=0\nTexture=White\nItem_Height=12\n"
               "Gray_FColor=0.2 0.4 0.6 1\nItem_Count=6\n"
               "Item0_Caption=Leader\nItem1_Caption=Attack\nItem2_Caption=Defence\n"
               "Item3_Caption=AMS\nItem4_Caption=Stealth\nItem5_Caption=Repair\n\n"
               "[btShowSpecial]\nClass=GUIButton\nLeft=300\nTop=0\nWidth=20\nHeight=20\nTexture=White\n";
    }

    // A demo fighter flown by a new pilot of the database entry, in the flight of the name.
    ShipCarcass* Fighter(const char* flightName, const char* pilot = "Wing1")
    {
        auto* ship =
            static_cast<ShipCarcass*>(Root::GetModuleManager()->CreateCarcassFromDesc("fighter_std"));
        EXPECT_NE(ship, nullptr);
        ship->SetPilot(Root::GetPilotManager()->CreatePilot(pilot));
        ship->GetPilot()->SetLocationState(GamePilot::kLocationInSpace);
        m_group->GetOrCreateFlight(HashString(flightName))->AddShip(ship);
        m_hulls.push_back(ship);
        return ship;
    }
    // The ship's last system module makes way for a new module of the name.
    static BaseModule* Refit(ShipCarcass* ship, const char* name)
    {
        ModuleArray* systems = ship->FindArrayForClass(ClassID(25));
        BaseModule* old = systems->GetRecord(systems->GetCount() - 1)->GetModule();
        EXPECT_TRUE(ship->RemoveModule(old));
        old->Kill();
        BaseModule* module = Root::GetModuleManager()->CreateModule(name);
        EXPECT_TRUE(ship->AttachModule(module, nullptr, false)) << name;
        return module;
    }
    ShipFlight* Flight(const char* name) { return m_group->GetOrCreateFlight(HashString(name)); }

    // The entry of the pilot's ship, or null.
    PilotEntry* EntryOf(ShipCarcass* ship)
    {
        for (const auto& flightPanel : m_panel->GetFlightPanels())
        {
            for (const auto& entry : flightPanel->GetEntries())
            {
                if (entry->GetShip() == ship)
                    return entry.get();
            }
        }
        return nullptr;
    }
    static bool SameColor(const Color& a, const Color& b)
    {
        return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
    }
    GUIPopupMenu* Menu() { return static_cast<GUIPopupMenu*>(m_root->FindChild("pmPilotMenu", true)); }
    // The flights' names in display order.
    std::vector<std::string> Shown()
    {
        std::vector<std::string> names;
        for (const auto& flightPanel : m_panel->GetFlightPanels())
            names.push_back(flightPanel->GetFlight()->GetName().c_str());
        return names;
    }

    GamePlayer* m_player = nullptr;
    ShipGroup* m_group = nullptr;
    GUIWindow* m_root = nullptr;
    std::unique_ptr<BattleScreenHost> m_host;
    std::unique_ptr<PilotPanel> m_panel;
};
