#include "ships/hulls/ObjectTextLabel.h"

#include "core/LocalizationManager.h"
#include "effects/ObjectSymbols.h"
#include "engine/Engine3D.h"
#include "engine/RootScene.h"
#include "engine/SceneObjectKind.h"
#include "engine/TextureManager.h"
#include "game/Root.h"
#include "ships/hulls/ShipCarcass.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr uint32_t kBarBackColor = 0x7F7F7F7Fu;
constexpr uint32_t kEnergyColor = 0xFF0032E0u;
constexpr uint32_t kHitPointsColor = 0xFF00FF00u;
constexpr const char* kLabelFont = "int01b";

// The place the last label was put; a label moving by less than a pixel stays there, so labels
// do not shiver with sub-pixel moves.
float g_lastLabelX = 0.0f;
float g_lastLabelY = 0.0f;

// One half-side of the outline: its place relative to the centre in units of the half-size f,
// its size (1 pixel thick) and the corners that fade out towards the middle of the side.
struct HalfSide
{
    float x, y;
    bool horizontal;
    int32_t transparentCorners;
};
constexpr HalfSide kHalfSides[8] = {
    {-1, -1, true, 10},  {0, -1, true, 5},  {1, -1, false, 12}, {1, 0, false, 3},
    {-1, -1, false, 12}, {-1, 0, false, 3}, {-1, 1, true, 10},  {0, 1, true, 5},
};
} // namespace

ObjectTextLabel::ObjectTextLabel(ShipCarcass* ship) : m_ship(ship)
{
    SetKind(kSceneKindScreenSymbol);
    Reset(8, false, false);
    SetScreenScaling(false);
    SetBlendMode(1);
}

ObjectTextLabel::~ObjectTextLabel() = default;

ShipCarcass* ObjectTextLabel::GetShip()
{
    return static_cast<ShipCarcass*>(m_ship.Get());
}

void ObjectTextLabel::DeleteOwnedSymbols()
{
    m_bars.reset();
    m_nameText.reset();
    m_pilotText.reset();
}

void ObjectTextLabel::Render(float t)
{
    // A dead ship is let go of by the reference itself.
    Vector3 point;
    Vector3 pixels;
    if (GetShip() == nullptr || GetParent() == nullptr || !GetVisible() ||
        !ProjectSymbol(*this, t, point, pixels))
    {
        DeleteOwnedSymbols();
        return;
    }
    if (std::fabs(pixels.x - g_lastLabelX) < 1.0f && std::fabs(pixels.y - g_lastLabelY) < 1.0f)
    {
        pixels.x = g_lastLabelX;
        pixels.y = g_lastLabelY;
    }
    else
    {
        g_lastLabelX = pixels.x;
        g_lastLabelY = pixels.y;
    }
    PlaceAt(pixels.x, pixels.y);
    PlaneSymbol::Render(t);
}

void ObjectTextLabel::PlaceAt(float x, float y)
{
    ShipCarcass* ship = GetShip();
    if (ship == nullptr)
        return;
    const float f = m_size * 0.5f;
    // The flight's relation colour comes with the forces; a ship without a flight is white.
    const uint32_t color = 0xFFFFFFFFu;
    const uint32_t transparent = color & 0x00FFFFFFu;
    for (int32_t i = 0; i < 8; ++i)
    {
        const HalfSide& side = kHalfSides[i];
        SetColor(color, i);
        SetPosition(x + side.x * f, y + side.y * f, i);
        SetSize(side.horizontal ? f : 1.0f, side.horizontal ? 1.0f : f, i);
        SetCornerColors(side.transparentCorners, transparent, i);
    }
    if (m_bars == nullptr)
    {
        m_bars = std::make_unique<PlaneSymbol>();
        m_bars->Reset(4, false, false);
        m_bars->SetScreenScaling(false);
        m_bars->SetBlendMode(1);
    }
    const float right = std::round(x + f);
    const float top = std::round(y - f);
    if (m_shipName.IsEmpty())
    {
        const LocalizationManager* localization = Root::Find<LocalizationManager>();
        // The hull's display name, not its database id.
        const String& name = ship->GetShortName();
        m_shipName = localization != nullptr ? localization->GetString(name) : name;
    }
    TextureManager* textures = Root::Find<TextureManager>();
    m_nameText = CreateTextSymbol(m_shipName.c_str(), right + 2.0f, top + 2.0f,
                                  textures != nullptr ? textures->GetFontTexture(kLabelFont) : nullptr);
    // The pilot's name above it comes with the pilots.
    for (int32_t i = 0; i < m_nameText->GetQuadCount(); ++i)
        m_nameText->SetColor(color, i);

    float width = 0.0f;
    float height = 0.0f;
    m_nameText->GetBounds(width, height);
    const float p = std::max(width, 30.0f);
    const Engine3D* engine = Root::Find<Engine3D>();
    const auto screenWidth = static_cast<float>(engine != nullptr ? engine->GetScreenWidth() : 0);
    float textX = right + 2.0f;
    if (textX + p > screenWidth)
        textX -= p + 4.0f;
    if (textX + p > screenWidth)
        textX = screenWidth - p - 2.0f;
    const float textY = top + 2.0f < 0.0f ? 2.0f : top + 2.0f;
    m_nameText->SetPosition(std::round(textX), std::round(textY), -1);

    if (ship->GetEnergy() > ship->GetMaxEnergy())
        ship->SetEnergy(ship->GetMaxEnergy());
    const float energyShare = ship->GetMaxEnergy() > 0.0f ? ship->GetEnergy() / ship->GetMaxEnergy() : 0.0f;
    const float hullShare =
        ship->GetMaxHitPoints() > 0.0f ? ship->GetHitPoints() / ship->GetMaxHitPoints() : 0.0f;
    const struct
    {
        float y;
        float share;
        uint32_t color;
    } bars[] = {{height + 2.0f, 1.0f, kBarBackColor},
                {height + 2.0f, energyShare, kEnergyColor},
                {height + 5.0f, 1.0f, kBarBackColor},
                {height + 5.0f, hullShare, kHitPointsColor}};
    for (int32_t i = 0; i < 4; ++i)
    {
        m_bars->SetPosition(textX, textY + bars[i].y, i);
        m_bars->SetSize(p * bars[i].share, 3.0f, i);
        m_bars->SetColor(bars[i].color, i);
    }
}
