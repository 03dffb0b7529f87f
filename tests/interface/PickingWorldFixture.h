#pragma once
// The running game's root with a level set up for pointing at hulls: a camera at the origin
// looking along +Z on a 160 x 120 screen, the player's group, a pirate group at war with it and a
// neutral traders' group. The player's group sees exactly what its test radar lists.
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/game/ShipWorldFixture.h"

#include "engine/Camera.h"
#include "engine/Input.h"
#include "forces/DiplomacyManager.h"
#include "forces/GamePlayer.h"
#include "forces/GroupControls.h"
#include "forces/ShipFlight.h"
#include "forces/ShipGroup.h"
#include "forces/TeamManager.h"
#include "forces/WellKnownNames.h"
#include "game/CameraManager.h"
#include "interface/GameInterface.h"
#include "interface/MapRadarInterface.h"
#include "interface/ObjSelector.h"
#include "pilots/GamePilot.h"
#include "ships/hulls/ShipCarcass.h"

#include <memory>
#include <vector>

// Makes the listed hulls visible to the group that registers it.
class ListRadar final : public MapRadarInterface
{
public:
    explicit ListRadar(std::vector<BaseCarcass*>& seen) : m_seen(seen) {}
    bool SaveState(StreamOut&) override { return true; }
    bool LoadState(StreamIn&) override { return true; }
    void CollectDetected(IndexedList<BaseCarcass>& list) override
    {
        for (BaseCarcass* hull : m_seen)
            list.Append(hull);
    }

private:
    std::vector<BaseCarcass*>& m_seen;
};

class PickingWorldTest : public ShipWorldFixture
{
protected:
    void SetUp() override
    {
        StartWorld(160, 120, 5);
        ASSERT_FALSE(HasFatalFailure());
        LoadDatabases(true);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(TheGame().InitGame(), 1);
        CameraManager& cameras = *Root::GetCameraManager();
        cameras.SetCamera(m_world->GetCamera());
        cameras.AttachController(CameraManager::CreateFreeController(Vector3::kZero, Quaternion::kIdentity),
                                 0.0f);
        cameras.Update(0.0f);
        m_world->GetCamera()->UpdateView(1.0f);
        m_selector = TheGame().GetActiveSelector();
        ASSERT_EQ(m_selector, &TheGame().GetBattleSelector());
        m_selector->SetCamera(m_world->GetCamera());
        m_face = Root::GetGameInterface();
        m_player = Root::GetTeamManager()->GetGamePlayer();
        ASSERT_NE(m_player, nullptr);
        m_ownGroup = m_player->FindGroup(GetPlayerGroupName());
        ASSERT_NE(m_ownGroup, nullptr);
        m_ownGroup->RegisterRadar(std::make_unique<ListRadar>(m_seen));
        m_enemies = NewTeam("Pirates")->GetOrCreateGroup(HashString("PirateGroup"));
        m_neutrals = NewTeam("Traders")->GetOrCreateGroup(HashString("TraderGroup"));
        const int32_t war = kRelationWar;
        Root::GetDiplomacyManager()->SetTeamRelation(GetPlayerTeamName(), HashString("Pirates"), &war, true);
        // The device reports its back buffer to the input, as the running program's does.
        InputScreen screen;
        screen.backBufferWidth = screen.screenWidth = 160;
        screen.backBufferHeight = screen.screenHeight = 120;
        Root::GetInput()->SetScreen(screen);
        AimAt(80, 60);
    }
    void TearDown() override
    {
        // The level goes before the test's world, which holds the level's movies; its session
        // takes the hulls with it.
        if (Game* game = Root::GetGame())
            game->ReleaseLevel();
        m_hulls.clear();
        ShipWorldFixture::TearDown();
    }

    GameTeam* NewTeam(const char* name)
    {
        auto* team = new GameTeam();
        team->AssignUID();
        team->SetName(name);
        return team;
    }
    // A fighter at the place in a new flight of the group, seen by the player unless told.
    ShipCarcass* Fighter(const Vector3& place, ShipGroup* group, bool seen = true)
    {
        auto* ship =
            static_cast<ShipCarcass*>(Root::GetModuleManager()->CreateCarcassFromDesc("fighter_std"));
        EXPECT_NE(ship, nullptr);
        ship->SetPosition(place, true);
        ship->SetPilot(Root::GetPilotManager()->CreatePilot("Hero"));
        group->GetOrCreateFlight(HashString())->AddShip(ship);
        m_hulls.push_back(ship);
        if (seen)
            m_seen.push_back(ship);
        m_ownGroup->GetAIControl()->SetDirty();
        return ship;
    }
    BaseCarcass* Hull(const char* name, const Vector3& place)
    {
        BaseCarcass* hull = Root::GetModuleManager()->CreateCarcass(name);
        EXPECT_NE(hull, nullptr);
        hull->SetPosition(place, true);
        m_hulls.push_back(hull);
        return hull;
    }
    // The mouse at the pixel of the screen.
    static void AimAt(float x, float y)
    {
        Root::GetInput()->GetMouseState().x = x;
        Root::GetInput()->GetMouseState().y = y;
    }
    static void RightClick() { Root::GetInput()->GetMouseState().buttons[1] = kKeyWentUp; }
    void Select(ShipCarcass* ship) { m_face->SelectObject(ship); }

    // Draws a frame and compares it with the golden image of that name.
    static ::testing::AssertionResult FrameMatches(const char* name)
    {
        Engine3D& engine = *Root::Find<Engine3D>();
        engine.RenderFrame(1.0f);
        int width = 0;
        int height = 0;
        const std::vector<uint8_t> rgba = ReadBack(engine, width, height);
        return MatchesGolden(rgba, width, height, name);
    }

    ObjSelector* m_selector = nullptr;
    GameInterface* m_face = nullptr;
    GamePlayer* m_player = nullptr;
    ShipGroup* m_ownGroup = nullptr;
    ShipGroup* m_enemies = nullptr;
    ShipGroup* m_neutrals = nullptr;
    std::vector<BaseCarcass*> m_seen;
};
