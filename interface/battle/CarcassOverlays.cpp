/*
 * Fits a text label and a frame marker to the size their hull has on the screen. Both take the
 * same path: Attach stores the hull and hangs the overlay on its mesh, and Tick then runs Update,
 * which projects the hull, steadies the result and limits the size. Update is also where a
 * vanished hull is noticed and dropped, so Tick has to keep coming while an overlay is active.
 */
#include "interface/battle/CarcassOverlays.h"

#include "ai/AIParameters.h"
#include "core/Color.h"
#include "effects/ObjectSymbols.h"
#include "engine/Camera.h"
#include "engine/Engine3D.h"
#include "engine/MeshObject.h"
#include "forces/ShipFlight.h"
#include "game/Root.h"
#include "interface/GameInterface.h"
#include "ships/hulls/ObjectTextLabel.h"
#include "ships/hulls/ShipCarcass.h"

#include <cmath>

namespace
{
constexpr int32_t kChildInheritsAll = 1;
constexpr float kMinLabelRadius = 20.0f;
constexpr float kMaxShareOfHeight = 0.4f;

// A hull's centre and the point of its bounding sphere to the camera's right, on the screen.
struct Projection
{
    float x = 0.0f;
    float y = 0.0f;
    float depth = 0.0f;
    float edgeX = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

// Projects the centre and a point half the hull's size along the camera's right axis; their
// distance in x is the radius on the screen. At a width of 1000, 0.50 and 0.53 become 500 and 530,
// a radius of 30. Without a camera or an engine, out stays as it was.
bool Project(BaseCarcass& carcass, Projection& out)
{
    const GameInterface* face = Root::Find<GameInterface>();
    const Camera* camera = face != nullptr ? face->GetCamera() : nullptr;
    const Engine3D* engine = Root::Find<Engine3D>();
    if (camera == nullptr || engine == nullptr)
        return false;
    const Vector3 right = camera->GetWorldRotation().GetAxisX();
    const Vector3 centre = carcass.GetPosition();
    const Vector3 edge = centre + right * (carcass.GetSize() * 0.5f);
    Vector3 p;
    Vector3 e;
    camera->WorldToScreen(centre, p);
    camera->WorldToScreen(edge, e);
    out.width = static_cast<float>(engine->GetScreenWidth());
    out.height = static_cast<float>(engine->GetScreenHeight());
    out.x = out.width * p.x;
    out.y = out.height * p.y;
    out.depth = p.z;
    out.edgeX = out.width * e.x;
    return true;
}

} // namespace

// Keeps an overlay from trembling by holding the last position while both axes move less than a
// pixel. From (100, 50), a new (100.6, 50.4) gives (100, 50) again. A move of exactly 1 is held
// only with closedBand.
float SettlePlacement(OverlayPlacement& placement, float& x, float& y, float edgeX, bool closedBand)
{
    const float dx = std::fabs(placement.lastX - x);
    const float dy = std::fabs(placement.lastY - y);
    if (closedBand ? (dx <= 1.0f && dy <= 1.0f) : (dx < 1.0f && dy < 1.0f))
    {
        x = placement.lastX;
        y = placement.lastY;
    }
    else
    {
        // Stored only when a move is accepted, so slow drift adds up: from 100, 100.6 is held but
        // 101.2 gets through.
        placement.lastX = x;
        placement.lastY = y;
    }
    // Measured from the settled x, not the projected one. A change of up to one pixel returns the
    // last size.
    const float size = std::fabs(edgeX - x);
    if (std::fabs(placement.lastSize - size) <= 1.0f)
        return placement.lastSize;
    placement.lastSize = size;
    return size;
}

ObjectHoverLabel::ObjectHoverLabel() = default;

ObjectHoverLabel::~ObjectHoverLabel()
{
    Release();
}

void ObjectHoverLabel::Attach(BaseCarcass* carcass)
{
    // Attaching the same hull again keeps the label it has.
    if (carcass == nullptr || m_object.Get() == carcass)
        return;
    m_label.reset();
    m_object.Assign(carcass);
    m_active = 1;
    // Only a ship has a name, a pilot and bars to show; other hulls get an empty label.
    m_label = std::make_unique<ObjectTextLabel>(dynamic_cast<ShipCarcass*>(carcass));
    // m_label owns the label, so the mesh must not delete it as its child.
    m_label->SetOwnedByParent(false);
    if (MeshObject* mesh = carcass->GetMesh())
        mesh->AttachChild(m_label.get(), kChildInheritsAll);
    Update();
}

void ObjectHoverLabel::Drop()
{
    m_label.reset();
    m_object.Release();
    m_active = 0;
}

void ObjectHoverLabel::Tick()
{
    // Update drops a hull that has gone.
    if (m_active)
        Update();
}

void ObjectHoverLabel::Hide()
{
    if (m_active)
        Drop();
}

void ObjectHoverLabel::Release()
{
    Drop();
}

void ObjectHoverLabel::Update()
{
    auto* carcass = static_cast<BaseCarcass*>(m_object.Get());
    if (carcass == nullptr || carcass->GetMesh() == nullptr)
    {
        if (m_active)
            Drop();
        return;
    }
    Projection at;
    if (!Project(*carcass, at))
        return;
    float size = SettlePlacement(m_placement, at.x, at.y, at.edgeX, false);
    if (size < kMinLabelRadius)
        size = kMinLabelRadius;
    // The cap comes last and wins over the minimum: a height of 600 limits the radius to 240, and
    // a height of 40 to 16, below the 20 just set.
    if (kMaxShareOfHeight * at.height < size)
        size = kMaxShareOfHeight * at.height;
    // The radius is cut to whole pixels before doubling, so 33.7 gives 66. The label exists here
    // because Attach and Drop set and clear it together with the hull.
    m_label->SetSize(2.0f * std::trunc(size));
}

float SelectionFrame::s_minimumSize = -1.0f;

SelectionFrame::SelectionFrame()
{
    // -1 means not read yet. The value is shared by the frames and read by the first one built
    // while the parameters exist; until then -1 limits nothing, as a size is not negative.
    if (s_minimumSize == -1.0f && g_AIParameters != nullptr)
        s_minimumSize = g_AIParameters->m_frameWidthMin;
}

SelectionFrame::~SelectionFrame()
{
    Release();
}

ObjectFrameMarker* SelectionFrame::CreateMarker()
{
    m_marker = std::make_unique<ObjectFrameMarker>();
    m_marker->SetScreenScaling(false);
    // Starts hidden; Attach shows it.
    m_marker->SetVisible(0);
    m_marker->SetOwnedByParent(false);
    return m_marker.get();
}

void SelectionFrame::Attach(BaseCarcass* carcass)
{
    if (carcass == nullptr || m_object.Get() == carcass)
        return;
    // The marker outlives a change of hull: Drop only hides it, and Release destroys it.
    if (m_marker == nullptr)
        CreateMarker();
    m_attached = 1;
    m_object.Assign(carcass);
    m_active = 1;
    m_marker->SetVisible(1);
    if (MeshObject* mesh = carcass->GetMesh())
        mesh->AttachChild(m_marker.get(), kChildInheritsAll);
    Update();
}

ScreenRect SelectionFrame::GetScreenRect() const
{
    ScreenRect rect;
    rect.left = static_cast<int32_t>(std::trunc(m_screen.x - m_size));
    rect.top = static_cast<int32_t>(std::trunc(m_screen.y - m_size));
    // Both edge pixels count: x 100 with size 20 runs from 80 to 120, a width of 41.
    rect.width = static_cast<int32_t>(std::trunc(m_screen.x + m_size)) - rect.left + 1;
    rect.height = static_cast<int32_t>(std::trunc(m_screen.y + m_size)) - rect.top + 1;
    return rect;
}

void SelectionFrame::Drop()
{
    m_object.Release();
    m_active = 0;
    if (m_marker != nullptr)
        m_marker->SetVisible(0);
}

void SelectionFrame::Tick()
{
    // Update drops a hull that has gone.
    if (m_active)
        Update();
}

void SelectionFrame::Hide()
{
    if (m_active)
        Drop();
}

void SelectionFrame::Release()
{
    m_object.Release();
    m_active = 0;
    m_marker.reset();
}

void SelectionFrame::Update()
{
    auto* carcass = static_cast<BaseCarcass*>(m_object.Get());
    // A null hull stays null through the cast, so one test below covers a vanished hull and one
    // that is not a ship.
    auto* ship = dynamic_cast<ShipCarcass*>(carcass);
    if (ship == nullptr || ship->GetMesh() == nullptr || !ship->IsActive() || ship->GetPilot() == nullptr)
    {
        if (m_active)
            Drop();
        return;
    }
    Projection at;
    if (!Project(*ship, at))
        return;
    float size = SettlePlacement(m_placement, at.x, at.y, at.edgeX, true);
    if (size < s_minimumSize)
        size = s_minimumSize;
    // Acts only when the whole frame is taller than the screen: at a height of 600, a size of 300
    // stays and 310 falls to 240.
    if (at.height < 2.0f * size)
        size = kMaxShareOfHeight * at.height;
    // Kept for GetScreenRect, which works from the last successful Update.
    m_screen = {std::trunc(at.x), std::trunc(at.y), at.depth};
    m_size = std::trunc(size);
    m_marker->SetSize(2.0f * m_size);
    Color color(1.0f, 1.0f, 1.0f, 1.0f);
    if (ShipFlight* flight = ship->GetFlight())
        color = flight->GetRelationColor();
    // Replaces the alpha of the flight's colour too, so m_alpha alone sets how solid the frame
    // looks.
    color.a = m_alpha;
    m_marker->SetColor(color.ToARGB());
}
