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
    if (m_records.empty() || rebuild)
    {
        m_records.assign(
            static_cast<size_t>(LimitDescriptionCount(m_params.maxSegmentsCount, "TailFX segments")),
            TailSegment{});
        for (size_t i = 0; i + 1 < m_records.size(); ++i)
            m_records[i].next = &m_records[i + 1];
        m_free = m_records.empty() ? nullptr : &m_records[0];
        m_live = nullptr;
    }
    return !m_records.empty();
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

int32_t TailFX::GetLiveCount() const
{
    int32_t count = 0;
    for (const TailSegment* s = m_live; s != nullptr; s = s->next)
        ++count;
    return count;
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
        TailSegment* record = m_free;
        if (record != nullptr)
            m_free = record->next;
        else if (m_live != nullptr)
        {
            // All in use: the oldest becomes the newest.
            TailSegment** link = &m_live;
            while ((*link)->next != nullptr)
                link = &(*link)->next;
            record = *link;
            *link = nullptr;
        }
        if (record != nullptr)
        {
            record->next = m_live;
            m_live = record;
            record->color = p.segmentColor;
            record->life = m_newSegmentLife;
            record->position = position;
            record->width = p.segmentWidth;
        }
    }

    Color color;
    color.FromARGB(p.segmentColor);
    const bool additive = m_blendMode == 3 || m_blendMode == 8;
    TailSegment* previous = nullptr;
    for (TailSegment* s = m_live; s != nullptr; previous = s, s = s->next)
    {
        s->life = std::max(s->life - dt, 0.0f);
        // A trail whose segments live no time shows them dark.
        const float share = p.segmentLiveTime > 0.0f ? s->life / p.segmentLiveTime : 0.0f;
        if (additive)
            s->color = Color(0.0f, 0.0f, 0.0f, 1.0f).LerpToARGB(color, share);
        else
            s->color = Color(color.r, color.g, color.b, color.a * share).ToARGB();
        s->width += dt * p.sizeGrowSpeed;
        if (s->life == 0.0f && s->next == nullptr)
        {
            // The dead end stays while the one before it lives, so the ribbon fades into it.
            if (previous == nullptr || previous->life == 0.0f)
            {
                (previous ? previous->next : m_live) = nullptr;
                s->next = m_free;
                m_free = s;
            }
            break;
        }
    }

    if (m_live == nullptr && m_selfDelete && g_RootScene != nullptr && GetParent() == g_RootScene)
        SetDeleteFlag(1);
}

void TailFX::Render(float t)
{
    if (m_live == nullptr || m_live->next == nullptr)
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
        m_live->position = Vector3(interpolated.m[12], interpolated.m[13], interpolated.m[14]);

    const float u = static_cast<float>(Rand()) / static_cast<float>(kRandMax);
    const Matrix4& view = camera->GetViewMatrix();
    // Every point is projected once, as the end of one piece and the start of the next.
    const SegmentProjection projection;
    Vector3 start = view.TransformPoint(m_live->position);
    Vector3 startScreen = projection.Project(start);
    QuadVertex joint[2] = {};
    bool first = true;
    float startU = 1.0f - u;
    for (const TailSegment* record = m_live; record->next != nullptr; record = record->next)
    {
        const TailSegment* next = record->next;
        const Vector3 end = view.TransformPoint(next->position);
        const Vector3 endScreen = projection.Project(end);
        // Farther away the ribbon widens, so a distant trail stays visible; behind the camera it vanishes.
        const float width = record->width * std::clamp(1.0f + 0.02f * start.z, 0.0f, 6.0f);
        Vector3 corners[4];
        projection.Corners(start, startScreen, end, endScreen, width, true, corners);
        const float endU = 1.0f - startU;
        QuadVertex* quad = batch->NextQuad();
        if (first)
        {
            quad[0] = QuadVertex{corners[0], record->color, startU, 0.0f};
            quad[2] = QuadVertex{corners[2], record->color, startU, 1.0f};
            first = false;
        }
        else
        {
            quad[0] = joint[0];
            quad[2] = joint[1];
        }
        const uint32_t endColor = next->next != nullptr ? next->color : 0;
        quad[1] = QuadVertex{corners[1], endColor, endU, 0.0f};
        quad[3] = QuadVertex{corners[3], endColor, endU, 1.0f};
        joint[0] = quad[1];
        joint[1] = quad[3];
        start = end;
        startScreen = endScreen;
        startU = endU;
    }
    batch->Flush();
}
