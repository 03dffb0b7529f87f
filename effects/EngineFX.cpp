/*
 * Turns an engine description and a size into three quads and an optional child particle system,
 * all driven by one power value. Init writes the texture coordinates; SetPower stores a target,
 * and Update moves the power towards it and derives the glow, the cross and the exhaust's particle
 * life from it. FillVertices copies these stored results into positions and colours, which is why
 * Update clears m_verticesValid. Init runs again whenever the description is changed or restored,
 * so it must cope with an engine already in use.
 */
#include "effects/EngineFX.h"

#include "core/INIFile.h"
#include "core/Quaternion.h"
#include "core/TimeManager.h"
#include "effects/ParticleSystem2.h"
#include "engine/Camera.h"
#include "engine/LayerId.h"
#include "engine/RootScene.h"
#include "engine/SceneObjectKind.h"
#include "engine/TextureManager.h"
#include "game/Root.h"

#include <algorithm>

namespace
{
// The cross's eight corners along the local z axis, by their factors of the widths and the length.
constexpr float kCrossCorners[8][3] = {{-0.5f, 0.0f, 0.0f}, {-0.5f, 0.0f, 1.0f}, {0.5f, 0.0f, 0.0f},
                                       {0.5f, 0.0f, 1.0f},  {0.0f, 0.5f, 0.0f},  {0.0f, 0.5f, 1.0f},
                                       {0.0f, -0.5f, 0.0f}, {0.0f, -0.5f, 1.0f}};
// Texture coordinates: the glow on the upper half of the texture, the cross on the lower half.
constexpr float kGlowUV[8] = {0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.5f, 1.0f, 0.5f};
// In the corner order of kCrossCorners, u runs along the length (0 at the engine, 1 at the far
// end) and v across the width. Both cross quads share these four pairs.
constexpr float kCrossUV[8] = {0.0f, 0.5f, 1.0f, 0.5f, 0.0f, 1.0f, 1.0f, 1.0f};
} // namespace

DescriptionCache<EngineFXProperties>& EngineFXProperties::Cache()
{
    // Built on the first call and shared by every description after that.
    static DescriptionCache<EngineFXProperties> cache;
    return cache;
}

void EngineFXProperties::Read(const INIFile& ini, const char* section)
{
    // Defaults come from a fresh description, not from the current values, so a missing key resets
    // its member.
    const EngineFXProperties d;
    textureName = ini.GetString(section, "textureName", d.textureName);
    partSystemName = ini.GetString(section, "partSystemName", d.partSystemName);
    powerChangeSpeed = ini.GetFloat(section, "powerChangeSpeed", d.powerChangeSpeed);
    strickColor = ini.GetIntColor(section, "strickColor", d.strickColor);
    strickFadeK = ini.GetFloat(section, "strickFadeK", d.strickFadeK);
    strickSizeScale = ini.GetFloat(section, "strickSizeScale", d.strickSizeScale);
    strickXSizeScale = ini.GetFloat(section, "strickXSizeScale", d.strickXSizeScale);
    crossSizeScale = ini.GetFloat(section, "crossSizeScale", d.crossSizeScale);
    crossStartColor = ini.GetIntColor(section, "crossStartColor", d.crossStartColor);
    crossEndColor = ini.GetIntColor(section, "crossEndColor", d.crossEndColor);
}

EngineFX::EngineFX() : ParticleFX(LAYER_PARTICLES)
{
    SetKind(kSceneKindGlow);
}

EngineFX::~EngineFX()
{
    delete m_exhaust;
}

// Reused by ChangeProperties and RestoreProperties: the fade restarts at 0 and the exhaust is
// rebuilt, while power and target power carry over.
bool EngineFX::Init(const EngineFXProperties& properties, const Vector3& size)
{
    m_properties = properties;
    m_size = size;
    m_largestWidth = std::max(size.x, size.y);
    m_radius = size.z;
    GetBounds().outer.radius = m_largestWidth * 0.5f;
    GetBounds().outer.centre = Vector3::kZero;
    m_fade = 0.0f;
    m_glowCentre = Vector3::kZero;

    TextureManager* textures = Root::Find<TextureManager>();
    m_texture.Set(textures ? textures->GetTexture(m_properties.textureName.c_str(), 2, -1, 1) : nullptr);
    m_blendMode = 8;
    AllocParticles(3, false);
    for (int32_t k = 0; k < 4; ++k)
    {
        m_vertices[k].u = kGlowUV[2 * k];
        m_vertices[k].v = kGlowUV[2 * k + 1];
        // Vertices 0 to 3 belong to the glow, 4 to 7 and 8 to 11 to the cross; FillVertices and
        // DrawQuads rely on this order.
        for (int32_t quad = 1; quad < 3; ++quad)
        {
            m_vertices[4 * quad + k].u = kCrossUV[2 * k];
            m_vertices[4 * quad + k].v = kCrossUV[2 * k + 1];
        }
    }
    m_count = 3;

    // The pointer is cleared at once because both early returns below leave the engine without an
    // exhaust, and the other methods test it for null.
    delete m_exhaust;
    m_exhaust = nullptr;
    if (m_properties.partSystemName.IsEmpty())
        return true;
    ParticleSystem2Properties exhaust;
    if (!exhaust.Init(m_properties.partSystemName.c_str()))
        return true;
    // An exhaust that stood still would never emit: it gets no life per power instead of 1/0.
    m_particleLifePerPower = exhaust.startSpeed != 0.0f ? size.z / exhaust.startSpeed : 0.0f;
    // The exhaust lives as long as its engine, which deletes it: its emitter never ends.
    exhaust.emiterLiveTime = -1.0f;
    // Particle life is the cross length over the start speed, so at that speed a particle just
    // covers the cross: length 10 and speed 5 give 2 seconds at full power, 1 second at half.
    exhaust.emiterLiveTimeSpread = 0.0f;
    m_exhaust = new ParticleSystem2();
    m_exhaust->Init(exhaust, 0);
    AttachChild(m_exhaust, 1);
    ParticleSystem2Properties& own = m_exhaust->GetProperties();
    // No particle life until Update sets one from the power. The description's sizes and spawn
    // area count in units of the largest width: with widths 2 and 3, a startSize of 0.5 becomes
    // 1.5.
    own.particleLiveTime = 0.0f;
    own.startSize *= m_largestWidth;
    own.startSizeSpread *= m_largestWidth;
    own.spawnArea = own.spawnArea * m_largestWidth;
    return true;
}

// An immediate 0.7 sets the power to 0.699 and leaves the last thousandth to Update. An immediate
// 0 gives -0.001, which is not yet idle, so Update still takes its active branch before the engine
// can go idle.
bool EngineFX::SetPower(float power, bool immediate)
{
    m_targetPower = std::clamp(power, 0.0f, 1.0f);
    if (immediate)
        m_power = m_targetPower - 0.001f;
    return true;
}

bool EngineFX::ChangeProperties(const EngineFXProperties& properties, bool forget)
{
    if (forget)
        m_savedProperties.reset();
    // Only the first change saves: going from A to B to C keeps A, unless forget drops it, in
    // which case B is saved.
    if (m_savedProperties == nullptr)
        m_savedProperties = std::make_unique<EngineFXProperties>(m_properties);
    return Init(properties, m_size);
}

bool EngineFX::RestoreProperties()
{
    if (m_savedProperties == nullptr)
        return false;
    // Moving the description out empties the member, so a second restore returns false, and the
    // local keeps it alive while Init copies it.
    const std::unique_ptr<EngineFXProperties> saved = std::move(m_savedProperties);
    return Init(*saved, m_size);
}

void EngineFX::Update(float dt)
{
    // The exact comparison works because min and max below land on the target itself. The update
    // that reaches 0 still counts as active; the next one turns idle and leaves glow and cross as
    // they were.
    if (m_targetPower == 0.0f && m_power == 0.0f)
        m_idle = 1;
    else
    {
        m_idle = 0;
        // powerChangeSpeed is power per second: at speed 2 and a dt of 0.1 the step is 0.2, so 0.9
        // on its way to 1 stops at 1.
        const float step = dt * m_properties.powerChangeSpeed;
        if (m_targetPower > m_power)
            m_power = std::min(m_power + step, m_targetPower);
        else
            m_power = std::max(m_power - step, m_targetPower);
        UpdateGlow();
        m_crossLength = m_size.z * m_power;
        m_crossColor = m_properties.crossStartColor.LerpToARGB(m_properties.crossEndColor, m_power);
        if (m_exhaust != nullptr)
            m_exhaust->GetProperties().particleLiveTime = m_particleLifePerPower * m_power;
        m_verticesValid = 0;
    }
    const int32_t visible = !m_idle && m_shown ? 1 : 0;
    LayerItem::SetVisible(visible);
    // Acts only when the visibility changes. Clearing the particles on hiding keeps old ones from
    // reappearing in mid-flight when the exhaust is shown again.
    if (m_exhaust != nullptr && m_exhaust->LayerItem::GetVisible() != visible)
    {
        m_exhaust->LayerItem::SetVisible(visible);
        if (!visible)
            m_exhaust->ClearParticles();
    }
}

// Without a camera or time manager the last fade and size stay in use.
void EngineFX::UpdateGlow()
{
    const Camera* camera = ParticleCamera();
    const TimeManager* time = Root::Find<TimeManager>();
    if (camera != nullptr && time != nullptr)
    {
        const Vector3 toEngine = GetWorldPosition() - camera->GetWorldPosition();
        const Vector3 exhaustAxis = GetWorldRotation().GetAxisZ();
        const Vector3 intoEngine = -exhaustAxis;
        const Vector3 view = camera->GetWorldRotation().GetAxisZ();
        const float t = time->GetTickStep();
        // The dot product is positive when the camera is on the exhaust side, looking from there
        // towards the engine point. Fading in runs twice as fast as fading out: with strickFadeK 6
        // it takes 1/12 second against 1/6.
        if (intoEngine.Dot(toEngine) >= 0.0f && g_RootScene->IsPointVisible(GetWorldPosition(), 0.0f))
            m_fade += 2.0f * t * m_properties.strickFadeK;
        else
            m_fade -= t * m_properties.strickFadeK;
        m_fade = std::clamp(m_fade, 0.0f, 1.0f);
        if (m_fade > 0.0f)
        {
            const float length = toEngine.Length();
            const Vector3 direction = length > 0.0f ? toEngine * (1.0f / length) : Vector3::kZero;
            // The bonus starts when the engine is within about 26 degrees of the view axis (cosine
            // 0.9) and reaches 0.1 at the centre. Seen head-on at full power, the terms are 0.2 +
            // 0.5 + 0.3 = 1, so the size is then the largest width times strickSizeScale.
            const float bonus = std::max(view.Dot(direction) - 0.9f, 0.0f);
            m_glowSize = (bonus * 10.0f * 0.2f + m_power * 0.5f + view.Dot(intoEngine) * 0.3f) *
                         m_largestWidth * m_properties.strickSizeScale;
        }
        else
            m_glowSize = 0.0f;
    }
    // Moves the glow out along the exhaust axis by a tenth of its size.
    m_glowCentre.z = m_glowSize * 0.1f;
    m_glowColor = Color(0.0f, 0.0f, 0.0f, 1.0f).LerpToARGB(m_properties.strickColor, m_fade);
}

int32_t EngineFX::FillVertices(const Matrix4& matrix)
{
    // Only the glow's centre goes through the matrix; its size is passed on as it stands.
    Vector3 corners[4];
    ComputeRotatedRectCorners(matrix.TransformPoint(m_glowCentre), m_properties.strickXSizeScale * m_glowSize,
                              m_glowSize, 0.0f, corners);
    for (int32_t k = 0; k < 4; ++k)
    {
        m_vertices[k].position = corners[k];
        m_vertices[k].color = m_glowColor;
    }
    const float width = m_size.x * m_properties.crossSizeScale;
    const float height = m_size.y * m_properties.crossSizeScale;
    for (int32_t k = 0; k < 8; ++k)
    {
        // With size (2, 3, 10), crossSizeScale 1 and power 0.5, the quads reach 1 to each side in
        // x, 1.5 in y and 5 along z.
        const Vector3 local(kCrossCorners[k][0] * width, kCrossCorners[k][1] * height,
                            kCrossCorners[k][2] * m_crossLength);
        m_vertices[4 + k].position = matrix.TransformPoint(local);
        m_vertices[4 + k].color = m_crossColor;
    }
    return UploadVertices();
}

int32_t EngineFX::DrawQuads(int32_t n, int32_t first)
{
    Engine3D* engine = Root::Find<Engine3D>();
    // Starts at 1 so that a skipped glow does not count as a failed draw.
    int32_t glow = 1;
    if (m_fade > 0.0f && engine != nullptr)
    {
        // Drawn without depth test, the camera-facing quad is not cut by geometry around the
        // engine; hiding it is left to the fade. The test comes back on before the cross, which
        // needs it.
        engine->SetZEnable(false);
        glow = ParticleFX::DrawQuads(1, 0);
        engine->SetZEnable(true);
    }
    const int32_t cross = ParticleFX::DrawQuads(n - 1, first + 1);
    return glow && cross ? 1 : 0;
}
