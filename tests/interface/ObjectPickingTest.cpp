// Pointing at hulls in the running game's root: the battle selector's ray, frame and box picks
// with their hold time, the hover tracker's label, cursor and right-click orders, the ship markers
// and the order filters.
#include "tests/interface/PickingWorldFixture.h"

#include "ai/AIParameters.h"
#include "ai/PilotAI.h"
#include "game/MainINI.h"
#include "interface/DragBox.h"
#include "interface/battle/CarcassOverlays.h"
#include "ships/hulls/SpaceCarcass.h"

#include <vector>

namespace
{
// A hull that counts as a big carcass.
class BigRock final : public SpaceCarcass
{
public:
    bool IsKindOf(const ClassID& id) const override { return id == ClassID(4) || SpaceCarcass::IsKindOf(id); }
};

// The strategy classes the orders start: the move to an object, the attack, the escort.
constexpr int32_t kMoveStrategy = 112;
constexpr int32_t kAttackStrategy = 111;
constexpr int32_t kEscortStrategy = 121;

using ObjectPickingTest = PickingWorldTest;

int32_t Strategy(ShipCarcass* ship)
{
    return ship->GetPilot()->GetAI()->GetStrategyClassID();
}

TEST_F(ObjectPickingTest, TheSimplePickRules)
{
    auto& battle = TheGame().GetBattleSelector();
    MainINI& ini = *Root::Find<MainINI>();
    ShipCarcass* fighter = Fighter({0.0f, 0.0f, 100.0f}, m_enemies);
    auto* big = new BigRock();
    big->SetMeshName("asteroid_a");
    ASSERT_TRUE(big->Init());
    big->SetPosition({0.0f, 0.0f, 500.0f}, true);
    m_hulls.push_back(big);

    // A big hull always gets the mesh test; the simple flag gives the sphere to the others.
    EXPECT_FALSE(battle.UseSimplePick(true, *big));
    EXPECT_TRUE(battle.UseSimplePick(true, *fighter));
    EXPECT_FALSE(battle.UseSimplePick(false, *fighter));
    // The distance rule: farther than the length, not at it.
    ini.m_useShipDistance = 1;
    EXPECT_FALSE(battle.UseSimplePick(false, *fighter));
    fighter->SetPosition({0.0f, 0.0f, 100.5f}, true);
    EXPECT_TRUE(battle.UseSimplePick(false, *fighter));
    EXPECT_FALSE(battle.UseSimplePick(false, *big));
    ini.m_useShipDistance = 0;
    // The size rule: a fighter 15 pixels wide is below the limit of 20, one 25 wide is not.
    ini.m_useLinearShipSize = 1;
    const Camera& camera = *m_world->GetCamera();
    const float widthAt10 = ApparentWidth(camera, {0.0f, 0.0f, 10.0f}, fighter->GetSize(), 160.0f);
    fighter->SetPosition({0.0f, 0.0f, 10.0f * widthAt10 / 15.0f}, true);
    EXPECT_TRUE(battle.UseSimplePick(false, *fighter));
    fighter->SetPosition({0.0f, 0.0f, 10.0f * widthAt10 / 25.0f}, true);
    EXPECT_FALSE(battle.UseSimplePick(false, *fighter));
    ini.m_useLinearShipSize = 0;
}

TEST_F(ObjectPickingTest, TheRayFindsTheNearestKnownHullAndHoldsIt)
{
    ShipCarcass* unseen = Fighter({0.0f, 0.0f, 30.0f}, m_enemies, false);
    ShipCarcass* middle = Fighter({0.0f, 0.0f, 60.0f}, m_enemies);
    Fighter({0.0f, 0.0f, 90.0f}, m_enemies);
    ShipCarcass* aside = Fighter({15.0f, 0.0f, 60.0f}, m_neutrals);
    // The unseen enemy in front is passed over for the nearest seen one.
    EXPECT_EQ(m_selector->PickAtCursor(false), middle);
    m_seen.push_back(unseen);
    m_ownGroup->GetAIControl()->SetDirty();
    EXPECT_EQ(m_selector->PickObject(false), unseen);
    EXPECT_FLOAT_EQ(m_selector->GetHoldTime(), g_AIParameters->m_holdTimeLag);

    // Off every hull the pick is held until "HoldTimeLag" has passed.
    AimAt(5.0f, 5.0f);
    EXPECT_EQ(m_selector->PickAtCursor(false), nullptr);
    m_selector->Update(0.6f);
    EXPECT_EQ(m_selector->PickObject(false), unseen);
    m_selector->Update(0.0f);
    EXPECT_EQ(m_selector->PickObject(false), unseen) << "a paused tick counts nothing";
    m_selector->Update(0.4f);
    EXPECT_EQ(m_selector->PickObject(false), nullptr);

    // Another hit takes the pick over with a new hold time; a dead pick is let go at once.
    AimAt(80.0f, 60.0f);
    EXPECT_EQ(m_selector->PickObject(false), unseen);
    m_selector->Update(0.9f);
    Vector3 screen;
    m_world->GetCamera()->WorldToScreen(aside->GetPosition(), screen);
    AimAt(screen.x * 160.0f, screen.y * 120.0f);
    EXPECT_EQ(m_selector->PickObject(false), aside);
    EXPECT_FLOAT_EQ(m_selector->GetHoldTime(), g_AIParameters->m_holdTimeLag);
    aside->Kill();
    AimAt(5.0f, 5.0f);
    EXPECT_EQ(m_selector->PickObject(false), nullptr);
    // Without a camera there is no ray, and the log says why.
    m_selector->SetCamera(nullptr);
    EXPECT_EQ(m_selector->ConvertScreenToWorldVector(0.0f, 0.0f).Length(), 0.0f);
    EXPECT_NE(Entries().find("selectorCamera == NULL in ObjSelector::ConvertScreenToWorldVector"), std::string::npos);
}

TEST_F(ObjectPickingTest, TheFrameFallbackHoldsItsEdgesInclusively)
{
    ShipCarcass* ship = Fighter({0.0f, 0.0f, 2000.0f}, m_enemies);
    ship->SetSelectionMarker(true);
    ASSERT_NE(ship->GetSelectionMarker(), nullptr);
    const ScreenRect rect = ship->GetSelectionMarker()->GetScreenRect();
    struct Case
    {
        int32_t x, y;
        bool picked;
    };
    const Case cases[] = {
        {rect.left, rect.top, true},
        {rect.left + rect.width - 1, rect.top + rect.height - 1, true},
        {rect.left + rect.width, rect.top, false},
        {rect.left, rect.top + rect.height, false},
        {rect.left - 1, rect.top, false},
    };
    for (const Case& c : cases)
    {
        AimAt(static_cast<float>(c.x), static_cast<float>(c.y));
        EXPECT_EQ(m_selector->PickFallback(), c.picked ? ship : nullptr) << c.x << "," << c.y;
    }
    // A hull the player does not see is not found by its frame either.
    m_seen.clear();
    m_ownGroup->GetAIControl()->SetDirty();
    AimAt(static_cast<float>(rect.left), static_cast<float>(rect.top));
    EXPECT_EQ(m_selector->PickFallback(), nullptr);
}

TEST_F(ObjectPickingTest, BoxesSelectWhatTheyHoldAndTryOnceMoreToTheFarPlane)
{
    ShipCarcass* near = Fighter({-5.0f, 0.0f, 30.0f}, m_enemies);
    ShipCarcass* far = Fighter({5.0f, 0.0f, 60.0f}, m_enemies);
    Fighter({0.0f, 0.0f, 45.0f}, m_enemies, false);
    IndexedList<GameObject> found;
    // The whole screen to the far plane: the two seen ships.
    m_selector->SelectInRect(found, {-1.0f, 1.0f, 0.0f}, {1.0f, -1.0f, 0.0f}, 0.0f);
    EXPECT_EQ(found.GetCount(), 2);
    EXPECT_TRUE(found.Contains(near) && found.Contains(far));
    // Drawn from bottom right to top left (pixels), to a depth that holds only the near ship.
    DragBox box;
    box.SetCorners({120.0f, 90.0f, 0.0f}, {40.0f, 30.0f, 0.0f});
    ASSERT_TRUE(m_selector->SetDragBox(&box));
    m_selector->SelectBox(found, 45.0f);
    ASSERT_EQ(found.GetCount(), 1);
    EXPECT_EQ(found.GetItem(0), near);
    // The box is forgotten after the query.
    m_selector->SelectBox(found, 45.0f);
    EXPECT_EQ(found.GetCount(), 1);
    // Nothing within the depth: the second try goes to the far plane.
    box.SetCorners({120.0f, 90.0f, 0.0f}, {80.0f, 30.0f, 0.0f});
    m_selector->SetDragBox(&box);
    m_selector->SelectBox(found, 45.0f);
    ASSERT_EQ(found.GetCount(), 1);
    EXPECT_EQ(found.GetItem(0), far);
}

TEST_F(ObjectPickingTest, TheHoverShowsItsLabelAndCursorAfterTheRest)
{
    ShipCarcass* own = Fighter({-30.0f, 0.0f, 60.0f}, m_ownGroup);
    ShipCarcass* enemy = Fighter({0.0f, 0.0f, 60.0f}, m_enemies);
    HoverTracker& hover = m_face->GetHover();
    MouseCursor* cursor = Root::GetMouseControl()->GetCursor();
    ASSERT_NE(cursor, nullptr);
    // A new object starts the rest from nothing.
    hover.Update(0.2f);
    EXPECT_EQ(hover.GetHovered(), enemy);
    EXPECT_EQ(hover.GetHoverTime(), 0.0f);
    // Under the delay a right click is left to the modes.
    RightClick();
    hover.Update(0.3f);
    EXPECT_EQ(Root::GetInput()->GetMouseState().buttons[1], kKeyWentUp);
    EXPECT_EQ(enemy->GetHoverLabel(), nullptr);
    hover.Update(0.1f);
    EXPECT_NE(enemy->GetHoverLabel(), nullptr);
    EXPECT_TRUE(hover.IsHighlighted());
    EXPECT_EQ(cursor->GetAdditionCell(), -1) << "no attack symbol without a selection";
    Root::GetInput()->GetMouseState().buttons[1] = kKeyUp;

    Select(own);
    hover.SetWantedCursor(-1);
    hover.Update(0.1f);
    EXPECT_EQ(cursor->GetAdditionCell(), HoverTracker::kAttackCursor);
    // A mode's wish for no symbol removes it.
    hover.SetWantedCursor(-1);
    AimAt(5.0f, 5.0f);
    m_selector->Reset();
    hover.Update(0.1f);
    EXPECT_EQ(hover.GetHovered(), nullptr);
    EXPECT_EQ(enemy->GetHoverLabel(), nullptr);
    EXPECT_EQ(cursor->GetAdditionCell(), -1);

    // The interface's switch takes the label away; the level's end lets go of the hovered hull.
    AimAt(80.0f, 60.0f);
    hover.Update(0.5f);
    hover.Update(0.5f);
    ASSERT_NE(enemy->GetHoverLabel(), nullptr);
    m_face->SetShowObjectOverlays(false);
    EXPECT_EQ(enemy->GetHoverLabel(), nullptr);
    m_face->SetShowObjectOverlays(true);
    hover.SetHighlight(true);
    m_face->ClearLevel();
    EXPECT_EQ(hover.GetHovered(), nullptr);
    EXPECT_EQ(enemy->GetHoverLabel(), nullptr);
}

TEST_F(ObjectPickingTest, ARightClickGivesTheOrderOfItsRow)
{
    ShipCarcass* own = Fighter({-30.0f, 20.0f, 60.0f}, m_ownGroup);
    ShipCarcass* wing = Fighter({-30.0f, -20.0f, 60.0f}, m_ownGroup);
    enum Target
    {
        kEnemy,
        kNeutral,
        kOwn,
        kPortal
    };
    const struct
    {
        Target target;
        int32_t strategy;
    } rows[] = {
        {kPortal, kMoveStrategy},    // a portal is entered
        {kOwn, kEscortStrategy},     // the player's own ship escorted
        {kEnemy, kAttackStrategy},   // an enemy attacked
        {kNeutral, kEscortStrategy}, // anyone else escorted
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "row " << static_cast<int>(row.target));
        BaseCarcass* target = nullptr;
        switch (row.target)
        {
        case kEnemy: target = Fighter({0.0f, 0.0f, 60.0f}, m_enemies); break;
        case kNeutral: target = Fighter({0.0f, 0.0f, 60.0f}, m_neutrals); break;
        case kOwn: target = wing; break;
        case kPortal: target = Hull("gate_a", {0.0f, 0.0f, 300.0f}); break;
        }
        // A portal is a ring: the cursor goes on its rim.
        const float rim = row.target == kPortal ? 0.45f * target->GetSize() : 0.0f;
        Vector3 screen;
        m_world->GetCamera()->WorldToScreen(target->GetPosition() + Vector3(rim, 0.0f, 0.0f), screen);
        AimAt(screen.x * 160.0f, screen.y * 120.0f);
        Select(own);
        m_selector->Reset();
        m_face->GetHover().Update(0.5f);
        ASSERT_EQ(m_face->GetHover().GetHovered(), target);
        m_face->GetHover().Update(0.5f);
        RightClick();
        m_face->GetHover().Update(0.1f);
        EXPECT_EQ(Root::GetInput()->GetMouseState().buttons[1], kKeyUp) << "the click is used up";
        Tick();
        EXPECT_EQ(Strategy(own), row.strategy);
        if (row.target != kOwn)
            target->Kill();
    }
    // The sole selected flight's own ship: the click stays for the modes.
    Vector3 screen;
    m_world->GetCamera()->WorldToScreen(own->GetPosition(), screen);
    AimAt(screen.x * 160.0f, screen.y * 120.0f);
    m_selector->Reset();
    m_face->GetHover().Update(0.5f);
    m_face->GetHover().Update(0.5f);
    RightClick();
    m_face->GetHover().Update(0.1f);
    EXPECT_EQ(Root::GetInput()->GetMouseState().buttons[1], kKeyWentUp);
}

TEST_F(ObjectPickingTest, MarkersFadeWithTheApparentSizeAndFollowTheView)
{
    // The demo's diameters: 20 to 200 pixels.
    ASSERT_EQ(m_face->GetMinVisibleDiameter(), 20.0f);
    ASSERT_EQ(m_face->GetMaxVisibleDiameter(), 200.0f);
    const Camera& camera = *m_world->GetCamera();
    ShipCarcass* small = Fighter({0.0f, 0.0f, 500.0f}, m_enemies);
    ShipCarcass* fading = Fighter({2.0f, 0.0f, 10.0f}, m_enemies);
    ShipCarcass* huge = Fighter({-1.0f, 0.0f, 1.0f}, m_enemies);
    BaseCarcass* rock = Hull("asteroid_a", {0.0f, 0.0f, 200.0f});
    ShipCarcass* behind = Fighter({0.0f, 0.0f, -100.0f}, m_enemies);
    const int32_t unmarkedReferences = small->GetRefCount();
    m_face->UpdateObjectMarkers();
    ASSERT_NE(small->GetSelectionMarker(), nullptr);
    ASSERT_NE(fading->GetSelectionMarker(), nullptr);
    EXPECT_EQ(huge->GetSelectionMarker(), nullptr) << "too big on the screen";
    EXPECT_EQ(rock->GetSelectionMarker(), nullptr) << "no ship";
    EXPECT_EQ(behind->GetSelectionMarker(), nullptr) << "out of view";
    // The second update hands the opacity to the frames made by the first.
    m_face->UpdateObjectMarkers();
    EXPECT_FLOAT_EQ(small->GetSelectionMarker()->GetAlpha(), 1.0f);
    const float diameter = ApparentWidth(camera, fading->GetPosition(), fading->GetSize(), 160.0f);
    ASSERT_GT(diameter, 20.0f);
    ASSERT_LT(diameter, 200.0f);
    EXPECT_NEAR(fading->GetSelectionMarker()->GetAlpha(), std::sin((200.0f - diameter) / 180.0f * 1.5707963f), 1e-5f);
    // Out of view the marker goes; the level's end takes the rest.
    small->SetPosition({0.0f, 0.0f, -1000.0f}, true);
    m_face->UpdateObjectMarkers();
    EXPECT_EQ(small->GetSelectionMarker(), nullptr);
    EXPECT_EQ(m_face->GetMarkedObjects().size(), 1u);
    EXPECT_EQ(small->GetRefCount(), unmarkedReferences) << "an unmarked ship is held by no list";
    // Back in view it is marked again, beside the one that stayed.
    small->SetPosition({0.0f, 0.0f, 500.0f}, true);
    m_face->UpdateObjectMarkers();
    EXPECT_NE(small->GetSelectionMarker(), nullptr);
    EXPECT_EQ(m_face->GetMarkedObjects().size(), 2u);
    m_face->ClearLevel();
    EXPECT_EQ(fading->GetSelectionMarker(), nullptr);
    EXPECT_TRUE(m_face->GetMarkedObjects().empty());
}

TEST_F(ObjectPickingTest, TheOrderFiltersKeepTheirRows)
{
    ShipCarcass* own = Fighter({0.0f, 0.0f, 50.0f}, m_ownGroup);
    ShipCarcass* selected = Fighter({0.0f, 5.0f, 50.0f}, m_ownGroup);
    ShipCarcass* enemy = Fighter({5.0f, 0.0f, 50.0f}, m_enemies);
    ShipCarcass* neutral = Fighter({-5.0f, 0.0f, 50.0f}, m_neutrals);
    BaseCarcass* rock = Hull("asteroid_a", {0.0f, 0.0f, 300.0f});
    Select(selected);
    const auto run = [](void (*filter)(IndexedList<GameObject>&), std::initializer_list<GameObject*> in)
    {
        IndexedList<GameObject> list;
        for (GameObject* object : in)
            list.Append(object);
        filter(list);
        std::vector<GameObject*> out;
        for (auto it = list.Begin(); it != list.End(); ++it)
            out.push_back(*it);
        return out;
    };
    using Out = std::vector<GameObject*>;
    const auto attack = &GameInterface::KeepAttackTargets;
    const auto escort = &GameInterface::KeepEscortTargets;
    EXPECT_EQ(run(attack, {own, selected}), Out{own}) << "the player's own ships only: all but the selected";
    EXPECT_EQ(run(attack, {own, neutral, enemy, rock}), Out{enemy});
    EXPECT_EQ(run(attack, {own, neutral, rock}), Out{neutral});
    EXPECT_EQ(run(attack, {own, rock}), Out{rock});
    EXPECT_EQ(run(escort, {own, selected, neutral, enemy, rock}), Out{own});
    EXPECT_EQ(run(escort, {neutral, enemy, rock}), Out{neutral});
    EXPECT_EQ(run(&GameInterface::KeepWarships, {rock, enemy}), Out{enemy});
    EXPECT_EQ(run(&GameInterface::KeepWarships, {rock}), Out{rock});
}
} // namespace

namespace
{
TEST_F(ObjectPickingTest, TheZoomFollowsTheDistanceAndAllThePlayersFlightsAreSelected)
{
    CameraManager& cameras = *Root::GetCameraManager();
    const float share = 0.02f * Root::GetInput()->GetWheelScale();
    Vector3 eye;
    // Without a target the distance counts as 50: in along the view, then out again.
    m_face->ZoomCamera(1.0f);
    ASSERT_TRUE(cameras.GetCameraPosition(eye));
    EXPECT_NEAR(eye.z, 50.0f * share, 1e-4f);
    m_face->ZoomCamera(0.0f);
    ASSERT_TRUE(cameras.GetCameraPosition(eye));
    EXPECT_NEAR(eye.z, 50.0f * share, 1e-4f) << "no amount, no move";
    m_face->ZoomCamera(-1.0f);
    ASSERT_TRUE(cameras.GetCameraPosition(eye));
    EXPECT_NEAR(eye.z, 0.0f, 1e-4f);

    ShipCarcass* first = Fighter({0.0f, 0.0f, 50.0f}, m_ownGroup);
    ShipCarcass* second = Fighter({5.0f, 0.0f, 50.0f}, m_ownGroup);
    Fighter({-5.0f, 0.0f, 50.0f}, m_enemies);
    m_face->SelectAllFlights();
    ShipSelection& selection = m_face->GetSelection();
    ASSERT_EQ(selection.GetCount(), 2);
    EXPECT_GE(selection.IndexOf(first->GetFlight()), 0);
    EXPECT_GE(selection.IndexOf(second->GetFlight()), 0);
}
} // namespace
