/*
 * Builds, animates, draws and stores clouds of sprites. SetParticleCount sizes the sprite records
 * and four vertices per sprite, Generate scatters the positions, and the size, angle and texture
 * setters then work on the sprites that exist. InvalidateVertices marks the quads stale, and
 * FillVertices rebuilds them from the records. DustFX adds fading, growth and spin, and keeps the
 * living clouds in a shared list that FindCloudAt searches. Cloud files and saved states share one
 * byte layout, so SaveToStream and LoadFromStream must change together.
 */
#include "effects/DustFX.h"

#include "core/FileStream.h"
#include "core/Log.h"
#include "core/MathUtil.h"
#include "core/Stream.h"
#include "core/Transform.h"
#include "effects/EffectRandom.h"
#include "engine/Camera.h"
#include "engine/LayerId.h"
#include "engine/RootScene.h"
#include "engine/TextureManager.h"
#include "engine/TextureResource.h"
#include "game/DebugKeys.h"
#include "game/Root.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <string>

namespace
{
constexpr char kDustId[] = "DustFX";
constexpr int32_t kDustIdLength = 6;
// A sprite record and its colour and texture rectangle.
constexpr int64_t kSpriteBytes = 24 + 20;
constexpr const char* kDustFolder = "DATA\\PFX\\DustFX\\";

IndexedList<DustFX>& DustClouds()
{
    static IndexedList<DustFX> clouds;
    return clouds;
}

// Replaces the top byte and keeps the colour: 0xFFFFFFFF with alpha 127 gives 0x7FFFFFFF. Alpha
// must lie in 0..255, as higher bits are shifted out.
uint32_t WithAlpha(uint32_t color, int32_t alpha)
{
    return (color & 0x00FFFFFFu) | (static_cast<uint32_t>(alpha) << 24);
}
} // namespace

ParticleCloudFX::ParticleCloudFX() : ParticleFX(LAYER_PARTICLES) {}

// Growth adds whole steps past the need: from 0, asking for 100 gives (100 / 32 + 1) * 32 = 128.
// Shrinking takes off only whole blocks of 128 that fit in the slack, so the result does not fall
// below n: from 300, asking for 10 gives 300 - 2 * 128 = 44. Less slack leaves the capacity alone.
int32_t ParticleCloudFX::NextCapacity(int32_t n) const
{
    const int32_t capacity = m_spriteCapacity;
    if (n > capacity)
        return m_doubleCapacity ? 2 * n : capacity + ((n - capacity) / kGrowStep + 1) * kGrowStep;
    if (capacity - n >= kShrinkStep)
        return capacity - ((capacity - n) / kShrinkStep) * kShrinkStep;
    return capacity;
}

void ParticleCloudFX::SetParticleCount(int32_t n, bool useDeviceBuffer)
{
    n = std::max(n, 0);
    m_spriteCapacity = NextCapacity(n);
    // Sized before the loop below because SetParticleTexCoords checks its index against the
    // sprites. The new records have zero width and height until sizes are set.
    m_sprites.assign(static_cast<size_t>(n), CloudSprite{});
    m_sprites.reserve(static_cast<size_t>(m_spriteCapacity));
    AllocParticles(n, useDeviceBuffer);
    for (int32_t i = 0; i < n; ++i)
    {
        for (int k = 0; k < 4; ++k)
            m_vertices[4 * static_cast<size_t>(i) + static_cast<size_t>(k)].color = 0xFFFFFFFF;
        SetParticleTexCoords(i, 0.0f, 0.0f, 1.0f, 1.0f);
    }
}

bool ParticleCloudFX::Generate(int32_t n, const Vector3& size, bool concentrate, bool useDeviceBuffer)
{
    SetParticleCount(n, useDeviceBuffer);
    m_halfExtents = size * 0.5f;
    m_radius = m_halfExtents.Length();
    for (size_t i = 0; i < m_sprites.size(); ++i)
    {
        // Drawn into named values because C++ leaves the evaluation order of constructor arguments
        // open; the first draw goes to z, the last to x.
        const float s1 = RandSignedFloat();
        const float s2 = RandSignedFloat();
        const float s3 = RandSignedFloat();
        Vector3 position(s3 * m_halfExtents.x, s2 * m_halfExtents.y, s1 * m_halfExtents.z);
        // Scaling by the relative distance pulls a sprite at half the radius in to a quarter,
        // while one at a box corner stays. Every third sprite, from index 0, keeps its even
        // spread.
        if (concentrate && i % 3 != 0 && m_radius > 0.0f)
            position = position * (position.Length() / m_radius);
        m_sprites[i].position = position;
    }
    InvalidateVertices();
    return n > 0;
}

// SetSizesByDistance passes 1 at the centre and 0 at the radius. At x = 0.5 kind 1 gives 0.5, kind
// 2 about 0.29 and kind 3 about 0.71. Kinds 4 to 6 multiply those three by a random draw; kind 0
// ignores x.
float ParticleCloudFX::Distribution(int32_t kind, float x)
{
    const float quarter = x * kHalfPi;
    switch (kind)
    {
    case 0:
        return RandUnitFloat();
    case 1:
        return x;
    case 2:
        return 1.0f - std::cos(quarter);
    case 3:
        return std::sin(quarter);
    case 4:
        return RandUnitFloat() * x;
    case 5:
        return RandUnitFloat() * (1.0f - std::cos(quarter));
    case 6:
        return RandUnitFloat() * std::sin(quarter);
    default:
        return 0.0f;
    }
}

int32_t ParticleCloudFX::SetSizesByDistance(float base, float scale, int32_t kind)
{
    for (CloudSprite& sprite : m_sprites)
    {
        // A cloud without a radius (a loaded one) counts every sprite as at the centre.
        const float x = m_radius > 0.0f ? 1.0f - sprite.position.Length() / m_radius : 1.0f;
        sprite.width = base + scale * Distribution(kind, x);
        sprite.height = sprite.width;
    }
    InvalidateVertices();
    return 1;
}

bool ParticleCloudFX::SetAngles(float base, float spread)
{
    for (CloudSprite& sprite : m_sprites)
        sprite.angle = base + spread * RandSignedFloat();
    InvalidateVertices();
    return !m_sprites.empty();
}

// Corners run top left, top right, bottom left, bottom right, so vertices 0 and 3 hold the whole
// rectangle, which SaveToStream relies on. The vertices are not marked stale here, so a loop over
// many sprites can do that once afterwards.
void ParticleCloudFX::SetParticleTexCoords(int32_t i, float left, float top, float right, float bottom)
{
    if (i < 0 || i >= static_cast<int32_t>(m_sprites.size()))
        return;
    QuadVertex* quad = &m_vertices[4 * static_cast<size_t>(i)];
    const float uv[4][2] = {{left, top}, {right, top}, {left, bottom}, {right, bottom}};
    for (int k = 0; k < 4; ++k)
    {
        quad[k].u = uv[k][0];
        quad[k].v = uv[k][1];
    }
}

int32_t ParticleCloudFX::ChangeParticleCount(int32_t delta)
{
    const auto oldCount = static_cast<int32_t>(m_sprites.size());
    // Widened to 64 bits so that a large delta cannot overflow; a total out of range returns 0
    // with the cloud untouched.
    const int64_t wanted = static_cast<int64_t>(oldCount) + delta;
    if (wanted <= 0 || wanted > INT32_MAX)
        return 0;
    const auto count = static_cast<int32_t>(wanted);
    m_spriteCapacity = NextCapacity(count);
    m_sprites.resize(static_cast<size_t>(count));
    // The old quads are moved out before AllocParticles sets up the new ones, then as many as fit
    // are copied back, so surviving sprites keep their colours and texture corners.
    std::vector<QuadVertex> kept = std::move(m_vertices);
    AllocParticles(count, HasDeviceBuffer());
    std::copy_n(kept.begin(), std::min(kept.size(), m_vertices.size()), m_vertices.begin());
    for (int32_t i = oldCount; i < count; ++i)
    {
        for (int k = 0; k < 4; ++k)
            m_vertices[4 * static_cast<size_t>(i) + static_cast<size_t>(k)].color = 0xFFFFFFFF;
        SetParticleTexCoords(i, 0.0f, 0.0f, 1.0f, 1.0f);
    }
    ComputeRadius();
    return count;
}

float ParticleCloudFX::ComputeRadius()
{
    float radius = 0.0f;
    for (const CloudSprite& sprite : m_sprites)
        radius = std::max(radius, sprite.position.Length() + sprite.width);
    m_radius = radius;
    return radius;
}

// Moving the point into local space makes the box follow the cloud's transform. The faces count as
// inside, and sprite sizes do not widen the box.
bool ParticleCloudFX::Contains(const Vector3& point) const
{
    const Vector3 local = GetWorldTransform().InverseTransformPoint(point);
    return std::fabs(local.x) <= m_halfExtents.x && std::fabs(local.y) <= m_halfExtents.y &&
           std::fabs(local.z) <= m_halfExtents.z;
}

// The box is symmetric about the origin: sprites at x = -3 and x = 5 give a half extent of 5.
void ParticleCloudFX::ComputeHalfExtentsFromSprites()
{
    m_halfExtents = Vector3::kZero;
    for (const CloudSprite& sprite : m_sprites)
    {
        m_halfExtents.x = std::max(m_halfExtents.x, std::fabs(sprite.position.x));
        m_halfExtents.y = std::max(m_halfExtents.y, std::fabs(sprite.position.y));
        m_halfExtents.z = std::max(m_halfExtents.z, std::fabs(sprite.position.z));
    }
}

int32_t ParticleCloudFX::FillVertices(const Matrix4& matrix)
{
    for (size_t i = 0; i < m_sprites.size(); ++i)
    {
        const CloudSprite& sprite = m_sprites[i];
        Vector3 corners[4];
        // Only the centre goes through the matrix and the corners are built around the result, so
        // the cloud's scale spreads the sprites without enlarging them.
        ComputeRotatedRectCorners(TransformPointByMatrix(sprite.position, matrix), sprite.width,
                                  sprite.height, sprite.angle, corners);
        for (size_t k = 0; k < 4; ++k)
            m_vertices[4 * i + k].position = corners[k];
    }
    return UploadVertices();
}

DustFX::DustFX()
{
    SetKind(kSceneKindDust);
    m_blendMode = 6;
    DustClouds().Append(this);
}

DustFX::~DustFX()
{
    DustClouds().Remove(this);
}

const IndexedList<DustFX>& DustFX::GetDustClouds()
{
    return DustClouds();
}

DustFX* DustFX::FindCloudAt(const Vector3& point)
{
    const IndexedList<DustFX>& clouds = DustClouds();
    for (int i = 0; i < clouds.GetCount(); ++i)
        if (clouds.GetItem(i)->Contains(point))
            return clouds.GetItem(i);
    return nullptr;
}

// The angles are redrawn within -pi..pi even when the step or speed means no spin.
void DustFX::SetRotation(int32_t step, float speed)
{
    m_rotationStep = step;
    m_rotationSpeed = speed;
    SetAngles(0.0f, kPi);
}

// Kind 0 ignores distance: centre 2 and spread 0.5 become base 1.5 and scale 1, giving sizes from
// 1.5 to 2.5.
void DustFX::SetSizeRange(float centre, float spread)
{
    SetSizesByDistance(centre - spread, 2.0f * spread, 0);
}

void DustFX::SetDistanceGrowth(int32_t step, float factor)
{
    m_growthStep = step;
    m_growthFactor = factor;
    InvalidateVertices();
}

void DustFX::SetFade(float nearDistance, float farDistance, float range)
{
    m_fadeFar = farDistance;
    m_fadeRange = range;
    InvalidateVertices();
    if (nearDistance >= 0.0f)
    {
        m_fadeNear = nearDistance;
        return;
    }
    // FillVertices writes alpha only while fading is on, so the last faded values would stay in
    // the quads if they were not made opaque here.
    m_fadeNear = -1.0f;
    for (QuadVertex& vertex : m_vertices)
        vertex.color = WithAlpha(vertex.color, 255);
}

int32_t DustFX::FillVertices(const Matrix4& matrix)
{
    for (size_t i = 0; i < m_sprites.size(); ++i)
    {
        const CloudSprite& sprite = m_sprites[i];
        const Vector3 centre = TransformPointByMatrix(sprite.position, matrix);
        const float z = centre.z;
        QuadVertex* quad = &m_vertices[4 * i];
        float width = 0.0f;
        float height = 0.0f;
        // A sprite whose centre lies a full width or more behind the viewer keeps zero width and
        // height. Its quad collapses to a point but stays in the buffer, so the vertex numbering
        // holds.
        if (z > -sprite.width)
        {
            width = sprite.width;
            height = sprite.height;
            if (m_fadeNear >= 0.0f)
            {
                // With near 10, far 100 and range 50, depths of 5 and 125 both give 127, and
                // beyond 150 alpha stays 0. The order of the tests also prevents division by zero:
                // with near 0 no depth reaches the first ramp, and with range 0 none reaches the
                // second.
                float alpha = 0.0f;
                if (z < 0.0f)
                    alpha = 0.0f;
                else if (z < m_fadeNear)
                    alpha = z / m_fadeNear * 255.0f;
                else if (z <= m_fadeFar)
                    alpha = 255.0f;
                else if (z <= m_fadeFar + m_fadeRange)
                    alpha = (1.0f - (z - m_fadeFar) / m_fadeRange) * 255.0f;
                for (int k = 0; k < 4; ++k)
                    quad[k].color = WithAlpha(quad[k].color, static_cast<int32_t>(alpha));
            }
            // Step 3 grows sprites 0, 3, 6 and so on; at depth 20 a factor of 0.1 adds 2 to each
            // side. Only the local sizes change, so growth does not build up between frames.
            if (m_growthStep > 0 && i % static_cast<size_t>(m_growthStep) == 0)
            {
                width += z * m_growthFactor;
                height += z * m_growthFactor;
            }
        }
        Vector3 corners[4];
        ComputeRotatedRectCorners(centre, width, height, sprite.angle, corners);
        for (int k = 0; k < 4; ++k)
            quad[k].position = corners[k];
    }
    return UploadVertices();
}

int32_t DustFX::Draw()
{
    if (g_DebugSwitches[kDebugHideDust])
        return 0;
    return ParticleFX::Draw();
}

void DustFX::UpdatePass2(float dt)
{
    // A step of 0 must stop here, because the loop below advances by it and would not end. A cloud
    // that was not drawn does not turn.
    if (GetLastDrawResult() == 0 || m_sprites.empty() || m_rotationStep <= 0)
        return;
    const float turn = m_rotationSpeed * (1.0f + 0.1f * static_cast<float>(m_rotationStep % 4)) * dt;
    float sign = 1.0f;
    for (size_t i = 0; i < m_sprites.size(); i += static_cast<size_t>(m_rotationStep))
    {
        float& angle = m_sprites[i].angle;
        // One correction per frame keeps the angle within two pi either way as long as a frame
        // turns less than a full circle.
        angle += sign * turn;
        if (angle > kTwoPi)
            angle -= kTwoPi;
        else if (angle < -kTwoPi)
            angle += kTwoPi;
        // Successive spinning sprites turn in opposite directions.
        sign = -sign;
    }
    InvalidateVertices();
}

bool DustFX::SaveToStream(StreamOut& out)
{
    bool ok = out.WriteInt32(kDustIdLength) && out.Write(kDustId, kDustIdLength);
    // Each group ends in the earlier result, so a failure is remembered while the later groups are
    // still attempted.
    ok = out.WriteInt32(m_rotationStep) && out.WriteFloat(m_rotationSpeed) && out.WriteFloat(m_fadeNear) &&
         out.WriteFloat(m_fadeFar) && out.WriteFloat(m_fadeRange) && out.WriteInt32(m_growthStep) &&
         out.WriteFloat(m_growthFactor) && ok;
    const TextureResource* texture = m_texture.Get();
    ok = out.WriteString(texture != nullptr ? texture->GetName() : String()) && ok;
    // A factor of 0 or more makes LoadFromStream attach the cloud to the camera; -1 sends it to
    // the world.
    ok =
        out.WriteFloat(GetInheritanceMode() == kInheritScaledPosition ? GetInheritanceFactor() : -1.0f) && ok;
    ok = out.WriteInt32(static_cast<int32_t>(m_sprites.size())) && ok;
    for (const CloudSprite& sprite : m_sprites)
        ok = out.WriteVector3(sprite.position) && out.WriteFloat(sprite.width) &&
             out.WriteFloat(sprite.height) && out.WriteFloat(sprite.angle) && ok;
    for (size_t i = 0; i < m_sprites.size(); ++i)
    {
        const QuadVertex* quad = &m_vertices[4 * i];
        // One colour stands for the whole quad, and corners 0 and 3 give back left, top, right and
        // bottom.
        ok = out.WriteUInt32(quad[0].color) && out.WriteFloat(quad[0].u) && out.WriteFloat(quad[0].v) &&
             out.WriteFloat(quad[3].u) && out.WriteFloat(quad[3].v) && ok;
    }
    return ok;
}

bool DustFX::LoadFromStream(StreamIn& in)
{
    int32_t idLength = 0;
    char id[kDustIdLength] = {};
    // The length is compared before the letters are read, so the id buffer cannot be overrun.
    if (!in.ReadInt32(idLength) || idLength != kDustIdLength || !in.Read(id, kDustIdLength) ||
        std::memcmp(id, kDustId, kDustIdLength) != 0)
    {
        LogError("Bad dustFx id in stream\n");
        return false;
    }
    String textureName;
    if (!in.ReadInt32(m_rotationStep) || !in.ReadFloat(m_rotationSpeed) || !in.ReadFloat(m_fadeNear) ||
        !in.ReadFloat(m_fadeFar) || !in.ReadFloat(m_fadeRange) || !in.ReadInt32(m_growthStep) ||
        !in.ReadFloat(m_growthFactor) || !in.ReadString(textureName))
        return false;
    TextureManager* textures = Root::Find<TextureManager>();
    m_texture.Set(textures != nullptr && !textureName.IsEmpty()
                      ? textures->GetTexture(textureName.c_str(), 2, -1, 1)
                      : nullptr);

    float cameraFactor = -1.0f;
    if (!in.ReadFloat(cameraFactor))
        return false;
    if (g_RootScene != nullptr)
    {
        if (cameraFactor >= 0.0f && g_RootScene->GetCamera() != nullptr)
        {
            g_RootScene->GetCamera()->AttachChild(this, kInheritScaledPosition);
            SetInheritFactor(cameraFactor);
        }
        else
            g_RootScene->GetWorld().AttachChild(this, kInheritAll);
    }

    // A sprite takes 44 bytes, so with 440 bytes left a count of 11 is refused before anything is
    // allocated.
    int32_t count = 0;
    // Nothing is made for more sprites than the bytes left can hold.
    if (!in.ReadInt32(count) || count < 0 || count > in.BytesLeft() / kSpriteBytes)
        return false;
    SetParticleCount(count, false);
    bool ok = true;
    for (CloudSprite& sprite : m_sprites)
        ok = ok && in.ReadVector3(sprite.position) && in.ReadFloat(sprite.width) &&
             in.ReadFloat(sprite.height) && in.ReadFloat(sprite.angle);
    for (int32_t i = 0; ok && i < count; ++i)
    {
        uint32_t color = 0;
        float left = 0.0f;
        float top = 0.0f;
        float right = 0.0f;
        float bottom = 0.0f;
        ok = in.ReadUInt32(color) && in.ReadFloat(left) && in.ReadFloat(top) && in.ReadFloat(right) &&
             in.ReadFloat(bottom);
        for (int k = 0; k < 4; ++k)
            m_vertices[4 * static_cast<size_t>(i) + static_cast<size_t>(k)].color = color;
        SetParticleTexCoords(i, left, top, right, bottom);
    }
    // The file keeps no extents: they are those of the sprites, so that the cloud knows what it holds.
    ComputeHalfExtentsFromSprites();
    InvalidateVertices();
    return ok;
}

bool DustFX::SaveToFile(const char* name)
{
    const std::string path = std::string(kDustFolder) + (name != nullptr ? name : "");
    FileStreamOut out(path.c_str());
    if (!out.IsOpen())
    {
        LogError("DustFX::SaveToFile: cant create file %s\n", path.c_str());
        return false;
    }
    if (!SaveToStream(out))
    {
        LogError("DustFX::SaveToFile: error while save to file %s\n", path.c_str());
        return false;
    }
    return true;
}

bool DustFX::InitFromFile(const char* name)
{
    // Cleared first and set only after a complete load, so a failed load does not keep the former
    // file's name.
    m_fileName = String();
    const std::string path = std::string(kDustFolder) + (name != nullptr ? name : "");
    FileStreamIn in(path.c_str());
    if (!in.IsOpen())
    {
        LogError("DustFX::InitFromFile: cant open file %s\n", path.c_str());
        return false;
    }
    if (!LoadFromStream(in))
    {
        LogError("DustFX::InitFromFile: error while load file %s\n", path.c_str());
        return false;
    }
    m_fileName = name;
    return true;
}

bool DustFX::SaveState(StreamOut& out)
{
    const Transform& local = GetLocalTransform();
    const Vector3& scale = local.GetScale();
    const bool ok = out.WriteString(m_fileName) && out.WriteVector3(local.position) &&
                    out.WriteFloat(local.rotation.x) && out.WriteFloat(local.rotation.y) &&
                    out.WriteFloat(local.rotation.z) && out.WriteFloat(local.rotation.w) &&
                    out.WriteVector3(scale) && out.WriteInt32(local.HasScale() ? 1 : 0);
    return SaveToStream(out) && ok;
}

bool DustFX::LoadState(StreamIn& in)
{
    Transform local;
    Vector3 scale;
    int32_t hasScale = 0;
    // The reads follow the order of SaveState; hasScale is read only to move the stream past it.
    if (!in.ReadString(m_fileName) || !in.ReadVector3(local.position) || !in.ReadFloat(local.rotation.x) ||
        !in.ReadFloat(local.rotation.y) || !in.ReadFloat(local.rotation.z) ||
        !in.ReadFloat(local.rotation.w) || !in.ReadVector3(scale) || !in.ReadInt32(hasScale))
        return false;
    // The flag follows from the scale.
    local.SetScale(scale);
    SetLocalTransform(local);
    return LoadFromStream(in);
}
