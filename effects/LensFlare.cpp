/*
 * Lays a chain of quads on the line from a light's screen position through the screen centre, with
 * a brightness that follows whether the light can be seen. The constructor fixes each flare's
 * share of that line once. In a tick, UpdatePass1 has to save the colour before UpdatePass3
 * changes it, so that Render can blend the two at t. Render projects the light again and passes
 * the point to PlaceFlares before drawing.
 */
#include "effects/LensFlare.h"

#include "core/Log.h"
#include "engine/Camera.h"
#include "engine/LayerId.h"
#include "engine/LayerManager.h"
#include "engine/RootScene.h"
#include "engine/TextureResource.h"
#include "game/Root.h"

#include <algorithm>
#include <string>

LensFlare::LensFlare(SymbolTexture* texture, int32_t count, int32_t firstCell)
{
    SetKind(kSceneKindLensFlare);
    if (LayerManager* layers = Root::Find<LayerManager>())
    {
        layers->RemoveFromLayer(LAYER_PLANESYM, *this);
        layers->AddToLayer(LAYER_LENSFLARE, *this);
    }
    SetVisible(0);
    const int32_t cells = texture ? texture->GetCellCount() : 0;
    if (count == -1)
    {
        firstCell = 0;
        count = cells;
    }
    // The quads are made from characters 1 to count, which a text holds up to 255 of.
    if (cells < firstCell + count || count > 255 || count < 1)
    {
        LogError("LensFlare not created, LesnsCount too big\n");
        // m_positions stays empty here, which keeps UpdatePass3 from showing the object.
        return;
    }
    SetTexture(texture);
    std::string text;
    for (int32_t i = 1; i <= count; ++i)
        text.push_back(static_cast<char>(i));
    SetText(text.c_str(), 1);
    SetScreenScaling(true);
    SetBlendMode(3);

    // Each flare's distance from flare 0 when they are laid edge to edge, as a share of the last's.
    m_positions.assign(static_cast<size_t>(count), 0.0f);
    float previousHalf = 0.0f;
    for (int32_t j = 0; j < count; ++j)
    {
        // A flare counts as a circle whose diameter is the mean of its cell's width and height.
        // Diameters 100, 50 and 50 give 0, 75 and 125, which the division below turns into 0, 0.6
        // and 1.
        const float d = (texture->GetCellWidth(j) + texture->GetCellHeight(j)) * 0.5f;
        if (j > 0)
            m_positions[static_cast<size_t>(j)] =
                m_positions[static_cast<size_t>(j - 1)] + previousHalf + d * 0.5f;
        previousHalf = d * 0.5f;
    }
    // A single flare has 0 here, so the division is skipped.
    const float last = m_positions.back();
    if (last > 0.0f)
        for (float& position : m_positions)
            position /= last;
}

LensFlare::~LensFlare() = default;

void LensFlare::UpdatePass1(float)
{
    m_previousColor = m_currentColor;
}

bool LensFlare::ProjectLight(float t, float& x, float& y) const
{
    const Camera* camera = g_RootScene ? g_RootScene->GetCamera() : nullptr;
    if (camera == nullptr)
        return false;
    const Matrix4& matrix = GetInterpolatedMatrix(t);
    Vector3 screen;
    const bool inView = camera->WorldToScreen(Vector3(matrix.m[12], matrix.m[13], matrix.m[14]), screen);
    x = screen.x * 800.0f;
    y = screen.y * 600.0f;
    return inView;
}

void LensFlare::UpdatePass3(float step)
{
    // g_RootScene is not null on the right side, since ProjectLight returns false without it.
    const bool visible =
        ProjectLight(1.0f, m_lightX, m_lightY) && g_RootScene->IsPointUnoccluded(GetWorldPosition());
    m_brightness += visible ? step * kFadeInSpeed : -step * kFadeOutSpeed;
    m_brightness = std::clamp(m_brightness, 0.0f, 1.0f);
    SetVisible(m_brightness > 0.0f && !m_positions.empty() ? 1 : 0);
    m_currentColor = Color(m_brightness, m_brightness, m_brightness, 1.0f);
}

void LensFlare::PlaceFlares(float x, float y)
{
    // Twice the way to the centre reaches the mirrored point: from (200, 150) the step is (400,
    // 300), so share 0.5 falls on (400, 300) and share 1 on (600, 450).
    const float dx = (400.0f - x) * 2.0f;
    const float dy = (300.0f - y) * 2.0f;
    for (int32_t i = 0; i < GetQuadCount(); ++i)
    {
        float w = 0.0f;
        float h = 0.0f;
        GetSize(i, w, h);
        const float along = m_positions[static_cast<size_t>(i)];
        SetPosition(x + dx * along - w * 0.5f, y + dy * along - h * 0.5f, i);
    }
}

void LensFlare::Render(float t)
{
    if (!GetVisible())
        return;
    s_lensFlareDrawing = 1;
    ProjectLight(t, m_lightX, m_lightY);
    PlaceFlares(m_lightX, m_lightY);
    SetColor(m_previousColor.LerpToARGB(m_currentColor, t), -1);
    PlaneSymbol::Render(t);
    s_lensFlareDrawing = 0;
}
