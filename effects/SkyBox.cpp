/*
 * Builds a cube of six four-corner faces around the origin, copies it into one device buffer and
 * draws the faces that may be in view. The corners and inward normals stay in main memory, so a
 * lost device costs just the buffer, which is filled again from them. Setting speeds switches
 * turning on: UpdatePass2 then advances the object's rotation, and Render turns the normals by the
 * same matrix before it tests them. Render draws nothing while the engine, device, camera or
 * buffer is missing.
 */
#include "effects/SkyBox.h"

#include "core/Matrix4.h"
#include "core/Quaternion.h"
#include "core/String.h"
#include "engine/Camera.h"
#include "engine/Engine3D.h"
#include "engine/LayerId.h"
#include "engine/RootScene.h"
#include "engine/TextureManager.h"
#include "engine/TextureResource.h"
#include "engine/render/GeometryBuffer.h"
#include "engine/render/IndexBuffer.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderKernel.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/VertexBuffer.h"
#include "game/Root.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr int32_t kSkyVertexFormat = 1;

Engine3D* SkyEngine()
{
    return Root::Find<Engine3D>();
}

// A face shows unless its inward normal lies within the half view angle of the viewing direction.
bool SkyFaceShows(const Vector3& normal, const Vector3& forward, float halfFov)
{
    // Straight behind the camera the inward normal equals forward and the product is 1; straight
    // ahead it is -1. With a half angle of 45 degrees the limit is 0.707, so the first face is
    // skipped while the second, and side faces at 0, are drawn. Both vectors must have unit
    // length.
    return normal.Dot(forward) <= std::cos(halfFov);
}

// The rotation by angle about the axis, for a non-zero angle only.
void TurnSkyBy(Quaternion& rotation, const Vector3& axis, float angle)
{
    if (angle != 0.0f)
        rotation *= Quaternion::FromAxisAngle(axis, angle);
}
} // namespace

SkyBox::SkyBox(float size) : LayerItem(LAYER_FONEPLANES)
{
    SetVisible(1);
    BuildCorners(size);
    // Copies m_corners, so it has to follow BuildCorners.
    CreateDeviceGeometry();
}

SkyBox::~SkyBox() = default;

void SkyBox::BuildCorners(float size)
{
    const float s = size * 0.5f;
    for (int32_t k = 0; k < kFaceCount; ++k)
    {
        for (int32_t c = 0; c < 4; ++c)
        {
            const float* row = kFaceCorners[k][c];
            m_corners[k * 4 + c] = {Vector3(row[0] * s, row[1] * s, row[2] * s), row[3], row[4]};
        }
        const Vector3& p0 = m_corners[k * 4].position;
        const Vector3& p1 = m_corners[k * 4 + 1].position;
        const Vector3& p2 = m_corners[k * 4 + 2].position;
        // For LF with s = 1 the edges are (0, 0, -2) and (0, -2, 2); their cross product (-4, 0,
        // 0) gives the normal (-1, 0, 0), into the cube. Reordering a face's corners can flip its
        // normal and with it the view test.
        m_normals[k] = (p1 - p0).Cross(p2 - p1).GetNormalized();
    }
}

void SkyBox::CreateDeviceGeometry()
{
    Engine3D* engine = SkyEngine();
    RenderKernel* kernel = engine ? engine->GetKernel() : nullptr;
    if (kernel == nullptr)
        return;
    m_geometry = kernel->CreateGeometryBuffer(false, true);
    // There are 24 vertices but four indices, because the faces share one strip and differ in
    // their start vertex. A step that fails from here on drops the buffer, so a non-null
    // m_geometry is complete.
    VertexBuffer* vb = nullptr;
    if (m_geometry && m_geometry->Create(kSkyVertexFormat, PRIMITIVE_TRIANGLESTRIP, kFaceCount * 4, 4))
        vb = m_geometry->GetVertexBuffer();
    if (vb == nullptr || !vb->Lock(LOCK_WRITE, 0, kFaceCount * 4))
    {
        m_geometry.reset();
        return;
    }
    // Vertex format 1 is the position and one coordinate pair: exactly a corner.
    static_assert(sizeof(Corner) == 20);
    std::memcpy(vb->GetLockedData(), m_corners, sizeof(m_corners));
    vb->Unlock();
    static constexpr int32_t kStrip[4] = {0, 1, 2, 3};
    if (m_geometry->GetIndexBuffer() == nullptr || !m_geometry->GetIndexBuffer()->FillRepeated(kStrip, 4, 4))
        m_geometry.reset();
}

void SkyBox::ReleaseDeviceObjects()
{
    m_geometry.reset();
    SetDeviceObjectsValid(0);
}

void SkyBox::RestoreDeviceObjects()
{
    CreateDeviceGeometry();
    SetDeviceObjectsValid(m_geometry ? 1 : 0);
}

bool SkyBox::LoadTextures(const char* baseName)
{
    TextureManager* textures = Root::Find<TextureManager>();
    bool all = true;
    for (int32_t k = 0; k < kFaceCount; ++k)
    {
        String name;
        name.Format("%s_%s.dds", baseName, kFaceSuffix[k]);
        TextureResource* texture = textures ? textures->GetTexture(name.c_str(), 0, -1, 1) : nullptr;
        m_faces[k].Set(texture);
        // A resource without a device texture counts as missing too. The loop still goes on, so
        // the other faces get their textures.
        if (texture != nullptr && texture->GetDeviceTexture() != nullptr)
            texture->SetAutoRelease(1);
        else
            all = false;
    }
    return all;
}

void SkyBox::SetRotation(float x, float y, float z)
{
    m_speed = Vector3(x, y, z);
    m_rotating = 1;
}

void SkyBox::UpdatePass2(float step)
{
    if (!m_rotating)
        return;
    Quaternion rotation = GetLocalTransform().rotation;
    // Rotations do not commute, so changing the order z, y, x changes the motion. A speed of 0.2
    // over a step of 0.5 turns by 0.1 radians.
    TurnSkyBy(rotation, Vector3(0.0f, 0.0f, 1.0f), step * m_speed.z);
    TurnSkyBy(rotation, Vector3(0.0f, 1.0f, 0.0f), step * m_speed.y);
    TurnSkyBy(rotation, Vector3(1.0f, 0.0f, 0.0f), step * m_speed.x);
    // Sets the object's orientation; SkyBox's own SetRotation takes speeds.
    SceneObject::SetRotation(rotation);
}

bool SkyBox::IsFaceDrawn(int32_t k, const Vector3& forward, float halfFov) const
{
    return SkyFaceShows(m_normals[k], forward, halfFov);
}

void SkyBox::Render(float t)
{
    Engine3D* engine = SkyEngine();
    RenderDevice* device = engine ? engine->GetDevice() : nullptr;
    Camera* camera = g_RootScene ? g_RootScene->GetCamera() : nullptr;
    if (device == nullptr || camera == nullptr || !m_geometry)
        return;
    const Matrix4& eye = camera->GetInterpolatedMatrix(t);
    const Vector3 forward(eye.m[8], eye.m[9], eye.m[10]);
    const float halfFov = engine->GetHalfFovX();
    Vector3 normals[kFaceCount];
    std::copy(std::begin(m_normals), std::end(m_normals), normals);
    if (m_rotating)
    {
        // Keeps the object's turn but takes the camera's position, which holds the box centred on
        // the eye. Without rotation the world matrix is left as it was before the call.
        Matrix4 world = GetInterpolatedMatrix(t);
        world.m[12] = eye.m[12];
        world.m[13] = eye.m[13];
        world.m[14] = eye.m[14];
        engine->SetWorldMatrix(world);
        // Normals are directions, so the translation is left out. The turn is applied to a copy
        // because m_normals must stay unturned for the next frame.
        for (Vector3& normal : normals)
            normal = Vector3(normal.x * world.m[0] + normal.y * world.m[4] + normal.z * world.m[8],
                             normal.x * world.m[1] + normal.y * world.m[5] + normal.z * world.m[9],
                             normal.x * world.m[2] + normal.y * world.m[6] + normal.z * world.m[10]);
    }
    DrawRange& range = m_geometry->Range();
    for (int32_t k = 0; k < kFaceCount; ++k)
    {
        if (!SkyFaceShows(normals[k], forward, halfFov))
            continue;
        engine->SetTexture(m_faces[k].Get(), 0);
        range.primitiveType = PRIMITIVE_TRIANGLESTRIP;
        // The shared indices 0 to 3 count from here: face 2 starts at 8 and draws vertices 8 to
        // 11.
        range.startVertex = k * 4;
        range.vertexCount = 4;
        range.primitiveCount = 2;
        range.startIndex = 0;
        device->Render(m_geometry.get());
    }
}
