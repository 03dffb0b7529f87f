#pragma once
// The textured cube that forms the far background of a level. It is drawn in
// "LAYER_FONEPLANES", whose set-up centres it on the camera, so it never comes
// nearer; the face behind the camera is never drawn.
#include "core/Vector3.h"
#include "effects/TextureRef.h"
#include "engine/LayerItem.h"
#include "engine/SceneObject.h"

#include <cstdint>
#include <memory>

class GeometryBuffer;

class SkyBox : public SceneObject, public LayerItem
{
public:
    static constexpr int32_t kFaceCount = 6;
    // The faces' texture-name suffixes, in face order.
    static constexpr const char* kFaceSuffix[kFaceCount] = {"LF", "RT", "UP", "DN", "FR", "BK"};
    // Each face's corners in strip order as (x, y, z) signs of the half size and (u, v); the tool
    // that writes sky textures places their texels by it too.
    static constexpr float kFaceCorners[kFaceCount][4][5] = {
        {{1, 1, 1, 0, 0}, {1, 1, -1, 1, 0}, {1, -1, 1, 0, 1}, {1, -1, -1, 1, 1}},     // LF
        {{-1, 1, -1, 0, 0}, {-1, 1, 1, 1, 0}, {-1, -1, -1, 0, 1}, {-1, -1, 1, 1, 1}}, // RT
        {{-1, 1, -1, 1, 1}, {1, 1, -1, 0, 1}, {-1, 1, 1, 1, 0}, {1, 1, 1, 0, 0}},     // UP
        {{1, -1, -1, 0, 0}, {-1, -1, -1, 1, 0}, {1, -1, 1, 0, 1}, {-1, -1, 1, 1, 1}}, // DN
        {{-1, 1, 1, 0, 0}, {1, 1, 1, 1, 0}, {-1, -1, 1, 0, 1}, {1, -1, 1, 1, 1}},     // FR
        {{1, 1, -1, 0, 0}, {-1, 1, -1, 1, 0}, {1, -1, -1, 0, 1}, {-1, -1, -1, 1, 1}}, // BK
    };

    // Joins "LAYER_FONEPLANES" and builds the geometry of a cube of that size; rotation off.
    explicit SkyBox(float size);
    ~SkyBox() override;
    using SceneObject::Render;
    using SceneObject::SetRotation;
    // Takes "<base>_<suffix>.dds" for each face; true only when all six were found.
    bool LoadTextures(const char* baseName);
    // Turns the box by these speeds (radians per second) about x, y and z; switches rotation on.
    void SetRotation(float x, float y, float z);
    // Switches rotation off; the speeds stay.
    void StopRotation() { m_rotating = 0; }
    void UpdatePass2(float step) override;
    void Render(float t) override;
    // The geometry buffer goes with the device and is made again when it comes back.
    void ReleaseDeviceObjects() override;
    void RestoreDeviceObjects() override;

    // True when face k is drawn with the camera looking along forward and the half view angle.
    bool IsFaceDrawn(int32_t k, const Vector3& forward, float halfFov) const;
    const Vector3& GetFaceNormal(int32_t k) const { return m_normals[k]; }
    const TextureRef& GetFaceTexture(int32_t k) const { return m_faces[k]; }
    int32_t IsRotating() const { return m_rotating; }
    // The turning speeds about x, y and z in radians per second.
    const Vector3& GetSpeed() const { return m_speed; }
    // The 24 corners of the faces (x, y, z, u, v), face after face.
    struct Corner
    {
        Vector3 position;
        float u = 0.0f;
        float v = 0.0f;
    };
    const Corner& GetCorner(int32_t i) const { return m_corners[i]; }

private:
    // The corners and inward normals of the faces.
    void BuildCorners(float size);
    // The device buffer of the corners; none without a device.
    void CreateDeviceGeometry();

    Vector3 m_speed;
    int32_t m_rotating = 0;
    TextureRef m_faces[kFaceCount];
    std::unique_ptr<GeometryBuffer> m_geometry;
    Vector3 m_normals[kFaceCount];
    Corner m_corners[kFaceCount * 4];
};
