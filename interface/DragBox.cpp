/*
 * Stretches a screen rectangle between a fixed anchor and a moving corner and puts hover labels on
 * the objects inside. Start builds the symbol and SetCorners stores the anchor; each Update then
 * lays out the box, queries the active selector, filters the result by box kind and moves the
 * labels. The ordered edges that Layout stores feed both the quads and the selector query, so the
 * query keeps working after Hide has dropped the symbol. Clear drops the symbol too, but also
 * takes the labels off.
 */
#include "interface/DragBox.h"

#include "core/IndexedList.h"
#include "effects/PlaneSymbol.h"
#include "engine/Engine3D.h"
#include "forces/GamePlayer.h"
#include "game/Game.h"
#include "game/Root.h"
#include "interface/GameInterface.h"
#include "interface/HullKinds.h"
#include "interface/ObjSelector.h"
#include "ships/hulls/ShipCarcass.h"

#include <algorithm>

namespace
{
// The middle of each edge fades to transparent white.
constexpr uint32_t kTransparentWhite = 0x00FFFFFF;
// The corner masks of PlaneSymbol::SetCornerColors.
constexpr int32_t kTopLeft = 1;
constexpr int32_t kTopRight = 2;
constexpr int32_t kBottomLeft = 4;
constexpr int32_t kBottomRight = 8;
constexpr int32_t kRightEnd = kTopRight | kBottomRight;
constexpr int32_t kLeftEnd = kTopLeft | kBottomLeft;
constexpr int32_t kBottomEnd = kBottomLeft | kBottomRight;
constexpr int32_t kTopEnd = kTopLeft | kTopRight;
// The transparent end of each quad: top edge, right edge, left edge, bottom edge, two halves each.
constexpr int32_t kFadingEnds[DragBox::kQuadCount] = {kRightEnd,  kLeftEnd, kBottomEnd, kTopEnd,
                                                      kBottomEnd, kTopEnd,  kRightEnd,  kLeftEnd};

// Null and objects that are not hulls are skipped, because dynamic_cast gives null for both.
void SetLabel(GameObject* object, bool on)
{
    if (auto* carcass = dynamic_cast<BaseCarcass*>(object))
        carcass->SetHoverLabel(on);
}
} // namespace

DragBox::DragBox() = default;

DragBox::~DragBox()
{
    Clear();
}

void DragBox::Start(int32_t kind)
{
    m_kind = kind;
    m_symbol = std::make_unique<PlaneSymbol>();
    // Blanks below the first character give every quad cell -1: no texture cell.
    m_symbol->SetText("        ", ' ' + 1);
    m_symbol->SetScreenScaling(false);
    m_symbol->SetBlendMode(1);
    m_symbol->SetVisible(0);
    // Quad i here must be quad i of the places in Layout; reordering one table alone would put the
    // transparent ends at the corners.
    for (int32_t i = 0; i < kQuadCount; ++i)
        m_symbol->SetCornerColors(kFadingEnds[i], kTransparentWhite, i);
}

void DragBox::SetCorners(const Vector3& anchor, const Vector3& corner)
{
    m_anchorX = anchor.x;
    m_anchorY = anchor.y;
    Layout(corner);
}

void DragBox::Show(bool on)
{
    if (m_symbol)
        m_symbol->SetVisible(on ? 1 : 0);
}

void DragBox::Update(const Vector3& corner)
{
    Layout(corner);
    ObjSelector* selector = nullptr;
    if (const Game* game = Root::Find<Game>())
        selector = game->GetActiveSelector();
    // The box is already laid out by now, and the old highlights stay as they are.
    if (selector == nullptr)
        return;
    Vector3 a;
    Vector3 b;
    GetViewportCorners(a, b);
    IndexedList<GameObject> found;
    selector->SelectInRect(found, a, b, 0.0f);
    // The second query, with the corners exchanged, runs only while the list is empty, so it
    // cannot add an object twice.
    if (found.GetCount() == 0)
        selector->SelectInRect(found, b, a, 0.0f);
    Filter(found);
    Highlight(found);
}

void DragBox::GetViewportCorners(Vector3& topLeft, Vector3& bottomRight) const
{
    const Engine3D* engine = Root::Find<Engine3D>();
    const float w = engine != nullptr ? static_cast<float>(engine->GetScreenWidth()) : 0.0f;
    const float h = engine != nullptr ? static_cast<float>(engine->GetScreenHeight()) : 0.0f;
    if (w <= 0.0f || h <= 0.0f)
    {
        topLeft = bottomRight = Vector3::kZero;
        return;
    }
    // On an 800 by 600 screen the pixel (200, 150) becomes (-0.5, 0.5); the factor -2 turns the
    // downward pixel axis up.
    const auto toViewport = [w, h](float x, float y)
    { return Vector3((x - w / 2) * 2 / w, (y - h / 2) * -2 / h, 0.0f); };
    topLeft = toViewport(m_x0, m_y0);
    bottomRight = toViewport(m_x1, m_y1);
}

void DragBox::Hide()
{
    m_symbol.reset();
}

void DragBox::Clear()
{
    m_symbol.reset();
    for (GameObjectRef& object : m_highlighted)
        SetLabel(object.Get(), false);
    m_highlighted.clear();
}

void DragBox::Layout(const Vector3& corner)
{
    // Sorting lets the drag run in any direction: anchor (300, 200) and corner (100, 250) give
    // left 100, right 300, top 200 and bottom 250.
    m_x0 = std::min(m_anchorX, corner.x);
    m_x1 = std::max(m_anchorX, corner.x);
    m_y0 = std::min(m_anchorY, corner.y);
    m_y1 = std::max(m_anchorY, corner.y);
    if (!m_symbol)
        return;
    const float e = (m_x1 - m_x0) / 2;
    const float f = (m_y1 - m_y0) / 2;
    struct Place
    {
        float x, y, w, h;
    };
    const Place places[kQuadCount] = {
        {m_x0, m_y0, e, 1}, {m_x0 + e, m_y0, e, 1}, {m_x1, m_y0, 1, f}, {m_x1, m_y0 + f, 1, f},
        {m_x0, m_y0, 1, f}, {m_x0, m_y0 + f, 1, f}, {m_x0, m_y1, e, 1}, {m_x0 + e, m_y1, e, 1},
    };
    for (int32_t i = 0; i < kQuadCount; ++i)
    {
        m_symbol->SetPosition(places[i].x, places[i].y, i);
        m_symbol->SetSize(places[i].w, places[i].h, i);
    }
}

// Attack boxes use the attack rules, selection boxes keep the player's own ships (none without a
// player), and the other kinds leave the list unfiltered.
void DragBox::Filter(IndexedList<GameObject>& objects) const
{
    if (m_kind == kAttack)
    {
        GameInterface::KeepAttackTargets(objects);
        return;
    }
    if (m_kind != kSelection)
        return;
    GamePlayer* player = FindGamePlayer();
    objects.RemoveIf([player](GameObject* object) {
        auto* ship = dynamic_cast<ShipCarcass*>(object);
        return ship == nullptr || player == nullptr || !player->OwnsShip(ship);
    });
}

void DragBox::Highlight(IndexedList<GameObject>& found)
{
    std::vector<GameObject*> now;
    now.reserve(static_cast<size_t>(found.GetCount()));
    for (auto it = found.Begin(); it != found.End(); ++it)
        now.push_back(*it);
    // The sorted copy serves the binary search alone; the highlights are stored in the order the
    // selector found them.
    std::vector<GameObject*> sorted = now;
    std::sort(sorted.begin(), sorted.end());
    for (GameObjectRef& object : m_highlighted)
    {
        GameObject* old = object.Get();
        if (old != nullptr && !std::binary_search(sorted.begin(), sorted.end(), old))
            SetLabel(old, false);
    }
    m_highlighted.clear();
    for (GameObject* object : now)
    {
        // Objects that are not ships are remembered as highlighted but get no label.
        if (dynamic_cast<ShipCarcass*>(object) != nullptr)
            SetLabel(object, true);
        m_highlighted.emplace_back(object);
    }
}
