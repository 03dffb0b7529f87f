/*
 * Turns the letter codes in a reference point's name into the settings of a glow, animates the
 * glows and draws them as textured quads. AddFlare parses the name once; after that UpdatePass3
 * moves the phases, colours and sizes, and Render reads them to write quads into the shared vertex
 * array. That array is resized to four vertices per flare whenever the list changes, so Render can
 * fill it without checking its length. A flare holds a plain pointer to its mesh and does not own
 * it, so the flares have to be removed before the mesh goes.
 */
#include "effects/FlareLayer.h"

#include "core/Cp1251.h"
#include "engine/Camera.h"
#include "engine/LayerId.h"
#include "engine/MeshObject.h"
#include "engine/RefPoint.h"
#include "engine/RootScene.h"
#include "engine/TextureManager.h"
#include "game/Root.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>

namespace
{
constexpr float kDefaultCycleSpeed = 10.0f;
// A blink is lit only past phase 0.95, where (1 - phase) * 20 maps the last twentieth of the cycle
// onto 1 down to 0. Results above 0.8 are lifted to 1: at phase 0.955 the 0.9 becomes full
// brightness, at 0.97 the 0.6 stays.
constexpr float kBlinkStart = 0.95f;
constexpr float kBlinkRise = 20.0f;
constexpr float kBlinkFullAbove = 0.8f;
// The most quads one draw of the shared buffers takes.

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The number written at text: an optional sign, digits and, when fractions are read, a point and
// more digits; 0 when nothing is readable. Exponents and other forms are not read.
double ReadCodeNumber(const char* text, bool fractions)
{
    const char* p = text;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    double value = 0.0;
    for (; IsDigit(*p); ++p)
        value = value * 10.0 + (*p - '0');
    if (fractions && *p == '.')
    {
        double scale = 0.1;
        for (++p; IsDigit(*p); ++p, scale *= 0.1)
            value += (*p - '0') * scale;
    }
    return negative ? -value : value;
}

// The text right after the first occurrence of the letter, or null when the name lacks it.
const char* AfterCode(const std::string& name, char letter)
{
    const size_t at = name.find(letter);
    return at == std::string::npos ? nullptr : name.c_str() + at + 1;
}

// The number after the letter when it lies in 0..100.
bool PercentCode(const std::string& name, char letter, double& value)
{
    const char* text = AfterCode(name, letter);
    if (text == nullptr)
        return false;
    // A letter with no number behind it reads as 0, which is in range, so a bare "S" sets the
    // speed to 0. The value is written even when the result is false, so callers use it only after
    // true.
    value = ReadCodeNumber(text, true);
    return value >= 0.0 && value <= 100.0;
}
} // namespace

GlowFlare::GlowFlare(const RefPoint& point, MeshObject& owner)
    : width(point.GetScale().x), height(point.GetScale().y), mesh(&owner)
{
    baseColor.FromARGB(point.GetColor());
    // Update never recolours steady flares or those with "C", so this copy is the colour they are
    // drawn with.
    currentColor = baseColor;
    const Matrix4& matrix = point.GetMatrix();
    position = Vector3(matrix.m[12], matrix.m[13], matrix.m[14]);
    ParseName(point.GetName().c_str());
}

void GlowFlare::ParseName(const char* text)
{
    std::string name = text ? text : "";
    if (name.empty())
        return;
    Cp1251::ToUpper(name);
    // The kind is only ever the digit right after the "T"; a name ending in "T" keeps its kind.
    if (const char* after = AfterCode(name, 'T'); after && *after >= '0' && *after <= '2')
        kind = *after - '0';
    // The default goes in before "S" is read, so an explicit code replaces it: T1 runs at 10
    // cycles a second, T1S20 at 2, and T1S0 stands still.
    if ((kind == kPulse || kind == kBlink) && speed == 0.0f)
        speed = kDefaultCycleSpeed;
    double value = 0.0;
    if (PercentCode(name, 'F', value))
        phaseOffset = static_cast<float>(value * 0.01);
    if (PercentCode(name, 'G', value))
        growth = static_cast<float>(value);
    if (name.find('R') != std::string::npos)
        animateSize = 1;
    if (name.find('C') != std::string::npos)
        constantColor = 1;
    if (PercentCode(name, 'S', value))
        speed = static_cast<float>(value * 0.1);
    if (const char* after = AfterCode(name, 'U'))
    {
        // Fractions are not read, so U3.5 picks cell 3. The upper bound is tested before the cast
        // because converting a double that int32_t cannot hold is undefined.
        value = ReadCodeNumber(after, false);
        if (value >= 0.0 && value <= INT_MAX)
            cell = static_cast<int32_t>(value);
    }
    phase = phaseOffset;
}

void GlowFlare::Update(float step)
{
    phase += speed * step;
    // Dropping just the whole cycles keeps the place within the cycle after a long step: 2.3
    // becomes 0.3.
    if (phase > 1.0f)
        phase -= std::floor(phase);
    float brightness = 0.0f;
    // A pulse falls from 1 at phase 0 to 0 at 0.5 and climbs back to 1 at the end, so the wrap
    // causes no jump.
    if (kind == kPulse)
        brightness = std::fabs(2.0f * phase - 1.0f);
    else if (kind == kBlink)
    {
        if (phase > kBlinkStart)
        {
            brightness = (1.0f - phase) * kBlinkRise;
            if (brightness > kBlinkFullAbove)
                brightness = 1.0f;
        }
    }
    else
        return;
    if (!constantColor)
        currentColor = Color(baseColor.r * brightness, baseColor.g * brightness, baseColor.b * brightness,
                             baseColor.a * brightness);
    if (animateSize)
        sizeFactorX = sizeFactorY = brightness;
}

FlareLayer::FlareLayer() : LayerItem(LAYER_PARTICLES)
{
    SetVisible(1);
    if (TextureManager* textures = Root::Find<TextureManager>())
        m_texture.Set(textures->GetTexture(kTextureName, 2, -1, 1));
    LoadTUV(m_cells, kCellFile);
}

FlareLayer::~FlareLayer() = default;

bool FlareLayer::AddFlare(const RefPoint& point, MeshObject& mesh)
{
    // The flares of one mesh stand together, so that Render builds each mesh's matrix once.
    auto place = std::find_if(m_flares.rbegin(), m_flares.rend(),
                              [&mesh](const GlowFlare& flare) { return flare.mesh == &mesh; });
    // The reverse search stops at the mesh's last flare, and base() points just past it: with
    // flares of meshes A, A, B, a new one for A goes in at index 2.
    m_flares.insert(place == m_flares.rend() ? m_flares.end() : place.base(), GlowFlare(point, mesh));
    m_vertices.Resize(4 * static_cast<int32_t>(m_flares.size()), false);
    return true;
}

bool FlareLayer::RemoveFlares(const MeshObject& mesh)
{
    return RemoveFlaresIf([&mesh](const GlowFlare& flare) { return flare.mesh == &mesh; });
}

bool FlareLayer::RemoveFlaresUnder(const SceneObject& node)
{
    return RemoveFlaresIf(
        [&node](const GlowFlare& flare)
        {
            // The walk starts at the parent, so flares on the node itself are not matched. It
            // reads each flare's mesh, so the meshes must still exist and be linked to their
            // parents.
            for (const SceneObject* above = flare.mesh->GetParent(); above != nullptr; above = above->GetParent())
            {
                if (above == &node)
                    return true;
            }
            return false;
        });
}

bool FlareLayer::RemoveFlaresIf(const std::function<bool(const GlowFlare&)>& goes)
{
    const size_t before = m_flares.size();
    // The remaining flares keep their order, so those of one mesh stay adjacent.
    std::erase_if(m_flares, goes);
    if (m_flares.size() == before)
        return false;
    m_vertices.Resize(4 * static_cast<int32_t>(m_flares.size()), false);
    return true;
}

void FlareLayer::UpdatePass3(float step)
{
    for (GlowFlare& flare : m_flares)
        flare.Update(step);
}

void FlareLayer::BuildQuad(const GlowFlare& flare, const Matrix4& meshToCamera, int32_t slot)
{
    const Vector3 centre = meshToCamera.TransformPoint(flare.position);
    float w = flare.width * flare.sizeFactorX;
    float h = flare.height * flare.sizeFactorY;
    // The size grows with the logarithm of the depth: growth 10 at depth 7 gives log2(8) = 3 and a
    // factor of 7. A growth of 0 gives a factor of 1. Skipping depths of 0 or less keeps the
    // logarithm's argument from falling below 1.
    if (flare.growth != 1.0f && centre.z > 0.0f)
    {
        const float g = std::log2(centre.z * flare.growth * 0.1f + 1.0f);
        w *= 2.0f * g + 1.0f;
        h *= 2.0f * g + 1.0f;
    }
    TexRect rect;
    // A cell outside the loaded table leaves the rectangle at its defaults instead of indexing
    // past m_cells.
    if (flare.cell >= 0 && flare.cell < GetCellCount())
        rect = m_cells[static_cast<size_t>(flare.cell)];
    const float uv[8] = {rect.u1, rect.v1, rect.u2, rect.v2, rect.u3, rect.v3, rect.u4, rect.v4};
    Engine3D::BuildQuad(&m_vertices[4 * slot], centre, w, h, 0.0f, flare.currentColor.ToARGB(), uv);
}

void FlareLayer::Render(float t)
{
    // Cleared first, so that a Render which returns early reports no flares.
    m_drawnCount = 0;
    const Camera* camera = g_RootScene ? g_RootScene->GetCamera() : nullptr;
    if (m_flares.empty() || camera == nullptr)
        return;
    const MeshObject* cachedMesh = nullptr;
    Matrix4 meshToCamera;
    for (const GlowFlare& flare : m_flares)
    {
        const MeshObject& mesh = *flare.mesh;
        if (!mesh.LayerItem::GetVisible() || !mesh.IsVisibleFlag())
            continue;
        if (&mesh != cachedMesh)
        {
            meshToCamera = mesh.GetInterpolatedMatrix(t);
            meshToCamera *= camera->GetViewMatrix();
            cachedMesh = &mesh;
        }
        // The counter doubles as the slot. Skipped flares take none, so the quads stay contiguous
        // from the start of the array and go out in one Append.
        BuildQuad(flare, meshToCamera, m_drawnCount++);
    }

    Engine3D* engine = Root::Find<Engine3D>();
    QuadBatch* batch = engine ? engine->GetQuadBatch() : nullptr;
    if (m_drawnCount == 0 || batch == nullptr)
        return;
    engine->SetTexture(m_texture.Get(), 0);
    engine->SetBlendMode(3);
    // More flares than the batch holds go in several draws rather than none.
    batch->Append(m_vertices.GetData(), m_drawnCount);
    batch->Flush();
}
