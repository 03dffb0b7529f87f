#pragma once
// The font of a GUI text: a bitmap font under "FONTS\" (one cell per CP1251
// character from code 32), a colour, a size (10 is the font's natural size) and
// flags, with text measuring and the making of text symbols and text effects.
// A font whose picture or cells cannot be loaded measures 0 and makes no symbol.

#include "core/Color.h"
#include "core/String.h"

#include <cstdint>
#include <memory>

class GUITextFX;
class INIFile;
class PlaneSymbol;
class SymbolTexture;

class GUIFont final
{
public:
    // Font flag bits.
    static constexpr int32_t kBold = 1;
    // Text effect kinds ("FX_Type").
    static constexpr int32_t kFXNone = 0;
    static constexpr int32_t kFXHilight = 1;
    static constexpr int32_t kFXFlash = 2;

    // No name, green (0.1, 0.8, 0.1, 1), size 10, no flags.
    GUIFont() = default;
    GUIFont(const String& name, const Color& color, int32_t size);
    // Releases the font texture.
    ~GUIFont();
    GUIFont(const GUIFont&) = delete;
    GUIFont& operator=(const GUIFont&) = delete;

    // Takes name, colour, size and flags of another font, dropping the texture and the measured text.
    void SetFrom(const GUIFont& other);
    // Lets the texture go; the texture of the (possibly new) name loads on next use.
    void ReleaseTexture();
    // The text's width in pixels at the font's size; the last text measured is remembered.
    int32_t GetTextWidth(const String& text);
    // The line height in pixels at the font's size.
    int32_t GetHeight();
    // A new text symbol of the text at (x, y), hidden (its owner draws it), in the font colour and
    // at the font's size (scale -1) or at scale / 10; null when the font cannot be loaded.
    std::unique_ptr<PlaneSymbol> CreateText(const char* text, float x, float y, float scale);
    // A new text effect of the kind (1 highlight, 2 flash) bound to the symbol and this font; null
    // for any other kind.
    std::unique_ptr<GUITextFX> CreateFX(PlaneSymbol* symbol, int32_t kind);

    // The font flags of a keyword text ("NONE", "BOLD").
    static int32_t ParseFontFlags(const char* text);

    const String& GetName() const { return m_name; }
    // A new name loads its texture on next use and measures anew.
    void SetName(const String& name);
    const Color& GetColor() const { return m_color; }
    void SetColor(const Color& color) { m_color = color; }
    int32_t GetSize() const { return m_size; }
    // A new size measures anew.
    void SetSize(int32_t size);
    int32_t GetFlags() const { return m_flags; }
    void SetFlags(int32_t flags) { m_flags = flags; }

private:
    // The font texture, loaded when missing; null when it has no picture or no cells.
    SymbolTexture* Texture();

    String m_name;
    Color m_color{0.1f, 0.8f, 0.1f, 1.0f};
    int32_t m_size = 10;
    int32_t m_flags = 0;
    String m_measuredText;
    int32_t m_measuredWidth = 0;
    SymbolTexture* m_texture = nullptr; // one reference held
};

// Draws a text symbol that its owner keeps hidden between draws: visible for this call only;
// nothing for null.
void RenderHidden(PlaneSymbol* symbol);

// The font keys of a text component's section: "FontName" replaces a font of another name (a
// component without font gets "middle"), new fonts green at size 10; then "FontSize", "FontColor"
// and "FontFlags" set it.
void ReadComponentFont(std::unique_ptr<GUIFont>& font, const INIFile& ini, const char* section);
