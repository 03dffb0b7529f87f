#include "effects/TailFX.h"

#include "core/Color.h"
#include "core/INIFile.h"
#include "core/Rand.h"
#include "effects/ParticleFX.h"
#include "engine/Camera.h"
#include "engine/Engine3D.h"
#include "engine/LayerId.h"
#include "engine/QuadBatch.h"
#include "engine/RootScene.h"
#include "engine/SceneObjectKind.h"
#include "engine/TextureManager.h"
#include "game/Root.h"

#include <algorithm>
#include <cmath>

DescriptionCache<TailParams>& TailParams::Cache()
{
    static DescriptionCache<TailParams> cache;
    return cache;
}

void TailParams::Read(const INIFile& ini, const char* section)
{
    const TailParams d;
    Color color;
    color.FromARGB(d.segmentColor);
    textureName = ini.GetString(section, "textureName", d.textureName);
    maxSegmentsCount = ini.GetInt(section, "maxSegmentsCount", d.maxSegmentsCount);
    segmentColor = ini.GetIntColor(section, "segmentColor", color).ToARGB();
    segmentWidth = ini.GetFloat(section, "segmentWidth", d.segmentWidth);
    segmentLength = ini.GetFloat(section, "segmentLength", d.segmentLength);
    segmentLiveTime = ini.GetFloat(section, "segmentLiveTime", d.segmentLiveTime);
    sizeGrowSpeed = ini.GetFloat(section, "sizeGrowSpeed", d.sizeGrowSpeed);
}

// The loops over every point of a frame also in a copy for processors with eight-wide vectors, chosen
// when the program loads. Without fused multiply-add, which would round differently, each copy gives
// the same values.
#define KESTRANE_WIDE_VECTORS __attribute__((target_clones("avx2", "default")))

namespace
{
// A frame's camera-space points and their projections, by record index, with the side offset of the
// piece from each record to the one before it and the record's colour; one set serves every trail,
// since trails draw one after another, and it only grows, to the longest trail.
struct ProjectedPoints
{
    std::vector<float> x, y, z, screenX, screenY, sideX, sideY;
    std::vector<uint32_t> color;

    void Reserve(int32_t n)
    {
        if (static_cast<size_t>(n) <= x.size())
            return;
        for (std::vector<float>* values : {&x, &y, &z, &screenX, &screenY, &sideX, &sideY})
            values->resize(static_cast<size_t>(n));
        color.resize(static_cast<size_t>(n));
    }
};

ProjectedPoints& Projected()
{
    static ProjectedPoints points;
    return points;
}

// The camera-space points (view) and their projections (SegmentProjection::Project) of the records
// [begin, end), in a loop over arrays that do not overlap, which the compiler turns into vector code.
KESTRANE_WIDE_VECTORS void ProjectPoints(int32_t begin, int32_t end, const float* __restrict x, const float* __restrict y,
                   const float* __restrict z, const Matrix4& view, const Matrix4& projection,
                   float* __restrict viewX, float* __restrict viewY, float* __restrict viewZ,
                   float* __restrict screenX, float* __restrict screenY)
{
    const Matrix4 v = view;
    const Matrix4 p = projection;
    for (int32_t r = begin; r < end; ++r)
    {
        const Vector3 point = v.TransformPoint(Vector3(x[r], y[r], z[r]));
        const Vector4 clip = p.TransformVector4(Vector4{point.x, point.y, point.z, 1.0f});
        viewX[r] = point.x;
        viewY[r] = point.y;
        viewZ[r] = point.z;
        screenX[r] = clip.w != 0.0f ? clip.x / clip.w : clip.x;
        screenY[r] = clip.w != 0.0f ? clip.y / clip.w : clip.y;
    }
}

// The side offset of the band of the width from a point to the next on the screen, as
// SegmentProjection's band has it: half the width across the screen direction, or straight up where the
// two points land on one spot. Inline and without branches, so the loop below becomes vector code.
inline void BandSide(float fromX, float fromY, float toX, float toY, float width, float& sideX, float& sideY)
{
    const float dx = toX - fromX;
    const float dy = toY - fromY;
    const bool apart = dx != 0.0f || dy != 0.0f;
    const float s = 1.0f / (apart ? std::sqrt(dx * dx + dy * dy) : 1.0f);
    const float hw = width / 2.0f;
    sideX = apart ? -(dy * s) * hw : 0.0f;
    sideY = apart ? (dx * s) * hw : hw;
}

// The ribbon's width at a record: wider farther away, so a distant trail stays visible; nothing behind
// the camera.
inline float RibbonWidth(float width, float depth)
{
    return width * std::clamp(1.0f + 0.02f * depth, 0.0f, 6.0f);
}

// The side offsets of the pieces from each record of [begin, end) to the record before it (begin > 0).
KESTRANE_WIDE_VECTORS void BandSides(int32_t begin, int32_t end, const float* __restrict width, const float* __restrict depth,
               const float* __restrict screenX, const float* __restrict screenY, float* __restrict sideX,
               float* __restrict sideY)
{
    for (int32_t r = begin; r < end; ++r)
        BandSide(screenX[r], screenY[r], screenX[r - 1], screenY[r - 1], RibbonWidth(width[r], depth[r]),
                 sideX[r], sideY[r]);
}
} // namespace

void TailFX::Records::Assign(int32_t n)
{
    for (std::vector<float>* values : {&x, &y, &z, &width, &life})
        values->assign(static_cast<size_t>(n), 0.0f);
}

template <typename Run> void TailFX::ForEachLiveRange(Run run) const
{
    const int32_t oldest = m_newest - m_liveCount + 1;
    if (oldest >= 0)
        run(oldest, m_newest + 1);
    else
    {
        run(0, m_newest + 1);
        run(oldest + m_records.Size(), m_records.Size());
    }
}

// Loops of their own over the lives, with the fade copied out of the trail, which the compiler turns
// into vector code.
KESTRANE_WIDE_VECTORS void TailFX::FadeColors(int32_t begin, int32_t end, uint32_t* __restrict colors) const
{
    const Fade fade = m_fade;
    const float* __restrict life = m_records.life.data();
    if (fade.additive)
        for (int32_t r = begin; r < end; ++r)
            colors[r] = fade.Of<true>(life[r]);
    else
        for (int32_t r = begin; r < end; ++r)
            colors[r] = fade.Of<false>(life[r]);
}

TailSegment TailFX::GetLiveSegment(int32_t i) const
{
    const size_t r = static_cast<size_t>(Back(m_newest, i));
    TailSegment segment;
    segment.color = m_fade.Of(m_records.life[r]);
    segment.position = Vector3(m_records.x[r], m_records.y[r], m_records.z[r]);
    segment.width = m_records.width[r];
    segment.life = m_records.life[r];
    return segment;
}

TailFX::TailFX() : LayerItem(LAYER_PARTICLES)
{
    SetKind(kSceneKindTrail);
    LayerItem::SetVisible(1);
}

bool TailFX::Init(const TailParams& description, bool rebuild)
{
    TextureManager* textures = Root::Find<TextureManager>();
    m_texture.Set(description.textureName.IsEmpty() || textures == nullptr
                      ? nullptr
                      : textures->GetTexture(description.textureName.c_str(), 2, -1, 1));
    const float width = m_params.segmentWidth;
    const float life = m_params.segmentLiveTime;
    m_params = description;
    if (m_params.segmentWidth < 0.0f)
        m_params.segmentWidth = -m_params.segmentWidth * width;
    if (m_params.segmentLiveTime < 0.0f)
        m_params.segmentLiveTime = -m_params.segmentLiveTime * life;
    if (m_records.Size() == 0 || rebuild)
    {
        m_records.Assign(LimitDescriptionCount(m_params.maxSegmentsCount, "TailFX segments"));
        m_newest = 0;
        m_liveCount = 0;
    }
    return m_records.Size() > 0;
}

void TailFX::Start()
{
    if (m_running)
        return;
    m_running = 1;
    m_moved = 0;
    m_lastDrop = GetWorldPosition();
    m_newSegmentLife = std::max(m_newSegmentLife, 0.2f * m_params.segmentLiveTime);
}

void TailFX::Stop(bool forget)
{
    m_running = 0;
    if (forget)
        m_newSegmentLife = 0.0f;
}

void TailFX::OnTransformChanged(int32_t)
{
    m_moved = 1;
}

void TailFX::UpdatePass3(float dt)
{
    if (dt > 0.0f)
        m_newTextureU = 1;
    const TailParams& p = m_params;
    if (m_running)
        m_newSegmentLife = std::min(m_newSegmentLife + dt, p.segmentLiveTime);
    else
        m_newSegmentLife = std::max(m_newSegmentLife - dt, 0.0f);

    const Vector3 position = GetWorldPosition();
    if (m_newSegmentLife > 0.0f && m_moved && (position - m_lastDrop).LengthSq() > p.segmentLength)
    {
        m_lastDrop = position;
        m_moved = 0;
        const int32_t records = m_records.Size();
        if (records > 0)
        {
            m_newest = m_newest + 1 < records ? m_newest + 1 : 0;
            m_liveCount = std::min(m_liveCount + 1, records);
            const size_t r = static_cast<size_t>(m_newest);
            m_records.life[r] = m_newSegmentLife;
            m_records.x[r] = position.x;
            m_records.y[r] = position.y;
            m_records.z[r] = position.z;
            m_records.width[r] = p.segmentWidth;
        }
    }

    m_fade.color.FromARGB(p.segmentColor);
    m_fade.lifeTime = p.segmentLiveTime > 0.0f ? p.segmentLiveTime : INFINITY;
    m_fade.additive = m_blendMode == 3 || m_blendMode == 8;
    const float growth = dt * p.sizeGrowSpeed;
    float* life = m_records.life.data();
    float* width = m_records.width.data();
    ForEachLiveRange(
        [&](int32_t begin, int32_t end)
        {
            for (int32_t r = begin; r < end; ++r)
            {
                life[r] = std::max(life[r] - dt, 0.0f);
                width[r] += growth;
            }
        });
    // The dead end stays while the one before it lives, so the ribbon fades into it.
    if (m_liveCount > 0 && life[Back(m_newest, m_liveCount - 1)] == 0.0f &&
        (m_liveCount == 1 || life[Back(m_newest, m_liveCount - 2)] == 0.0f))
        --m_liveCount;

    if (m_liveCount == 0 && m_selfDelete && g_RootScene != nullptr && GetParent() == g_RootScene)
        SetDeleteFlag(1);
}

void TailFX::Render(float t)
{
    if (m_liveCount < 2)
        return;
    Engine3D* engine = Root::Find<Engine3D>();
    RibbonBatch* batch = engine ? engine->GetRibbonBatch() : nullptr;
    const Camera* camera = ParticleCamera();
    if (batch == nullptr || camera == nullptr)
        return;
    engine->SetBlendMode(m_blendMode);
    engine->SetTexture(m_texture.Get(), 0);
    WriteRibbon(*batch, *camera, engine->GetNearPlane(), t);
}

void TailFX::WriteRibbon(RibbonBatch& batch, const Camera& camera, float nearPlane, float t)
{
    if (m_liveCount < 2)
        return;
    const Matrix4& interpolated = GetInterpolatedMatrix(t);
    if (m_running)
    {
        m_records.x[static_cast<size_t>(m_newest)] = interpolated.m[12];
        m_records.y[static_cast<size_t>(m_newest)] = interpolated.m[13];
        m_records.z[static_cast<size_t>(m_newest)] = interpolated.m[14];
    }

    // The texture's shimmer moves on with game time only, so a paused trail stands still.
    if (m_newTextureU)
    {
        m_textureU = static_cast<float>(Rand()) / static_cast<float>(kRandMax);
        m_newTextureU = 0;
    }
    // Every point is projected once, as the end of one piece and the start of the next, and every
    // piece's side offset is found, in loops of their own that the compiler turns into vector code.
    const Matrix4& view = camera.GetViewMatrix();
    const SegmentProjection projection;
    ProjectedPoints& points = Projected();
    points.Reserve(m_records.Size());
    const float* widths = m_records.width.data();
    ForEachLiveRange(
        [&](int32_t begin, int32_t end)
        {
            ProjectPoints(begin, end, m_records.x.data(), m_records.y.data(), m_records.z.data(), view,
                          projection.GetMatrix(), points.x.data(), points.y.data(), points.z.data(),
                          points.screenX.data(), points.screenY.data());
            BandSides(begin + 1, end, widths, points.z.data(), points.screenX.data(), points.screenY.data(),
                      points.sideX.data(), points.sideY.data());
            FadeColors(begin, end, points.color.data());
        });
    // The piece from record 0 back round the ring to the last record.
    if (m_liveCount > m_newest + 1)
    {
        const size_t last = static_cast<size_t>(m_records.Size() - 1);
        BandSide(points.screenX[0], points.screenY[0], points.screenX[last], points.screenY[last],
                 RibbonWidth(widths[0], points.z[0]), points.sideX[0], points.sideY[0]);
    }

    const float* vx = points.x.data();
    const float* vy = points.y.data();
    const float* vz = points.z.data();
    // The pair across point r: r moved either way by the side offset of the piece from record 'piece'
    // (r itself for the first pair, the record before r for the others: the piece r ends).
    const auto put = [&](QuadVertex* out, int32_t piece, int32_t r, uint32_t color, float u)
    {
        const Vector3 point(vx[r], vy[r], vz[r]);
        const Vector3 side(points.sideX[static_cast<size_t>(piece)], points.sideY[static_cast<size_t>(piece)], 0.0f);
        out[0] = QuadVertex{point + side, color, u, 0.0f};
        out[1] = QuadVertex{point - side, color, u, 1.0f};
    };
    // The same where the piece from record to next has an end before the near plane, which cuts its band:
    // the pair across its start or its end.
    const auto putNear = [&](QuadVertex* out, int32_t record, int32_t next, bool atStart, uint32_t color, float u)
    {
        const Vector3 start(vx[record], vy[record], vz[record]);
        const Vector3 end(vx[next], vy[next], vz[next]);
        Vector3 corners[4];
        projection.Corners(start, Vector3(points.screenX[record], points.screenY[record], 0.0f), end,
                           Vector3(points.screenX[next], points.screenY[next], 0.0f),
                           RibbonWidth(widths[record], start.z), true, corners);
        out[0] = QuadVertex{corners[atStart ? 0 : 1], color, u, 0.0f};
        out[1] = QuadVertex{corners[atStart ? 2 : 3], color, u, 1.0f};
    };
    const uint32_t* colors = points.color.data();
    // Pair 0 is the start of the first piece, pair i the end of piece i - 1, whose start is pair i - 1:
    // the pieces join. The u runs 1 - u, u, ... by the same steps as the pieces' ends would.
    const int32_t last = m_liveCount - 1;
    const int32_t most = batch.GetMaxPoints();
    const int32_t lastRecord = m_records.Size() - 1;
    int32_t pair = 0;
    int32_t record = m_newest;
    int32_t previous = m_newest;
    float pairU = 1.0f - m_textureU;
    // A ribbon longer than the batch takes goes in parts, each starting with the pair the last ended with.
    while (pair < last)
    {
        const int32_t count = std::min(m_liveCount - pair, most);
        QuadVertex* out = batch.Add(count);
        if (out == nullptr)
            return;
        for (int32_t k = 0; k < count; ++k, out += 2)
        {
            if (k > 0)
            {
                previous = record;
                record = record > 0 ? record - 1 : lastRecord;
                pairU = 1.0f - pairU;
            }
            const int32_t i = pair + k;
            const uint32_t color = i < last ? colors[record] : 0;
            if (i == 0)
            {
                const int32_t next = Back(record, 1);
                if (vz[record] < nearPlane || vz[next] < nearPlane)
                    putNear(out, record, next, true, color, pairU);
                else
                    put(out, record, record, color, pairU);
            }
            else if (vz[previous] < nearPlane || vz[record] < nearPlane)
                putNear(out, previous, record, false, color, pairU);
            else
                put(out, previous, record, color, pairU);
        }
        pair += count - 1;
    }
}
