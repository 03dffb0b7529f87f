/*
 * Builds the view matrix and world frustum of a viewpoint and converts points between world, view
 * space and screen. The projection values are read through a pointer into the engine's own struct,
 * so a change made there is seen at the next read. A frame goes through UpdateView, which stores
 * the view matrix that WorldToScreen uses later; GetFrustum rebuilds the frustum on demand once
 * OnTransformChanged has marked it. ScreenToWorldDirection undoes the projection for one ray, and
 * GetScreenRectFrustum joins four such rays into a selection volume.
 */
#include "engine/Camera.h"

#include "core/Vector4.h"
#include "engine/Engine3D.h"
#include "engine/LayerId.h"
#include "game/Root.h"

#include <algorithm>
#include <cmath>

namespace
{
// An identity projection without planes: nothing is culled and nothing is handed on.
const ViewProjection kNoProjection{};
constexpr uint32_t kPyramidApexColor = 0xFFFFFFFF;
constexpr uint32_t kPyramidColor = 0xFFDDDDDD;
// The widening of a selection rectangle with no width or no height.
constexpr float kMinRectSize = 0.001f;

// Divides x and y by w but hands z on undivided. The engine's projection makes that z negative for
// points nearer than the near plane, so a point behind the camera fails the last test even when
// its x and y seem to be on the screen. An x and y of 0 give (0.5, 0.5); a y of 1 gives 0, the top
// edge.
bool ProjectToScreen(const Vector4& clip, Vector3& out)
{
    float x = clip.x;
    float y = clip.y;
    if (clip.w != 0.0f)
    {
        x /= clip.w;
        y /= clip.w;
    }
    out = {(x + 1.0f) * 0.5f, (1.0f - y) * 0.5f, clip.z};
    return x >= -1.0f && x <= 1.0f && y >= -1.0f && y <= 1.0f && clip.z >= 0.0f;
}
} // namespace

Camera::Camera() : LayerItem(LAYER_CAMERA)
{
    SetKind(kSceneKindCamera);
    GetBounds().outer = {0.5f, Vector3::kZero};
    SetName("Generic Camera");
    // Every camera projects through the engine's projection, whoever makes it.
    if (const Engine3D* engine = Root::Find<Engine3D>())
        SetViewProjection(&engine->GetViewProjection());
}

const ViewProjection& Camera::GetViewProjection() const
{
    return m_projection != nullptr ? *m_projection : kNoProjection;
}

void Camera::Render(int32_t debugFlags, const Matrix4& matrix)
{
    SceneObject::Render(debugFlags, matrix);
    Engine3D* engine = Root::Find<Engine3D>();
    if (engine == nullptr)
        return;
    const ViewProjection& view = GetViewProjection();
    const float far = view.farPlane;
    // Half the width of the far face: a half angle of 45 degrees has the tangent 1, so a far plane
    // at 1000 puts the corners 1000 to each side.
    const float hx = std::tan(view.halfFovX) * far;
    const float hy = std::tan(view.halfFovY) * far;
    const Vector3 corners[4] = {{-hx, -hy, far}, {hx, -hy, far}, {hx, hy, far}, {-hx, hy, far}};
    Vector3 moved[4];
    const Vector3 apex = matrix.TransformPoint(Vector3::kZero);
    for (int i = 0; i < 4; ++i)
    {
        moved[i] = matrix.TransformPoint(corners[i]);
        engine->DrawLine(apex, moved[i], kPyramidApexColor, kPyramidColor);
    }
    engine->DrawPolyline(moved, 4, kPyramidColor);
}

void Camera::OnTransformChanged(int32_t)
{
    m_frustumDirty = true;
}

void Camera::UpdateView(float t)
{
    // Comes before the early return, so that a camera at rest still draws its shapes.
    RenderDebugShapes(t);
    if (IsUnchangedForTick())
        return;
    m_viewMatrix = GetInterpolatedMatrix(t).InverseRigid();
    if (GetViewProjection().setViewMatrix != nullptr)
        GetViewProjection().setViewMatrix(m_viewMatrix);
}

const Frustum& Camera::GetFrustum()
{
    if (m_frustumDirty)
    {
        // Starts from the view-space frustum again; transforming the last world frustum would pile
        // one move onto another.
        m_frustum = GetViewProjection().baseFrustum;
        m_frustum.Transform(GetWorldTransform());
        m_frustumDirty = false;
    }
    return m_frustum;
}

bool Camera::IsSphereVisible(const Vector3& centre, float radius)
{
    return !GetFrustum().IsSphereOutside(centre, radius);
}

bool Camera::WorldToScreen(const Vector3& point, Vector3& out) const
{
    // The w of 1 lets the view's translation act on the point.
    const Vector4 view = Vector4(point.x, point.y, point.z, 1.0f) * m_viewMatrix;
    return ProjectToScreen(view * GetViewProjection().projection, out);
}

bool Camera::ViewToScreen(const Vector3& point, Vector3& out) const
{
    return ProjectToScreen(Vector4(point.x, point.y, point.z, 1.0f) * GetViewProjection().projection, out);
}

Vector3 Camera::ToScreenPixels(const Vector3& point) const
{
    const ViewProjection& projection = GetViewProjection();
    return {point.x * float(projection.backBufferWidth), point.y * float(projection.backBufferHeight),
            point.z};
}

float Camera::ProjectedScreenWidth(float size, float depth) const
{
    Vector3 out;
    ViewToScreen({size, 0.0f, depth}, out);
    const ViewProjection& projection = GetViewProjection();
    return float(projection.backBufferWidth) * out.x / out.z * projection.heightToWidth;
}

Vector3 Camera::ScreenToWorldDirection(float x, float y) const
{
    const Matrix4& projection = GetViewProjection().projection;
    // The view-space x at depth 1 that projects to x: with m[0] = 2, the right edge x = 1 gives u
    // = 0.5.
    const float u = x / projection.m[0];
    const float v = y / projection.m[5];
    const float length = std::sqrt(u * u + v * v + 1.0f);
    const Matrix4& world = GetWorldMatrix();
    const Vector3 right(world.m[0], world.m[1], world.m[2]);
    const Vector3 up(world.m[4], world.m[5], world.m[6]);
    const Vector3 forward(world.m[8], world.m[9], world.m[10]);
    return (right * u + up * v + forward) * (1.0f / length);
}

Frustum& Camera::GetScreenRectFrustum(const Vector3& a, const Vector3& b, Frustum& out, float depth)
{
    if (depth <= 0.0f)
        depth = GetViewProjection().farPlane;
    // The planes face inwards only for the top-left and bottom-right corners; a rectangle
    // dragged towards the other two corners would otherwise give a frustum with nothing inside.
    const float left = std::min(a.x, b.x);
    float right = std::max(a.x, b.x);
    const float top = std::max(a.y, b.y);
    float bottom = std::min(a.y, b.y);
    if (left == right)
        right += kMinRectSize;
    // Here y grows upwards, so the bottom moves down to keep it below the top.
    if (top == bottom)
        bottom -= kMinRectSize;

    const Vector3 forward = GetWorldRotation().GetAxisZ();
    const Vector3& apex = GetWorldPosition();
    const auto corner = [&](float x, float y)
    {
        const Vector3 direction = ScreenToWorldDirection(x, y);
        // Slanted rays are lengthened so that the four corners share one plane at that depth: a
        // ray 60 degrees off forward has a dot product of 0.5, so depth 100 lies 200 along it.
        return apex + direction * (depth / direction.Dot(forward));
    };
    const Vector3 k1 = corner(left, top);
    const Vector3 k2 = corner(left, bottom);
    const Vector3 k3 = corner(right, top);
    const Vector3 k4 = corner(right, bottom);
    out.FromCorners(apex, k1, k3, k2, k4);
    return out;
}

float ViewDistance(float size, float angle)
{
    // The size is the side opposite the angle in a right triangle: size 1 at 45 degrees gives
    // distance 1.
    return size / std::tan(angle);
}
