#pragma once
// The information tag of a ship in battle: a square outline of eight half-sides
// around the ship's projected position, its name beside it (and its pilot's name
// above, once ships have pilots) and two bars under the name for its energy and
// its hit points, all in the colour of its flight (white without one). The
// battle interface hangs the label's scene part under the ship's mesh; the
// label holds a counted reference to the ship and lets go of it once it is dead.

#include "core/GameObjectRef.h"
#include "core/String.h"
#include "effects/PlaneSymbol.h"
#include "engine/SceneObject.h"

#include <memory>

class ShipCarcass;

class ObjectTextLabel : public SceneObject, public PlaneSymbol
{
public:
    // Eight quads, blend mode 1, a frame 40 pixels across; counts a reference on the ship.
    explicit ObjectTextLabel(ShipCarcass* ship);
    ~ObjectTextLabel() override;

    using PlaneSymbol::GetSize;
    using PlaneSymbol::SetPosition;
    using PlaneSymbol::SetSize;
    using SceneObject::Render;
    // The frame's side in pixels.
    void SetSize(float size) { m_size = size; }
    float GetSize() const { return m_size; }
    // Lays the frame, the texts and the bars out around the pixel point.
    void PlaceAt(float x, float y);
    // Draws the frame at the ship's projected position at t; without a ship or a parent, while
    // invisible or out of view the texts and bars are deleted and nothing is drawn.
    void Render(float t) override;

    ShipCarcass* GetShip();
    const PlaneSymbol* GetBars() const { return m_bars.get(); }
    const PlaneSymbol* GetNameText() const { return m_nameText.get(); }
    // The text beside the frame: the ship's localised display name, fetched at the first layout.
    const String& GetShipName() const { return m_shipName; }

private:
    void DeleteOwnedSymbols();

    GameObjectRef m_ship;
    std::unique_ptr<PlaneSymbol> m_bars;
    std::unique_ptr<PlaneSymbol> m_nameText;
    std::unique_ptr<PlaneSymbol> m_pilotText;
    String m_shipName;
    float m_size = 40.0f;
};
