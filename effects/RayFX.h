#pragma once
// Rays and beams: segmented bands whose texture scrolls along them, with a
// lifetime and a periodic colour and width cycle (start, middle, end). A
// RayFX holds its two ends with two scene objects, so the ray follows what it
// hangs under; the ray description files under "data\pfx\RayFX\" (".rfx")
// stack up to ten such rays.

#include "core/Color.h"
#include "core/Vector3.h"
#include "effects/LineEffects.h"

#include <cstdint>

class SceneObject;

class RayStripFX : public SegmentedLineFX
{
public:
    // Lifetime and cycle period 1 s, widths 1, white, no scrolling, both cycles off.
    RayStripFX() = default;

    // Seconds until the strip deletes itself (0 or less: never) and of one cycle (0: no cycle).
    void SetLifeTime(float lifeTime, float period);
    // Texture phase added per second.
    void SetSegmentSpeed(float speed) { m_segmentSpeed = speed; }
    // The texture's strips (how many, the first used and how many in turn) and the length of one
    // segment of the band, without gaps.
    void SetSegmentation(int32_t segmentsInTexture, int32_t skip, int32_t use, float segmentLength);
    // Store the cycle's values and switch that cycle on.
    void SetWidthAnimation(float start, float middle, float end);
    void SetColorAnimation(uint32_t start, uint32_t middle, uint32_t end);
    // Switch that cycle off and set the value.
    void SetColor(uint32_t color) override;
    void SetWidth(float width);

    // The tick: ages the strip (deleting it at the end of its life), runs the cycles and scrolls.
    void Update(float dt);
    void UpdatePass2(float dt) override { Update(dt); }

    float GetElapsed() const { return m_elapsed; }
    float GetWidth() const { return m_width; }

private:
    float m_elapsed = 0.0f;
    float m_lifeTime = 1.0f;
    float m_period = 1.0f;
    float m_segmentSpeed = 0.0f;
    float m_widths[3] = {1.0f, 1.0f, 1.0f};
    Color m_colors[3] = {{1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}};
    int32_t m_widthCycle = 0;
    int32_t m_colorCycle = 0;
};

class RayFX final : public RayStripFX
{
public:
    // Makes the two anchors, not owned by their parent, and attaches both under the owner.
    explicit RayFX(SceneObject& owner);
    // Deletes the anchors.
    ~RayFX() override;

    // Set the strip's point and move that anchor to it in its parent's space.
    void SetStart(const Vector3& point) override;
    void SetEnd(const Vector3& point) override;
    // The anchor's world position at the render fraction t.
    Vector3 GetStart(float t = 0.0f) const override;
    Vector3 GetEnd(float t = 0.0f) const override;
    // Rebuilt whenever an anchor moved during the last tick, else as any band.
    bool NeedsRebuild() const override;
    // Takes the strip's points from the anchors that moved.
    void FollowAnchors();
    void UpdatePass3(float) override { FollowAnchors(); }

    SceneObject& GetStartAnchor() const { return *m_startAnchor; }
    SceneObject& GetEndAnchor() const { return *m_endAnchor; }

private:
    SceneObject* m_startAnchor;
    SceneObject* m_endAnchor;
};

// Makes one RayFX per layer of "data\pfx\RayFX\" + name, the start anchor under the parent (the world
// node for none) at start, the end anchor under the start anchor at end - start. The file is read
// once per run. 0 after "LoadRayFx fail: error open file: <path>" or, for a Count outside 1 to 10,
// "LoadRayFx fail: bad Count lines = <n>"; else 1.
int32_t LoadRayFx(const char* name, SceneObject* parent, const Vector3& start, const Vector3& end);
