#pragma once
// The base of every effect drawn as a set of textured quads that face the
// camera: particle systems, engine glows and the effects that come after them.
// It owns four vertices per particle, the texture and blend mode, the rebuild
// of the vertices at most once a frame after a view-volume test, the position
// the depth-sorted particle layer orders its items by, and the two draw paths
// (the engine's shared dynamic buffer, or a geometry buffer of its own). A
// derived class decides how many particles there are, moves them in its update
// and writes their quads in FillVertices, in camera space: the particle layer
// draws with identity view and world matrices.

#include "core/Matrix4.h"
#include "effects/TextureRef.h"
#include "engine/Engine3D.h"
#include "engine/LayerItem.h"
#include "engine/SceneObject.h"

#include <cstdint>
#include <memory>
#include <vector>

class GeometryBuffer;

class ParticleFX : public SceneObject, public LayerItem
{
public:
    // The most quads one draw through the shared buffers holds (10,000 vertices, 15,000 indices).
    static constexpr int32_t kSharedBufferQuads = 2500;

    // A visible, empty effect of kind 14 in the layer of that id.
    explicit ParticleFX(int32_t layerId);
    ~ParticleFX() override;

    using SceneObject::Render;
    // Once a frame: nothing while hidden, empty or outside the view; rebuilds the vertices when
    // the effect or the camera moved during the last tick or an update invalidated them; draws.
    void Render(float t) override;
    // The interpolated world position and the radius of a visible, non-empty effect in the view.
    bool GetSortPosition(float t, Vector3& position, float& radius) override;
    // The effects move their particles in the second pass only.
    int32_t GetUpdatePasses() const final { return kUpdatePass2; }
    void UpdatePass1(float) final {}
    void UpdatePass3(float) final {}

    // Makes room for n particles (vertices dropped), with a geometry buffer of its own when asked;
    // capacity and count become n and the vertices must be rebuilt.
    virtual void AllocParticles(int32_t n, bool useDeviceBuffer);
    // Writes the quads of the live particles for the object-to-camera matrix; non-zero on success.
    virtual int32_t FillVertices(const Matrix4& matrix) = 0;
    // Binds the texture and blend mode and draws the count quads.
    virtual int32_t Draw();
    // Draws n quads from quad first; 0 when nothing was drawn (a draw through the shared buffer of
    // more than kSharedBufferQuads quads draws nothing).
    virtual int32_t DrawQuads(int32_t n, int32_t first);
    // Copies the count quads into the own geometry buffer, when there is one; returns 1.
    int32_t UploadVertices();

    int32_t GetBlendMode() const { return m_blendMode; }
    void SetBlendMode(int32_t mode) { m_blendMode = mode; }
    // Holds the texture (null: none) in place of the one before.
    void SetTexture(TextureResource* texture) { m_texture.Set(texture); }
    int32_t GetCapacity() const { return m_capacity; }
    int32_t GetCount() const { return m_count; }
    float GetRadius() const { return m_radius; }
    int32_t GetVerticesValid() const { return m_verticesValid; }
    int32_t GetLastDrawResult() const { return m_lastDrawResult; }
    TextureResource* GetTexture() const { return m_texture.Get(); }
    bool HasDeviceBuffer() const { return m_deviceBuffer != nullptr; }
    const std::vector<QuadVertex>& GetVertices() const { return m_vertices; }
    // Forces a rebuild at the next render.
    void InvalidateVertices() { m_verticesValid = 0; }

protected:
    // True when the effect is to be drawn: visible, not empty, and its sphere (radius 0: always)
    // in the view of the scene's camera.
    bool PassesViewTest() const;

    int32_t m_blendMode = 0;
    TextureRef m_texture;
    int32_t m_capacity = 0;
    int32_t m_count = 0;
    std::vector<QuadVertex> m_vertices;
    std::unique_ptr<GeometryBuffer> m_deviceBuffer;
    float m_radius = 0.0f;
    int32_t m_verticesValid = 0;
    int32_t m_lastDrawResult = 0;
};

// The scene's current camera; null without a scene.
Camera* ParticleCamera();
