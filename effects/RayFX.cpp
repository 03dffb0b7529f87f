/*
 * Makes layered rays from description files and keeps them moving with the scene. LoadRayFx reads
 * a file into a list of layers, caches the list under the file's name and builds one RayFX per
 * layer. RayStripFX::Update then ages the strip, blends its colour and width through the cycle and
 * scrolls the texture. The anchors hold the ends in the scene, and FollowAnchors copies their
 * world positions back into the strip when they have moved.
 */
#include "effects/RayFX.h"

#include "core/INIFile.h"
#include "core/Log.h"
#include "effects/DescriptionCache.h"
#include "effects/EffectRandom.h"
#include "engine/RootScene.h"
#include "engine/SceneObject.h"
#include "engine/TextureManager.h"
#include "game/Root.h"

#include <string>
#include <vector>

namespace
{
// Each layer becomes a ray of its own on every LoadRayFx call, so this bounds the objects one call
// can make.
constexpr int32_t kMaxRayLayers = 10;

// One layer of a ray description, section "RAYFX_<i>".
struct RayLayer
{
    String textureName;
    int32_t segmentsInTexture = 1;
    int32_t skipSegments = 0;
    int32_t useSegments = 1;
    float segmentLength = 1.0f;
    bool isAddBlend = false;
    // 0, the default, makes an endless ray.
    float lifeTime = 0.0f;
    float animationPeriod = 0.0f;
    // The x, y and z parts are the start, middle and end widths of the cycle.
    Vector3 widths{1.0f, 1.0f, 1.0f};
    uint32_t startColor = 0xFFFFFFFF;
    uint32_t middleColor = 0xFFFFFFFF;
    uint32_t endColor = 0xFFFFFFFF;
    float segmentSpeed = 0.0f;
};

// Layers are numbered from 1, so the first section is "RAYFX_1". A missing section gives a layer
// made of the defaults below.
RayLayer ReadRayLayer(const INIFile& ini, int32_t i)
{
    const std::string section = "RAYFX_" + std::to_string(i);
    const char* s = section.c_str();
    const Color white(1.0f, 1.0f, 1.0f, 1.0f);
    RayLayer layer;
    layer.textureName = ini.GetString(s, "TextureName", String());
    layer.segmentsInTexture = ini.GetInt(s, "TUV_SegmentsInTexture", 1);
    layer.skipSegments = ini.GetInt(s, "TUV_SkipSegments", 0);
    layer.useSegments = ini.GetInt(s, "TUV_UseSegments", 1);
    layer.segmentLength = ini.GetFloat(s, "TUV_LenghtOneSegment", 1.0f);
    layer.isAddBlend = ini.GetBool(s, "IsAddBlend", false);
    layer.lifeTime = ini.GetFloat(s, "LifeTime", 0.0f);
    layer.animationPeriod = ini.GetFloat(s, "AnimationPeriod", 0.0f);
    layer.widths = ini.GetVector(s, "WidthAnimation", Vector3(1.0f, 1.0f, 1.0f));
    // The colours are kept packed because SetColorAnimation takes them so and unpacks them for
    // blending.
    layer.startColor = ini.GetIntColor(s, "StartColor", white).ToARGB();
    layer.middleColor = ini.GetIntColor(s, "MiddleColor", white).ToARGB();
    layer.endColor = ini.GetIntColor(s, "EndColor", white).ToARGB();
    layer.segmentSpeed = ini.GetFloat(s, "SegmentSpeed", 0.0f);
    return layer;
}

// The ray descriptions read so far; kept for the whole run.
DescriptionCache<std::vector<RayLayer>>& RayCache()
{
    static DescriptionCache<std::vector<RayLayer>> cache;
    return cache;
}
} // namespace

// The age is left alone, so a new lifetime counts from when the strip began and not from this
// call.
void RayStripFX::SetLifeTime(float lifeTime, float period)
{
    m_lifeTime = lifeTime;
    m_period = period;
}

void RayStripFX::SetSegmentation(int32_t segmentsInTexture, int32_t skip, int32_t use, float segmentLength)
{
    // The number of strips used comes from a description file, so it passes the shared limit
    // before the base gets it.
    SetTextureSegments(segmentsInTexture, skip, LimitDescriptionCount(use, "RayStripFX TUV_UseSegments"));
    SetSegments(segmentLength, 0.0f);
}

void RayStripFX::SetWidthAnimation(float start, float middle, float end)
{
    m_widths[0] = start;
    m_widths[1] = middle;
    m_widths[2] = end;
    m_widthCycle = 1;
}

void RayStripFX::SetColorAnimation(uint32_t start, uint32_t middle, uint32_t end)
{
    m_colors[0].FromARGB(start);
    m_colors[1].FromARGB(middle);
    m_colors[2].FromARGB(end);
    m_colorCycle = 1;
}

void RayStripFX::SetColor(uint32_t color)
{
    // With the cycle left on, the next Update would overwrite the colour set here.
    m_colorCycle = 0;
    SegmentedLineFX::SetColor(color);
}

void RayStripFX::SetWidth(float width)
{
    m_widthCycle = 0;
    SegmentedLineFX::SetWidth(width);
}

void RayStripFX::Update(float dt)
{
    m_elapsed += dt;
    if (m_elapsed > m_lifeTime)
    {
        if (m_lifeTime > 0.0f)
        {
            // The strip is only flagged here, and the rest of the tick is skipped for it.
            SetDeleteFlag(1);
            return;
        }
        // An endless ray stands still at the phase of its lifetime.
        m_elapsed = m_lifeTime;
    }
    // A period of 0 means no cycle and must not reach the division.
    if (m_period != 0.0f)
    {
        // The first half of the cycle blends start to middle, the second middle to end, and d runs
        // from 0 to 1 within each half. A fraction of 0.75 gives from 1 and d 0.5, halfway between
        // middle and end.
        const float f = CycleFraction(m_elapsed / m_period);
        const int32_t from = f < 0.5f ? 0 : 1;
        const float d = f < 0.5f ? 2.0f * f : 2.0f * (f - 0.5f);
        // The base setter is named outright, here and for the width, because this class's own
        // setters would switch the cycle off after one tick.
        if (m_colorCycle)
            SegmentedLineFX::SetColor(m_colors[from].LerpToARGB(m_colors[from + 1], d));
        if (m_widthCycle)
            SegmentedLineFX::SetWidth(m_widths[from] + (m_widths[from + 1] - m_widths[from]) * d);
    }
    // This is reached by endless rays too, so their texture goes on scrolling while their cycle
    // stands still.
    if (m_segmentSpeed != 0.0f)
        SetTexturePhase(GetTexturePhase() + dt * m_segmentSpeed);
}

RayFX::RayFX(SceneObject& owner) : m_startAnchor(new SceneObject()), m_endAnchor(new SceneObject())
{
    // The destructor deletes both anchors, so no parent may own them as well.
    m_startAnchor->SetOwnedByParent(false);
    m_endAnchor->SetOwnedByParent(false);
    owner.AttachChild(m_startAnchor, 1);
    owner.AttachChild(m_endAnchor, 1);
}

RayFX::~RayFX()
{
    // The end anchor may hang under the start anchor: it goes first.
    delete m_endAnchor;
    delete m_startAnchor;
}

void RayFX::SetStart(const Vector3& point)
{
    // The strip takes the point as given, while the anchor reads it in its parent's space. Under a
    // moved parent the two differ until FollowAnchors puts the world position into the strip.
    RayStripFX::SetStart(point);
    m_startAnchor->SetPosition(point);
}

void RayFX::SetEnd(const Vector3& point)
{
    RayStripFX::SetEnd(point);
    m_endAnchor->SetPosition(point);
}

Vector3 RayFX::GetStart(float t) const
{
    const Matrix4& m = m_startAnchor->GetInterpolatedMatrix(t);
    // Elements 12 to 14 are the translation of the matrix, here the anchor's position at fraction
    // t between ticks.
    return {m.m[12], m.m[13], m.m[14]};
}

Vector3 RayFX::GetEnd(float t) const
{
    const Matrix4& m = m_endAnchor->GetInterpolatedMatrix(t);
    return {m.m[12], m.m[13], m.m[14]};
}

bool RayFX::NeedsRebuild() const
{
    // Both ends must have stood still before the base may decide; one moved anchor is enough to
    // rebuild.
    if (m_startAnchor->IsUnchangedSinceRecord() && m_endAnchor->IsUnchangedSinceRecord())
        return RayStripFX::NeedsRebuild();
    return true;
}

void RayFX::FollowAnchors()
{
    // The base setters are used on purpose: RayFX::SetStart would write this world position into
    // the anchor as a local one and shift it under any moved parent.
    if (!m_startAnchor->IsUnchangedSinceRecord())
        RayStripFX::SetStart(m_startAnchor->GetWorldPosition());
    if (!m_endAnchor->IsUnchangedSinceRecord())
        RayStripFX::SetEnd(m_endAnchor->GetWorldPosition());
}

int32_t LoadRayFx(const char* name, SceneObject* parent, const Vector3& start, const Vector3& end)
{
    const std::string key = name != nullptr ? name : "";
    std::vector<RayLayer> layers;
    // The cache fills a local list, so the loop below works the same for a cached and a freshly
    // read description.
    if (!RayCache().Get(key, layers))
    {
        const std::string path = "data\\pfx\\RayFX\\" + key;
        INIFile ini;
        if (!ini.Load(path.c_str()))
        {
            LogError("LoadRayFx fail: error open file: %s\n", path.c_str());
            return 0;
        }
        // A missing Count reads as 0 and is refused like any other count out of range.
        const int32_t count = ini.GetInt("RAYFX", "Count", 0);
        if (count < 1 || count > kMaxRayLayers)
        {
            LogError("LoadRayFx fail: bad Count lines = %i\n", count);
            return 0;
        }
        for (int32_t i = 1; i <= count; ++i)
            layers.push_back(ReadRayLayer(ini, i));
        // Only a complete description is stored, so a file that failed is tried again on the next
        // call. Storing comes before the scene check, so the reading is kept even if no ray can be
        // made yet.
        RayCache().Add(key, layers);
    }
    if (g_RootScene == nullptr)
        return 0;
    SceneObject& world = g_RootScene->GetWorld();
    // Without a texture manager the rays are still made, only with no texture set.
    TextureManager* textures = Root::Find<TextureManager>();
    for (const RayLayer& layer : layers)
    {
        // The constructor hangs both anchors under the root scene; the next two calls place them
        // under the parent and under each other.
        auto* ray = new RayFX(*g_RootScene);
        (parent != nullptr ? parent : &world)->AttachChild(&ray->GetStartAnchor(), 1);
        ray->GetStartAnchor().AttachChild(&ray->GetEndAnchor(), 1);
        ray->SetStart(start);
        // The end anchor hangs under the start anchor, so its position is an offset: start (10, 0,
        // 0) and end (10, 0, 50) give (0, 0, 50).
        ray->SetEnd(end - start);
        if (!layer.textureName.IsEmpty() && textures != nullptr)
            ray->SetTexture(textures->GetTexture(layer.textureName.c_str(), 1, -1, 1));
        ray->SetSegmentation(layer.segmentsInTexture, layer.skipSegments, layer.useSegments,
                             layer.segmentLength);
        ray->SetBlendMode(layer.isAddBlend ? 3 : 6);
        ray->SetLifeTime(layer.lifeTime, layer.animationPeriod);
        // This and the next call switch the cycles on; a SetWidth or SetColor after them would
        // switch one off again.
        ray->SetWidthAnimation(layer.widths.x, layer.widths.y, layer.widths.z);
        ray->SetColorAnimation(layer.startColor, layer.middleColor, layer.endColor);
        ray->SetSegmentSpeed(layer.segmentSpeed);
    }
    return 1;
}
