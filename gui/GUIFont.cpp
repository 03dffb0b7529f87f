/*
 * Measures text and builds text symbols from a bitmap font that is fetched only when first needed.
 * Measuring and symbol making both go through Texture, which gets the picture by the font's name
 * and keeps one reference to it until the name changes or the font goes. The width of the last
 * text is remembered by its text alone, so whatever else affects the width must clear it.
 * ReadComponentFont creates or adjusts a font from a component's settings.
 */
#include "gui/GUIFont.h"

#include "core/INIFile.h"
#include "effects/PlaneSymbol.h"
#include "engine/RootScene.h"
#include "engine/TextureManager.h"
#include "engine/TextureResource.h"
#include "game/Root.h"
#include "gui/GUIKeywords.h"
#include "gui/GUITextFX.h"

namespace
{
// Cell i of a font shows the character of code 32 + i.
constexpr int32_t kFontFirstCharacter = 32;
// The cell of "a", whose height is the line's.
constexpr int32_t kFontLineCell = 65;

constexpr GUIKeyword kFontFlags[] = {{"NONE", 0}, {"BOLD", GUIFont::kBold}};
} // namespace

GUIFont::GUIFont(const String& name, const Color& color, int32_t size)
    : m_name(name), m_color(color), m_size(size)
{
}

GUIFont::~GUIFont()
{
    ReleaseTexture();
}

void GUIFont::SetFrom(const GUIFont& other)
{
    ReleaseTexture();
    m_measuredText = String();
    m_measuredWidth = 0;
    m_name = other.m_name;
    m_color = other.m_color;
    m_size = other.m_size;
    m_flags = other.m_flags;
}

// An unchanged name keeps both the texture and the remembered width.
void GUIFont::SetName(const String& name)
{
    if (name == m_name)
        return;
    ReleaseTexture();
    m_name = name;
    m_measuredText = String();
    m_measuredWidth = 0;
}

// The remembered width is looked up without regard to size, so it would be wrong for the new one.
// The texture stays, as size is only a scale.
void GUIFont::SetSize(int32_t size)
{
    m_size = size;
    m_measuredText = String();
    m_measuredWidth = 0;
}

void GUIFont::ReleaseTexture()
{
    if (m_texture)
        m_texture->Release();
    m_texture = nullptr;
}

SymbolTexture* GUIFont::Texture()
{
    // A failed fetch is tried again at the next call. A texture without picture or cells is still
    // kept in m_texture, so that ReleaseTexture gives its reference back, but callers get null.
    if (m_texture == nullptr)
    {
        if (TextureManager* textures = Root::GetTextureManager())
            m_texture = textures->GetFontTexture(m_name.c_str());
    }
    // A picture that failed to load has been logged by the texture manager.
    if (m_texture == nullptr || m_texture->GetDeviceTexture() == nullptr || m_texture->GetCellCount() == 0)
        return nullptr;
    return m_texture;
}

int32_t GUIFont::GetTextWidth(const String& text)
{
    // A new font remembers the empty text with width 0, so measuring an empty text first loads
    // nothing.
    if (text == m_measuredText)
        return m_measuredWidth;
    m_measuredText = text;
    const SymbolTexture* texture = Texture();
    float width = 0.0f;
    if (texture)
    {
        const float scale = static_cast<float>(m_size) * 0.1f;
        for (int32_t i = 0; i < text.GetLength(); ++i)
        {
            // Codes are unsigned bytes: CP1251 letters above 127 have cells too; control codes none.
            const int32_t code = static_cast<unsigned char>(text.c_str()[i]);
            if (code >= kFontFirstCharacter)
                width += texture->GetCellWidth(code - kFontFirstCharacter) * scale;
        }
    }
    // Rounded down once, after the sum: three cells 7 wide at size 15 make 31.5 and so 31, where
    // rounding each would give 30.
    m_measuredWidth = static_cast<int32_t>(width);
    return m_measuredWidth;
}

int32_t GUIFont::GetHeight()
{
    const SymbolTexture* texture = Texture();
    if (texture == nullptr)
        return 0;
    return static_cast<int32_t>(texture->GetCellHeight(kFontLineCell) * static_cast<float>(m_size) * 0.1f);
}

std::unique_ptr<PlaneSymbol> GUIFont::CreateText(const char* text, float x, float y, float scale)
{
    SymbolTexture* texture = Texture();
    if (texture == nullptr)
        return nullptr;
    std::unique_ptr<PlaneSymbol> symbol = CreateTextSymbol(text, x, y, texture);
    symbol->SetVisible(0);
    symbol->SetColor(m_color.ToARGB(), -1);
    // Both sizes are in tenths: a font of size 20 with scale -1 gives 2.0, and a scale of 5 gives
    // 0.5 whatever the font's size.
    const float s = (scale == -1.0f ? static_cast<float>(m_size) : scale) * 0.1f;
    symbol->ScaleSize(s, s, -1);
    symbol->LayoutRow();
    return symbol;
}

std::unique_ptr<GUITextFX> GUIFont::CreateFX(PlaneSymbol* symbol, int32_t kind)
{
    std::unique_ptr<GUITextFX> effect;
    if (kind == kFXHilight)
        effect = std::make_unique<GUITextFX_Hilight>();
    else if (kind == kFXFlash)
        effect = std::make_unique<GUITextFX_Flash>();
    else
        return nullptr;
    effect->Bind(symbol, this);
    return effect;
}

int32_t GUIFont::ParseFontFlags(const char* text)
{
    return ParseGUIFlags(text, kFontFlags);
}

void RenderHidden(PlaneSymbol* symbol)
{
    if (symbol == nullptr)
        return;
    symbol->SetVisible(1);
    symbol->Render(0.0f);
    symbol->SetVisible(0);
}

void ReadComponentFont(std::unique_ptr<GUIFont>& font, const INIFile& ini, const char* section)
{
    const Color green(0.1f, 0.8f, 0.1f, 1.0f);
    const String name = ini.GetString(section, "FontName", String());
    // A font of another name is replaced whole, so its size and colour fall back to 10 and green.
    // With the same name, or none, the present font stays and its own values serve as defaults for
    // absent keys below.
    if (!name.IsEmpty() && (!font || !(font->GetName() == name)))
        font = std::make_unique<GUIFont>(name, green, 10);
    if (!font)
        font = std::make_unique<GUIFont>(String("middle"), green, 10);
    font->SetSize(ini.GetInt(section, "FontSize", font->GetSize()));
    font->SetColor(ini.GetColor(section, "FontColor", font->GetColor()));
    // Unlike size and colour, the flags do not fall back to the present ones: an absent key passes
    // an empty text to the parser.
    font->SetFlags(GUIFont::ParseFontFlags(ini.GetString(section, "FontFlags", String()).c_str()));
}
