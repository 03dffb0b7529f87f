#pragma once
// Colour effects on a text symbol (one quad per character): a highlight that
// sweeps along the characters, and a fade between the font colour and an effect
// colour. The font's colour is the text's normal colour.

#include "core/Color.h"
#include "gui/GUIFX.h"

#include <cstdint>
#include <memory>

class GUIFont;
class PlaneSymbol;

class GUITextFX : public GUIFX
{
public:
    // Kinds.
    static constexpr int32_t kKindBase = 0;
    static constexpr int32_t kKindHilight = 1;
    static constexpr int32_t kKindFlash = 2;

    // Reads "FX_Color" (absent: the effect colour stays), then the timing keys; false without a
    // file or section name.
    bool LoadFromINI(const INIFile* ini, const char* section) override;
    // Takes the non-null symbol and font, schedules the first run and zeroes the run time; 1.
    virtual int32_t Bind(PlaneSymbol* symbol, GUIFont* font);
    // A new effect of the same kind and settings bound to the same symbol and font; null for the base.
    virtual std::unique_ptr<GUITextFX> Clone() const { return nullptr; }

    int32_t GetKind() const { return m_kind; }
    PlaneSymbol* GetSymbol() const { return m_symbol; }
    GUIFont* GetFont() const { return m_font; }
    const Color& GetEffectColor() const { return m_effectColor; }
    void SetEffectColor(const Color& color) { m_effectColor = color; }

protected:
    explicit GUITextFX(int32_t kind, const Color& effectColor) : m_kind(kind), m_effectColor(effectColor) {}
    // Colours quad i (-1: every quad) of the symbol.
    void ColorQuads(const Color& color, int32_t i) const;
    // The font's colour: the text's normal colour.
    Color NormalColor() const;
    // Copies the effect colour and the timing settings into a clone.
    void CopyInto(GUITextFX& clone) const;

    int32_t m_kind;
    PlaneSymbol* m_symbol = nullptr; // not owned
    GUIFont* m_font = nullptr;       // not owned
    Color m_effectColor;
};

// The effect colour moves along the text one character a step, its neighbours half lit.
class GUITextFX_Hilight final : public GUITextFX
{
public:
    GUITextFX_Hilight() : GUITextFX(kKindHilight, Color(0.0f, 0.0f, 0.0f, 1.0f)) {}
    // Runs one highlight step whenever one is due; true when it did.
    bool Update(float step) override;
    // Binds and starts the sweep from the beginning.
    int32_t Bind(PlaneSymbol* symbol, GUIFont* font) override;
    std::unique_ptr<GUITextFX> Clone() const override;

    int32_t GetPosition() const { return m_position; }

private:
    // Moves the highlight one character on; the run finishes once it has passed the end.
    void Step();

    int32_t m_position = 0;
};

// The text fades component by component, 0.05 a step, from the effect colour to the font colour
// (or there and back).
class GUITextFX_Flash final : public GUITextFX
{
public:
    GUITextFX_Flash() : GUITextFX(kKindFlash, Color(1.0f, 1.0f, 1.0f, 1.0f)) {}
    // Sets up the fade and gives every character the starting colour.
    void Start() override;
    // Runs one fade step whenever one is due; true when it did.
    bool Update(float step) override;
    std::unique_ptr<GUITextFX> Clone() const override;

    void SetThereAndBack(bool on) { m_thereAndBack = on ? 1 : 0; }
    const Color& GetCurrentColor() const { return m_current; }

private:
    // One fade step; once every component has arrived the run turns back or finishes.
    void Step();

    int32_t m_thereAndBack = 0;
    Color m_current{0.0f, 0.0f, 0.0f, 1.0f};
    Color m_target{0.0f, 0.0f, 0.0f, 1.0f};
    float m_steps[3] = {0.01f, 0.01f, 0.01f};
    int32_t m_done[3] = {0, 0, 0};
};
