#pragma once
// The chain of flare sprites a bright light throws across the screen: one on the
// light's screen position, the others on the line from there through the screen
// centre to the mirrored point. The flares fade in while the light is on screen
// and not hidden behind a mesh, and fade out otherwise. Drawn in "LAYER_LENSFLARE".
#include "core/Color.h"
#include "effects/PlaneSymbol.h"
#include "engine/SceneObject.h"

#include <cstdint>
#include <vector>

class LensFlare : public SceneObject, public PlaneSymbol
{
public:
    static constexpr float kFadeInSpeed = 6.6666675f;
    static constexpr float kFadeOutSpeed = 4.1666675f;

    // count quads showing cells 0 .. count - 1 of the texture (count -1: all cells); without enough
    // cells the message and no flares.
    LensFlare(SymbolTexture* texture, int32_t count, int32_t firstCell);
    ~LensFlare() override;
    using PlaneSymbol::SetPosition;
    using SceneObject::Render;
    using SceneObject::SetPosition;
    void UpdatePass1(float step) override;
    void UpdatePass3(float step) override;
    void Render(float t) override;

    // Places the flares for a light at (x, y) on the 800 x 600 virtual screen.
    void PlaceFlares(float x, float y);
    // The flares' places on the flare line, 0 on the light to 1 on the mirrored point.
    const std::vector<float>& GetPositions() const { return m_positions; }
    float GetBrightness() const { return m_brightness; }

private:
    // The interpolated world position of the light at t on the 800 x 600 screen; false when not in view.
    bool ProjectLight(float t, float& x, float& y) const;

    std::vector<float> m_positions;
    float m_lightX = 0.0f;
    float m_lightY = 0.0f;
    float m_brightness = 0.0f;
    Color m_previousColor{0.0f, 0.0f, 0.0f, 0.0f};
    Color m_currentColor{0.0f, 0.0f, 0.0f, 0.0f};
};
