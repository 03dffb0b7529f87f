/*
 * Keeps flat symbols on the screen over 3D objects. Each Render projects the symbol's own scene
 * position with ProjectSymbol, gives up when the point is out of view or hidden, moves the quads
 * with PlaceAt and leaves the drawing to PlaneSymbol. The symbol has to be a child of its target,
 * because the parent supplies the radius for the hidden test.
 */
#include "effects/ObjectSymbols.h"

#include "engine/Camera.h"
#include "engine/RootScene.h"
#include "engine/SceneObjectKind.h"

#include <cmath>

bool ProjectSymbol(const SceneObject& symbol, float t, Vector3& point, Vector3& pixels)
{
    Camera* camera = g_RootScene ? g_RootScene->GetCamera() : nullptr;
    if (camera == nullptr)
        return false;
    // Elements 12 to 14 hold the matrix's translation.
    const Matrix4& matrix = symbol.GetInterpolatedMatrix(t);
    point = Vector3(matrix.m[12], matrix.m[13], matrix.m[14]);
    if (camera->GetFrustum().IsPointOutside(point))
        return false;
    Vector3 screen;
    camera->WorldToScreen(point, screen);
    pixels = camera->ToScreenPixels(screen);
    return true;
}

namespace
{
// True when meshes hide the point, tested with a sphere of the target's radius.
bool IsHidden(const SceneObject& symbol, const Vector3& point)
{
    // Needs a parent and a scene: the Render methods check the parent first and call this only
    // after ProjectSymbol has succeeded, which proves the scene exists.
    const float radius = symbol.GetParent()->GetBoundingSphere(kSceneKindMesh).radius;
    return !g_RootScene->IsPointVisible(point, radius);
}

// 1 up to the near distance, farScale from the far distance on, linear between.
float ClampLerp(float depth, float nearDistance, float farDistance, float nearScale, float farScale)
{
    // Testing both ends first keeps the division from meeting equal distances. With 10, 200 and
    // scales 1 and 0.1, a depth of 105 gives 1 - 0.9 * 95 / 190 = 0.55.
    if (depth <= nearDistance)
        return nearScale;
    if (depth >= farDistance)
        return farScale;
    return nearScale + (farScale - nearScale) * (depth - nearDistance) / (farDistance - nearDistance);
}
} // namespace

ObjectFrameMarker::ObjectFrameMarker()
{
    SetKind(kSceneKindScreenSymbol);
    SetBlendMode(6);
    SetStyle(1);
}

void ObjectFrameMarker::PlaceAt(float x, float y)
{
    const float half = m_size * 0.5f;
    SetRect(x - half, y - half, x + half, y + half);
}

void ObjectFrameMarker::Render(float t)
{
    if (GetParent() == nullptr || !GetVisible())
        return;
    Vector3 point;
    Vector3 pixels;
    if (!ProjectSymbol(*this, t, point, pixels) || IsHidden(*this, point))
        return;
    PlaceAt(pixels.x, pixels.y);
    PlaneSymbol::Render(t);
}

AttachedSymbol::AttachedSymbol()
{
    SetKind(kSceneKindScreenSymbol);
}

void AttachedSymbol::SetOffset(float x, float y)
{
    m_offsetX = x;
    m_offsetY = y;
}

void AttachedSymbol::SetDistanceScale(float nearDistance, float farDistance, float farScale)
{
    m_nearDistance = nearDistance;
    m_farDistance = farDistance;
    m_farScale = farScale;
}

void AttachedSymbol::PlaceAt(float x, float y)
{
    // The offset shrinks with the symbol: 20 pixels at scale 0.5 become 10.
    const float px = std::round(x + m_offsetX * m_scale);
    const float py = std::round(y + m_offsetY * m_scale);
    if (m_flags & kCentered)
        SetCenter(px, py);
    else
        PlaneSymbol::SetPosition(px, py, -1);
}

void AttachedSymbol::Render(float t)
{
    Vector3 point;
    Vector3 pixels;
    if (GetParent() == nullptr || !GetVisible() || !ProjectSymbol(*this, t, point, pixels))
    {
        m_lastDepth = FLT_MAX;
        return;
    }
    if ((m_flags & kTestHidden) && IsHidden(*this, point))
        return;
    m_lastDepth = pixels.z;
    const float scale = (m_flags & kScaleWithDistance)
                            ? ClampLerp(pixels.z, m_nearDistance, m_farDistance, 1.0f, m_farScale)
                            : 1.0f;
    // The exact comparison works because ClampLerp returns the far scale unchanged from the far
    // distance on.
    if (scale == m_farScale && !(m_flags & kDrawWhenFar))
        return;
    if (scale != m_scale)
    {
        // Scaling acts on the current quads, so it takes the ratio of new to old: going from 0.5
        // to 0.25 scales by 0.5. m_scale must follow at once, since PlaceAt and the next ratio use
        // it.
        ScaleAboutCenter(scale / m_scale, scale / m_scale, true, false);
        m_scale = scale;
    }
    PlaceAt(pixels.x, pixels.y);
    PlaneSymbol::Render(t);
}
