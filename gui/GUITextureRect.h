#pragma once
// A GUI picture: a named set of parts, each one quad showing one cell of a
// GUITexture at a rectangle relative to the picture's origin. Anchors decide how
// each part follows a resize (a nine-part frame stretches its edges and moves its
// corners); parts can be mirrored and clipped. Setters only mark what changed; the
// quads catch up when the picture is drawn or measured.

#include "core/Color.h"
#include "core/HashString.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GUITexture;
class INIFile;
class PlaneSymbol;

// A rectangle of whole pixels: top-left corner and size.
struct GUIRect
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t w = 0;
    int32_t h = 0;

    bool operator==(const GUIRect& other) const = default;
    // The overlap of two rectangles; all zero when they do not overlap.
    GUIRect Intersect(const GUIRect& other) const;
};

// Anchor flags of "Rect%dLT"/"Rect%dRB" (and of components' "LTPoint"/"RBPoint").
inline constexpr int32_t RBH_LEFT = 1;
inline constexpr int32_t RBH_RIGHT = 2;
inline constexpr int32_t RBV_TOP = 4;
inline constexpr int32_t RBV_BOTTOM = 8;
inline constexpr int32_t RB_DEFAULT = 5;
// Mirror flags of "Rect%dMirror".
inline constexpr int32_t kMirrorHorizontal = 1;
inline constexpr int32_t kMirrorVertical = 2;

// The OR of every anchor keyword the text holds (any case); 0 for an empty text.
int32_t ParseRectBinding(const char* text);
// The OR of every mirror keyword ("HORIZONTAL", "VERTICAL") the text holds (any case).
int32_t ParseMirror(const char* text);

class GUITextureRectPart
{
public:
    // Dirty bits.
    static constexpr uint32_t kDirtyPosition = 0x001;
    static constexpr uint32_t kDirtySize = 0x002;
    static constexpr uint32_t kDirtyColor = 0x004;
    static constexpr uint32_t kQuadMirroredH = 0x200;
    static constexpr uint32_t kQuadMirroredV = 0x400;
    static constexpr uint32_t kDirtyMirrorH = 0x800;
    static constexpr uint32_t kDirtyMirrorV = 0x1000;

    // A part showing the cell at the rectangle: default anchors, white, unmirrored, without a quad.
    GUITextureRectPart(GUITexture* texture, int32_t cell, const GUIRect& rect);
    virtual ~GUITextureRectPart() = default;

    // Takes the size as its rectangle's and shows the whole rectangle; nothing when unchanged.
    void SetSize(int32_t w, int32_t h);
    // Stores the mirror flags and marks the axes whose quad mirroring differs.
    void SetMirror(int32_t flags);
    // Pushes the dirty state into the quad and clears what it handled.
    void Apply();

    GUITexture* GetTexture() const { return m_texture; }
    int32_t GetCell() const { return m_cell; }
    const GUIRect& GetRect() const { return m_rect; }
    const GUIRect& GetShownRect() const { return m_shownRect; }
    int32_t GetMirror() const { return m_mirror; }
    PlaneSymbol* GetSymbol() const { return m_symbol; }
    void SetAnchors(int32_t leftTop, int32_t rightBottom)
    {
        m_leftTopAnchors = leftTop;
        m_rightBottomAnchors = rightBottom;
    }

private:
    friend class GUITextureRect;

    // Takes the rectangle as both rectangle and shown rectangle; position and size dirty when changed.
    void SetRect(const GUIRect& rect);
    // Shows the rectangle; position and size dirty when that changes what is shown.
    void SetShownRect(const GUIRect& shown);

    PlaneSymbol* m_symbol = nullptr; // held by the rectangle's symbol list
    int32_t m_quad = -1;
    int32_t m_cell = 0;
    GUIRect m_rect;
    GUIRect m_shownRect;
    int32_t m_leftTopAnchors = RB_DEFAULT;
    int32_t m_rightBottomAnchors = RB_DEFAULT;
    Color m_color{1.0f, 1.0f, 1.0f, 1.0f};
    int32_t m_mirror = 0;
    int32_t m_originX = 0;
    int32_t m_originY = 0;
    uint32_t m_dirty = kDirtyPosition | kDirtySize | kDirtyColor;
    GUITexture* m_texture = nullptr;
};

class GUITextureRect
{
public:
    // Flag bits.
    static constexpr uint32_t kOpaque = 0x01;
    static constexpr uint32_t kClipping = 0x02;
    static constexpr uint32_t kRebuildSymbols = 0x04;
    static constexpr uint32_t kSizeValid = 0x08;
    static constexpr uint32_t kClipPending = 0x10;
    static constexpr uint32_t kUnclipPending = 0x20;
    static constexpr uint32_t kBlendPending = 0x80;

    // An empty picture of that name, entered in the live-rectangle list.
    explicit GUITextureRect(const HashString& name);
    // Deletes the parts and the quads; leaves the live-rectangle list.
    virtual ~GUITextureRect();
    GUITextureRect(const GUITextureRect&) = delete;
    GUITextureRect& operator=(const GUITextureRect&) = delete;

    // Appends a part with default anchors; null (nothing added) for a null texture.
    GUITextureRectPart* AddPart(GUITexture* texture, int32_t cell, const GUIRect& rect);
    // Appends a part at (0, 0) that stretches with the picture; null for a null texture.
    GUITextureRectPart* AddStretchedPart(GUITexture* texture, int32_t w, int32_t h, int32_t cell,
                                         int32_t mirror);
    // Adds the parts of an INI section ("rect", "Rect%dIndex", "Rect%dTex", "Rect%dSize",
    // "Rect%dLT", "Rect%dRB", "Rect%dMirror"), a part whose texture is not registered left out
    // with a log line; 0 for a null section or an unloaded file, else 1.
    int32_t CreateRectanglesFromINI(const INIFile& ini, const char* section);

    // Builds one quad per part (a part whose cell cannot be shown is logged and keeps none).
    void SetPlainSymbol();
    // Settles the pending work and renders every part that has a quad at once.
    void Draw();
    void DrawAt(int32_t x, int32_t y);
    // Moves the picture's origin (and every part with it).
    void SetPosition(int32_t x, int32_t y);
    // The extent of the parts measured from the origin; cached until the next resize.
    void GetSize(int32_t& w, int32_t& h);
    // Resizes by the parts' anchors; nothing when the size is unchanged.
    void SetSize(int32_t w, int32_t h);
    // Colours every part; a change of alpha recomputes the blend mode. Returns 0.
    int32_t SetColor(const Color& color);
    // Opaque pictures draw without blending whatever their alpha.
    void SetOpaque(bool on);
    void SetClipRect(int32_t x, int32_t y, int32_t w, int32_t h);
    void EnableClip();
    void DisableClip();
    // A copy of the picture with the same name and parts that builds its own quads.
    std::unique_ptr<GUITextureRect> Clone() const;

    // Part i's texture and cell; null and -1 when there is no part i.
    GUITexture* GetPartTexture(int32_t i) const;
    int32_t GetPartCell(int32_t i) const;

    const HashString& GetName() const { return m_name; }
    const Color& GetColor() const { return m_color; }
    uint32_t GetFlags() const { return m_flags; }
    int32_t GetPartCount() const { return static_cast<int32_t>(m_parts.size()); }
    GUITextureRectPart& GetPart(int32_t i) const { return *m_parts[static_cast<size_t>(i)]; }
    // The blend mode of every quad: 0 opaque, 6 translucent, else 1.
    int32_t GetBlendMode() const;
    int32_t GetX() const { return m_x; }
    int32_t GetY() const { return m_y; }

    // The names of the pictures alive now, one entry per picture, in the order they were made.
    static std::vector<std::string> GetLiveRectangles();
    // Forgets every name of the list.
    static void ClearLiveRectangles();

private:
    struct SymbolRecord
    {
        HashString textureName;
        std::unique_ptr<PlaneSymbol> symbol;
    };

    // The blend mode of every quad from the opaque flag and the alpha.
    void UpdateBlendMode();
    // Cuts every part to the clip rectangle, or shows every part whole again.
    void ClipParts(bool clip);
    // Applies every part's pending change to its quad.
    void ApplyParts();

    HashString m_name;
    std::vector<std::unique_ptr<GUITextureRectPart>> m_parts;
    std::vector<SymbolRecord> m_symbols;
    Color m_color{1.0f, 1.0f, 1.0f, 1.0f};
    int32_t m_x = 0;
    int32_t m_y = 0;
    int32_t m_w = 0;
    int32_t m_h = 0;
    uint32_t m_flags = kRebuildSymbols;
    GUIRect m_clip;
};
