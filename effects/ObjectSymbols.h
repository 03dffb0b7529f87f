#pragma once
// Screen symbols that follow a 3D object: the caller attaches their scene part
// as a child of the object, and every frame they are placed at the object's
// projected position. ObjectFrameMarker puts corner brackets around it;
// AttachedSymbol floats a text or icon over it that shrinks with distance.

#include "effects/FrameMarker.h"
#include "engine/SceneObject.h"

#include <cfloat>
#include <cstdint>

// The symbol's interpolated world point at t and its projection in back-buffer pixels (z the
// projected depth); false without a camera or when the point lies outside the camera's view.
bool ProjectSymbol(const SceneObject& symbol, float t, Vector3& point, Vector3& pixels);

class ObjectFrameMarker : public SceneObject, public FrameMarker
{
public:
    // Brackets 40 pixels across, blend mode 6.
    ObjectFrameMarker();

    using FrameMarker::SetColor;
    using PlaneSymbol::SetPosition;
    using PlaneSymbol::SetSize;
    using SceneObject::Render;
    // The frame's side in pixels.
    void SetSize(float size) { m_size = size; }
    float GetSize() const { return m_size; }
    // Centres the frame on the pixel point.
    void PlaceAt(float x, float y);
    // Draws the frame on the target's projected position at t; nothing without a target, or while
    // the target is out of view or hidden behind meshes.
    void Render(float t) override;

private:
    float m_size = 40.0f;
};

class AttachedSymbol : public SceneObject, public PlaneSymbol
{
public:
    // Flags: centre the symbol on the point (else quad 0's corner goes there); draw nothing while
    // meshes hide the target; shrink with distance; keep drawing at the far scale.
    static constexpr int32_t kCentered = 1;
    static constexpr int32_t kTestHidden = 2;
    static constexpr int32_t kScaleWithDistance = 4;
    static constexpr int32_t kDrawWhenFar = 8;

    AttachedSymbol();

    using PlaneSymbol::SetPosition;
    using SceneObject::Render;
    // The symbol's offset in pixels from the projected point, at full scale.
    void SetOffset(float x, float y);
    void SetFlags(int32_t flags) { m_flags = flags; }
    // Full size up to the near distance, the far scale from the far distance on, linear between.
    void SetDistanceScale(float nearDistance, float farDistance, float farScale);
    // Places the symbol at the pixel point plus the scaled offset, rounded to whole pixels.
    void PlaceAt(float x, float y);
    // Draws the symbol over the target at t (see the flags); nothing without a target or out of view.
    void Render(float t) override;

    float GetScale() const { return m_scale; }
    // The projected depth of the last frame it was in view; the largest float otherwise.
    float GetLastDepth() const { return m_lastDepth; }

private:
    float m_offsetX = 0.0f;
    float m_offsetY = 0.0f;
    float m_scale = 1.0f;
    float m_lastDepth = FLT_MAX;
    int32_t m_flags = 0;
    float m_farScale = 0.1f;
    float m_nearDistance = 10.0f;
    float m_farDistance = 200.0f;
};
