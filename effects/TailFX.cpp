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

namespace
{
// A frame's camera-space points and their projections, by record index; one set serves every trail,
// since trails draw one after another, and it only grows, to the longest trail.
struct ProjectedPoints
{
    std::vector<float> x, y, z, screenX, screenY;

    void Reserve(int32_t n)
    {
        if (static_cast<size_t>(n) <= x.size())
            return;
        for (std::vector<float>* values : {&x, &y, &z, &screenX, &screenY})
            values->resize(static_cast<size_t>(n));
    }
};

ProjectedPoints& Projected()
{
    static ProjectedPoints points;
    return points;
}

// The camera-space points (view) and their projections (SegmentProjection::Project) of the records
// [begin, end), in a loop over arrays that do not overlap, which the compiler turns into vector code.
void ProjectPoints(int32_t begin, int32_t end, const float* __restrict x, const float* __restrict y,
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
} // namespace

void TailFX::Records::Assign(int32_t n)
{
    for (std::vector<float>* values : {&x, &y, &z, &width, &life})
        values->assign(static_cast<size_t>(n), 0.0f);
    color.assign(static_cast<size_t>(n), 0u);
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

TailSegment TailFX::GetLiveSegment(int32_t i) const
{
    const size_t r = static_cast<size_t>(Back(m_newest, i));
    TailSegment segment;
    segment.color = m_records.color[r];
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
            m_records.color[r] = p.segmentColor;
            m_records.life[r] = m_newSegmentLife;
            m_records.x[r] = position.x;
            m_records.y[r] = position.y;
            m_records.z[r] = position.z;
            m_records.width[r] = p.segmentWidth;
        }
    }

    Color color;
    color.FromARGB(p.segmentColor);
    const bool additive = m_blendMode == 3 || m_blendMode == 8;
    // A trail whose segments live no time shows them dark: their share of it is 0.
    const float lifeTime = p.segmentLiveTime > 0.0f ? p.segmentLiveTime : INFINITY;
    const float growth = dt * p.sizeGrowSpeed;
    float* life = m_records.life.data();
    float* width = m_records.width.data();
    uint32_t* colors = m_records.color.data();
    ForEachLiveRange(
        [&](int32_t begin, int32_t end)
        {
            for (int32_t r = begin; r < end; ++r)
            {
                life[r] = std::max(life[r] - dt, 0.0f);
                width[r] += growth;
            }
            if (additive)
                for (int32_t r = begin; r < end; ++r)
                    colors[r] = Color(0.0f, 0.0f, 0.0f, 1.0f).LerpToARGB(color, life[r] / lifeTime);
            else
                for (int32_t r = begin; r < end; ++r)
                    colors[r] = Color(color.r, color.g, color.b, color.a * (life[r] / lifeTime)).ToARGB();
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
    QuadBatch* batch = engine ? engine->GetQuadBatch() : nullptr;
    const Camera* camera = ParticleCamera();
    if (batch == nullptr || camera == nullptr)
        return;
    engine->SetBlendMode(m_blendMode);
    engine->SetTexture(m_texture.Get(), 0);
    const Matrix4& interpolated = GetInterpolatedMatrix(t);
    if (m_running)
    {
        m_records.x[static_cast<size_t>(m_newest)] = interpolated.m[12];
        m_records.y[static_cast<size_t>(m_newest)] = interpolated.m[13];
        m_records.z[static_cast<size_t>(m_newest)] = interpolated.m[14];
    }

    const float u = static_cast<float>(Rand()) / static_cast<float>(kRandMax);
    // Every point is projected once, as the end of one piece and the start of the next, in a loop
    // of its own that the compiler turns into vector code.
    const Matrix4& view = camera->GetViewMatrix();
    const SegmentProjection projection;
    ProjectedPoints& points = Projected();
    points.Reserve(m_records.Size());
    ForEachLiveRange(
        [&](int32_t begin, int32_t end)
        {
            ProjectPoints(begin, end, m_records.x.data(), m_records.y.data(), m_records.z.data(), view,
                          projection.GetMatrix(), points.x.data(), points.y.data(), points.z.data(),
                          points.screenX.data(), points.screenY.data());
        });

    const auto at = [&points](int32_t r, Vector3& point, Vector3& screen)
    {
        point = Vector3(points.x[r], points.y[r], points.z[r]);
        screen = Vector3(points.screenX[r], points.screenY[r], 0.0f);
    };
    int32_t record = m_newest;
    Vector3 start;
    Vector3 startScreen;
    at(record, start, startScreen);
    // The quad before, whose end vertices start the next one (a full batch draws and starts again at
    // its first quad, so the last one stays in place).
    const QuadVertex* previous = nullptr;
    float startU = 1.0f - u;
    for (int32_t i = 1; i < m_liveCount; ++i)
    {
        const int32_t next = Back(record, 1);
        Vector3 end;
        Vector3 endScreen;
        at(next, end, endScreen);
        // Farther away the ribbon widens, so a distant trail stays visible; behind the camera it vanishes.
        const float width =
            m_records.width[static_cast<size_t>(record)] * std::clamp(1.0f + 0.02f * start.z, 0.0f, 6.0f);
        Vector3 corners[4];
        projection.Corners(start, startScreen, end, endScreen, width, true, corners);
        const float endU = 1.0f - startU;
        QuadVertex* quad = batch->NextQuad();
        if (previous == nullptr)
        {
            const uint32_t startColor = m_records.color[static_cast<size_t>(record)];
            quad[0] = QuadVertex{corners[0], startColor, startU, 0.0f};
            quad[2] = QuadVertex{corners[2], startColor, startU, 1.0f};
        }
        else
        {
            quad[0] = previous[1];
            quad[2] = previous[3];
        }
        const uint32_t endColor = i + 1 < m_liveCount ? m_records.color[static_cast<size_t>(next)] : 0;
        quad[1] = QuadVertex{corners[1], endColor, endU, 0.0f};
        quad[3] = QuadVertex{corners[3], endColor, endU, 1.0f};
        previous = quad;
        record = next;
        start = end;
        startScreen = endScreen;
        startU = endU;
    }
    batch->Flush();
}
