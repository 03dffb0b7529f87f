#pragma once
// The scene object the world is viewed from. It keeps the view matrix of the
// last frame and a world-space frustum for visibility tests, projects world
// points to the screen and turns screen points into world rays. Screen points
// are relative (0 to 1 from the top-left corner) or normalised device
// coordinates (-1 to 1, y up), as each operation says.

#include "core/Matrix4.h"
#include "core/Vector3.h"
#include "engine/Frustum.h"
#include "engine/LayerItem.h"
#include "engine/SceneObject.h"

#include <cstdint>

// What the engine's projection tells its cameras: the matrix, its frustum in view space
// and the values the screen projections use.
struct ViewProjection
{
    Matrix4 projection;
    Frustum baseFrustum;
    float nearPlane = 0.1f;
    float farPlane = 1000.0f;
    // Radians.
    float halfFovX = 0.0f;
    float halfFovY = 0.0f;
    float heightToWidth = 0.75f;
    int32_t backBufferWidth = 0;
    int32_t backBufferHeight = 0;
    // Hands a new view matrix to the device; null when nothing draws.
    void (*setViewMatrix)(const Matrix4& view) = nullptr;
};

class Camera : public SceneObject, public LayerItem
{
public:
    // Kind camera, an outer sphere of radius 0.5, named "Generic Camera", in LAYER_CAMERA, with
    // the projection of the root's engine when there is one.
    Camera();

    // The engine projection the camera works with; without one an identity projection without
    // frustum planes and nothing to hand the view to.
    void SetViewProjection(const ViewProjection* projection) { m_projection = projection; }
    const ViewProjection& GetViewProjection() const;

    // Marks the world frustum for rebuilding.
    void OnTransformChanged(int32_t flags) override;
    // The camera's part of the frame: UpdateView.
    void Render(float t) override { UpdateView(t); }
    using SceneObject::Render;
    // The debug shapes, then the view pyramid out to the far plane.
    void Render(int32_t debugFlags, const Matrix4& matrix) override;

    // Draws the debug shapes, then, unless the camera stood still for a whole tick, makes the
    // view matrix the inverse of the interpolated matrix at t and hands it to the engine.
    void UpdateView(float t);
    const Matrix4& GetViewMatrix() const { return m_viewMatrix; }
    // The frustum in world space, rebuilt after the camera moved.
    const Frustum& GetFrustum();
    // True unless the sphere lies outside the world frustum.
    bool IsSphereVisible(const Vector3& centre, float radius);
    // The world point in relative screen coordinates (z the projected depth) into out; true when
    // it is on the screen and in front of the near plane.
    bool WorldToScreen(const Vector3& point, Vector3& out) const;
    // As WorldToScreen for a point already in view space.
    bool ViewToScreen(const Vector3& point, Vector3& out) const;
    // The relative screen point in back-buffer pixels (z unchanged).
    Vector3 ToScreenPixels(const Vector3& point) const;
    // The on-screen width in pixels of something of that size at that view depth, from the
    // projected point (size, 0, depth) scaled by the height-to-width ratio.
    float ProjectedScreenWidth(float size, float depth) const;
    // The unit world direction of the ray through a point in normalised device coordinates.
    Vector3 ScreenToWorldDirection(float x, float y) const;
    // The frustum through the screen rectangle with opposite corners a and b (normalised device
    // coordinates, any two opposite corners) up to the depth (the far plane when depth <= 0)
    // into out; returns out.
    Frustum& GetScreenRectFrustum(const Vector3& a, const Vector3& b, Frustum& out, float depth);

private:
    const ViewProjection* m_projection = nullptr;
    Matrix4 m_viewMatrix;
    Frustum m_frustum;
    bool m_frustumDirty = true;
};

// The distance at which something of that size spans the angle (radians).
float ViewDistance(float size, float angle);
