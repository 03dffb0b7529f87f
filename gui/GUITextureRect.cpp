/*
 * Draws a GUI picture as a set of textured quads and keeps a list of the names of the pictures
 * alive. Parts come from AddPart, AddStretchedPart or an INI section; each part holds its
 * rectangle and dirty bits, while the picture owns the symbols that the parts point into. Setters
 * record the wanted state in part bits and picture flags. Draw then settles them in order: rebuilt
 * symbols, blend mode, clipping, and last the parts' own changes through Apply. GetSize and
 * SetSize may build the symbols earlier, because a part without a size takes it from its quad.
 */
#include "gui/GUITextureRect.h"

#include "core/INIFile.h"
#include "core/Log.h"
#include "core/String.h"
#include "effects/PlaneSymbol.h"
#include "game/Root.h"
#include "gui/GUIApplication.h"
#include "gui/GUIKeywords.h"
#include "gui/GUITexture.h"
#include "gui/GUITextureManager.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <iterator>
#include <list>
#include <unordered_map>

namespace
{
// The largest place or size of a part read from a description, in pixels.
constexpr int32_t kPartCoordinateLimit = 1 << 20;

// RB_DEFAULT is 5, the same bits as RBH_LEFT with RBV_TOP. SetSize tests just the right and bottom
// bits, so a part with 0 here, as from an empty text, resizes like one with RB_DEFAULT.
constexpr GUIKeyword kRectBindings[] = {
    {"RBH_LEFT", RBH_LEFT},     {"RBH_RIGHT", RBH_RIGHT},   {"RBV_TOP", RBV_TOP},
    {"RBV_BOTTOM", RBV_BOTTOM}, {"RB_DEFAULT", RB_DEFAULT},
};
constexpr GUIKeyword kMirrors[] = {
    {"NONE", 0},
    {"HORIZONTAL", kMirrorHorizontal},
    {"VERTICAL", kMirrorVertical},
    {"DEFAULT", 0},
};

// The names of the pictures alive, in the order they were made. A picture's end takes out the
// oldest entry of its name; each name keeps where its entries lie, oldest first, so that takes
// no search through the thousand or more pictures a screen holds.
struct LiveRectangleList
{
    using Entries = std::list<std::string>;
    // A std::list, because erasing one entry leaves the iterators to the others valid, and
    // placesByName stores such iterators.
    Entries names;
    std::unordered_map<std::string, std::deque<Entries::iterator>> placesByName;

    void Add(const std::string& name)
    {
        names.push_back(name);
        // Taken after the push, when the last element is the new entry.
        placesByName[name].push_back(std::prev(names.end()));
    }
    // False when no entry has the name.
    bool Remove(const std::string& name)
    {
        const auto places = placesByName.find(name);
        if (places == placesByName.end())
            return false;
        // The list entry goes first: pop_front drops the iterator that the erase needs.
        names.erase(places->second.front());
        places->second.pop_front();
        // The name goes with its last entry. An empty queue left behind would be found by the next
        // Remove, which reads its front without a check.
        if (places->second.empty())
            placesByName.erase(places);
        return true;
    }
};

LiveRectangleList& LiveRectangles()
{
    // Made at the first call, so a picture built during static initialization finds the list
    // ready. A static picture's constructor makes the list before it finishes itself, so the list
    // also outlives that picture's destructor.
    static LiveRectangleList list;
    return list;
}

// The constructor and the destructor both turn the name into its list key here, so that the entry
// added is the one looked for at the end.
std::string LiveName(const HashString& name)
{
    return name.IsEmpty() ? std::string() : std::string(name.c_str());
}
} // namespace

// Works on the last pixel inside each rectangle. With x 0 and w 10 against x 6 and w 10, the left
// edge is 6 and the width min(9, 15) - 6 + 1 = 4. Rectangles that merely touch give a width or
// height of 0 and keep their corner; a negative extent on either axis gives the all-zero
// rectangle.
GUIRect GUIRect::Intersect(const GUIRect& other) const
{
    GUIRect result;
    result.x = std::max(x, other.x);
    result.w = std::min(x + w - 1, other.x + other.w - 1) - result.x + 1;
    result.y = std::max(y, other.y);
    result.h = std::min(y + h - 1, other.y + other.h - 1) - result.y + 1;
    if (result.w < 0 || result.h < 0)
        return GUIRect();
    return result;
}

int32_t ParseRectBinding(const char* text)
{
    return ParseGUIFlags(text, kRectBindings);
}

int32_t ParseMirror(const char* text)
{
    return ParseGUIFlags(text, kMirrors);
}

GUITextureRectPart::GUITextureRectPart(GUITexture* texture, int32_t cell, const GUIRect& rect)
    : m_cell(cell), m_rect(rect), m_shownRect(rect), m_texture(texture)
{
}

void GUITextureRectPart::SetRect(const GUIRect& rect)
{
    // Both rectangles are compared: a clipped part given its old rectangle again still has to be
    // shown whole.
    if (rect == m_rect && rect == m_shownRect)
        return;
    m_rect = rect;
    m_shownRect = rect;
    m_dirty |= kDirtyPosition | kDirtySize;
}

void GUITextureRectPart::SetShownRect(const GUIRect& shown)
{
    if (shown == m_shownRect)
        return;
    m_shownRect = shown;
    m_dirty |= kDirtyPosition | kDirtySize;
}

void GUITextureRectPart::SetSize(int32_t w, int32_t h)
{
    if (w == m_rect.w && h == m_rect.h)
        return;
    m_rect.w = w;
    m_rect.h = h;
    // The whole rectangle is shown again, which drops a clip applied before; SetPlainSymbol
    // therefore asks for clipping anew after it has measured its parts.
    m_shownRect = m_rect;
    m_dirty |= kDirtyPosition | kDirtySize;
}

void GUITextureRectPart::SetMirror(int32_t flags)
{
    if (flags == m_mirror)
        return;
    m_mirror = flags;
    // Marked exactly when the quad's mirroring differs, so that a change taken back before the
    // quad catches up flips nothing.
    const auto mark = [this](bool wanted, uint32_t current, uint32_t pending)
    {
        if (wanted != ((m_dirty & current) != 0))
            m_dirty |= pending;
        else
            m_dirty &= ~pending;
    };
    // Say the quad is mirrored horizontally and the flags go from 1 to 0: wanted and current
    // differ, so the flip is marked. If they go back to 1 before Apply, the two agree and the mark
    // is taken away.
    mark((flags & kMirrorHorizontal) != 0, kQuadMirroredH, kDirtyMirrorH);
    mark((flags & kMirrorVertical) != 0, kQuadMirroredV, kDirtyMirrorV);
}

void GUITextureRectPart::Apply()
{
    // Without a quad the dirty bits stay set, so no change is lost before SetPlainSymbol has built
    // one.
    if (m_symbol == nullptr)
        return;
    // The shown rectangle is relative to the picture; the quad takes the picture's origin plus
    // that place.
    if (m_dirty & kDirtyPosition)
        m_symbol->SetPosition(static_cast<float>(m_originX + m_shownRect.x),
                              static_cast<float>(m_originY + m_shownRect.y), m_quad);
    if (m_dirty & kDirtySize)
        m_symbol->SetSize(static_cast<float>(m_shownRect.w), static_cast<float>(m_shownRect.h), m_quad);
    if (m_dirty & kDirtyColor)
        m_symbol->SetColor(m_color.ToARGB(), m_quad);
    if (m_dirty & kDirtyMirrorH)
    {
        m_symbol->FlipHorizontal(m_quad);
        // A flip is a toggle, so the bit that tells the quad's present state is toggled with it.
        // SetMirror compares against this bit, and the two must not drift apart.
        m_dirty ^= kQuadMirroredH;
    }
    if (m_dirty & kDirtyMirrorV)
    {
        m_symbol->FlipVertical(m_quad);
        m_dirty ^= kQuadMirroredV;
    }
    // The kQuadMirrored bits are left out of the mask: they describe the quad as it stands and are
    // not pending work.
    m_dirty &= ~(kDirtyPosition | kDirtySize | kDirtyColor | kDirtyMirrorH | kDirtyMirrorV);
}

GUITextureRect::GUITextureRect(const HashString& name) : m_name(name)
{
    LiveRectangles().Add(LiveName(name));
}

GUITextureRect::~GUITextureRect()
{
    if (!LiveRectangles().Remove(LiveName(m_name)))
        LogError("texture not registered: '%s'\n", LiveName(m_name).c_str());
}

std::vector<std::string> GUITextureRect::GetLiveRectangles()
{
    const LiveRectangleList::Entries& names = LiveRectangles().names;
    return std::vector<std::string>(names.begin(), names.end());
}

// A picture still alive at this point no longer finds its entry when it ends, and its destructor
// logs an error unless another entry of the same name has been added since.
void GUITextureRect::ClearLiveRectangles()
{
    LiveRectangles() = LiveRectangleList();
}

GUITextureRectPart* GUITextureRect::AddPart(GUITexture* texture, int32_t cell, const GUIRect& rect)
{
    if (texture == nullptr)
        return nullptr;
    auto part = std::make_unique<GUITextureRectPart>(texture, cell, rect);
    // A part added to a moved picture sits at the picture's origin like the others.
    part->m_originX = m_x;
    part->m_originY = m_y;
    // The picture owns the part. Parts are held by pointer, so the address returned stays valid
    // when the vector grows.
    m_parts.push_back(std::move(part));
    // The symbols are rebuilt for the whole picture at the next Draw, GetSize or SetSize that
    // needs them, and the cached extent may have grown, so both are marked.
    m_flags |= kRebuildSymbols;
    m_flags &= ~kSizeValid;
    return m_parts.back().get();
}

GUITextureRectPart* GUITextureRect::AddStretchedPart(GUITexture* texture, int32_t w, int32_t h, int32_t cell,
                                                     int32_t mirror)
{
    GUITextureRectPart* part = AddPart(texture, cell, GUIRect{0, 0, w, h});
    if (part == nullptr)
        return nullptr;
    // The top-left corner stays while the right and bottom edges follow: a 100 by 50 part in a
    // picture of that size becomes 120 by 60 when the picture is resized to 120 by 60.
    part->SetAnchors(RB_DEFAULT, RBH_RIGHT | RBV_BOTTOM);
    part->SetMirror(mirror);
    return part;
}

// Parts are numbered from 1 in the keys. A part whose texture is not found is skipped but the
// later ones are still read, so a part's index in the picture can be lower than its number in the
// file. A result of 1 tells that the section was read, not that any part was added.
int32_t GUITextureRect::CreateRectanglesFromINI(const INIFile& ini, const char* section)
{
    if (section == nullptr || !ini.IsLoaded())
        return 0;
    // Every part has keys of its own, so a count beyond the section's keys is damage: capped,
    // a broken file cannot make billions of look-ups.
    int32_t keyCount = 0;
    ini.VisitKeys(section,
                  [&keyCount](const String&, const String&)
                  {
                      ++keyCount;
                      return true;
                  });
    // A missing or negative count makes the loop run zero times.
    const int32_t count = std::min(ini.GetInt(section, "rect", 0), keyCount);
    GUIApplication* gui = Root::GetGUIApplication();
    // Without a GUI application there is no texture manager; each texture then counts as not found
    // and is logged below.
    const GUITextureManager* textures = gui ? gui->GetTextureManager() : nullptr;
    String key;
    for (int32_t i = 1; i <= count; ++i)
    {
        key.Format("Rect%dTex", i);
        String textureName = ini.GetString(section, key.c_str(), String());
        // Texture names are looked up in lower case, so the case used in the file does not matter
        // as long as the textures are registered in lower case.
        textureName.ToLower();
        GUITexture* texture = textures ? textures->FindTexture(HashString(textureName)) : nullptr;
        if (texture == nullptr)
        {
            LogError("GUITexture(%s)::CreateRectanglesFromINI(%s) - texture description with name '%s' not "
                     "found!\n",
                     LiveName(m_name).c_str(), ini.GetFileName().GetString().c_str(), textureName.c_str());
            continue;
        }
        key.Format("Rect%dIndex", i);
        const int32_t cell = ini.GetInt(section, key.c_str(), 0);
        key.Format("Rect%dSize", i);
        const IntRect size = ini.GetRect(section, key.c_str(), IntRect());
        // The four numbers are taken as x, y, width and height, not as edges: 10, 20, 30, 40 is a
        // part 30 wide and 40 high at (10, 20).
        GUIRect rect{size.left, size.top, size.right, size.bottom};
        if (rect == GUIRect())
        {
            // Only a place: the cell's own size.
            const IntPoint place = ini.GetPoint(section, key.c_str(), IntPoint());
            // A width and height of 0 are filled in by SetPlainSymbol from the quad it builds.
            rect = GUIRect{place.x, place.y, 0, 0};
        }
        // Far beyond any screen, so that edges and resizes stay within the integers.
        for (int32_t* value : {&rect.x, &rect.y, &rect.w, &rect.h})
            *value = std::clamp(*value, -kPartCoordinateLimit, kPartCoordinateLimit);
        // Not null here, since the texture was checked above; the calls on the part below rely on
        // that.
        GUITextureRectPart* part = AddPart(texture, cell, rect);
        key.Format("Rect%dLT", i);
        const int32_t leftTop = ParseRectBinding(ini.GetString(section, key.c_str(), String()).c_str());
        key.Format("Rect%dRB", i);
        const int32_t rightBottom = ParseRectBinding(ini.GetString(section, key.c_str(), String()).c_str());
        part->SetAnchors(leftTop, rightBottom);
        key.Format("Rect%dMirror", i);
        part->SetMirror(ParseMirror(ini.GetString(section, key.c_str(), String()).c_str()));
    }
    return 1;
}

void GUITextureRect::SetPlainSymbol()
{
    // The parts borrow their symbols from m_symbols, so their pointers are reset before the list
    // is cleared and the symbols are destroyed.
    for (const auto& part : m_parts)
    {
        part->m_symbol = nullptr;
        part->m_quad = -1;
    }
    m_symbols.clear();
    for (const auto& part : m_parts)
    {
        std::unique_ptr<PlaneSymbol> symbol = part->m_texture->CreateSymbol(part->m_cell);
        PlaneSymbol* built = symbol.get();
        // A null symbol is recorded too, which is why UpdateBlendMode checks each record. The
        // pointer taken before the move stays valid, because moving a unique_ptr does not move the
        // object it owns.
        m_symbols.push_back(SymbolRecord{part->m_texture->GetName(), std::move(symbol)});
        if (built == nullptr || built->GetQuadCount() < 1)
        {
            LogError("GUITextureRect::SetPlainSymbol - symbol is NULL or incorrect index (index=%d)\n",
                     part->m_cell);
            continue;
        }
        // Each part has a symbol of its own and uses the first quad in it.
        part->m_symbol = built;
        part->m_quad = 0;
        // Just the missing axis is measured: a part of 0 by 20 whose quad is 16 by 32 becomes 16
        // by 20. The result is stored in the rectangle, so a later rebuild keeps it.
        if (part->m_rect.w == 0 || part->m_rect.h == 0)
        {
            float w = 0.0f;
            float h = 0.0f;
            built->GetSize(0, w, h);
            // Rounded, not truncated: a cell of 16 pixels at texture coordinates of thirds
            // measures 15.99998.
            part->SetSize(part->m_rect.w == 0 ? static_cast<int32_t>(std::lround(w)) : part->m_rect.w,
                          part->m_rect.h == 0 ? static_cast<int32_t>(std::lround(h)) : part->m_rect.h);
        }
        // A new quad is unmirrored: mirroring is brought in line from scratch.
        uint32_t& dirty = part->m_dirty;
        // The new quad has received nothing yet, so place, size and colour are pushed even when
        // the part itself has not changed.
        dirty |= GUITextureRectPart::kDirtyPosition | GUITextureRectPart::kDirtySize |
                 GUITextureRectPart::kDirtyColor;
        dirty &= ~(GUITextureRectPart::kQuadMirroredH | GUITextureRectPart::kQuadMirroredV |
                   GUITextureRectPart::kDirtyMirrorH | GUITextureRectPart::kDirtyMirrorV);
        if (part->m_mirror & kMirrorHorizontal)
            dirty |= GUITextureRectPart::kDirtyMirrorH;
        if (part->m_mirror & kMirrorVertical)
            dirty |= GUITextureRectPart::kDirtyMirrorV;
    }
    // The new symbols have neither the picture's blend mode nor its clipping, so both are asked
    // for again.
    m_flags |= kBlendPending;
    if (m_flags & kClipping)
        m_flags |= kClipPending;
}

void GUITextureRect::Draw()
{
    // The rebuild comes first because it raises the blend and clip flags handled next. Clipping in
    // turn marks position and size dirty, so it has to come before Apply in the loop below.
    if (m_flags & kRebuildSymbols)
    {
        SetPlainSymbol();
        m_flags &= ~kRebuildSymbols;
    }
    if (m_flags & kBlendPending)
    {
        UpdateBlendMode();
        m_flags &= ~kBlendPending;
    }
    if (m_flags & kClipPending)
    {
        ClipParts(true);
        m_flags &= ~kClipPending;
    }
    // Not pending together with the clip: EnableClip and DisableClip each take back the other's
    // request.
    if (m_flags & kUnclipPending)
    {
        ClipParts(false);
        m_flags &= ~kUnclipPending;
    }
    for (const auto& part : m_parts)
    {
        if (part->m_symbol == nullptr)
            continue;
        part->Apply();
        part->m_symbol->Render(1.0f);
    }
}

void GUITextureRect::DrawAt(int32_t x, int32_t y)
{
    SetPosition(x, y);
    Draw();
}

void GUITextureRect::SetPosition(int32_t x, int32_t y)
{
    if (x == m_x && y == m_y)
        return;
    for (const auto& part : m_parts)
    {
        // Moved by the difference, which keeps each part's origin equal to the picture's; AddPart
        // gives new parts that same origin.
        part->m_originX += x - m_x;
        part->m_originY += y - m_y;
        part->m_dirty |= GUITextureRectPart::kDirtyPosition;
    }
    m_x = x;
    m_y = y;
}

void GUITextureRect::ApplyParts()
{
    for (const auto& part : m_parts)
        part->Apply();
}

void GUITextureRect::GetSize(int32_t& w, int32_t& h)
{
    if (!(m_flags & kSizeValid))
    {
        // Parts with a width or height of 0 get their real size while the symbols are built, so
        // this has to happen before measuring.
        if (m_flags & kRebuildSymbols)
        {
            SetPlainSymbol();
            m_flags &= ~kRebuildSymbols;
        }
        ApplyParts();
        m_w = 0;
        m_h = 0;
        for (const auto& part : m_parts)
        {
            // The largest right edge counts, starting from 0: parts at x 0 with width 10 and x 10
            // with width 20 give 30. What lies left of or above the origin adds nothing.
            m_w = std::max(m_w, part->m_shownRect.x + part->m_shownRect.w);
            m_h = std::max(m_h, part->m_shownRect.y + part->m_shownRect.h);
        }
        m_flags |= kSizeValid;
    }
    w = m_w;
    h = m_h;
}

void GUITextureRect::SetSize(int32_t w, int32_t h)
{
    // GetSize rebuilds just when its cached size is invalid. A clone can have a valid size and no
    // quads yet, so the rebuild is settled here first.
    if (m_flags & kRebuildSymbols)
    {
        SetPlainSymbol();
        m_flags &= ~kRebuildSymbols;
    }
    int32_t oldW = 0;
    int32_t oldH = 0;
    GetSize(oldW, oldH);
    if (oldW == w && oldH == h)
        return;
    // Signed: a smaller size gives negative differences, and anchored edges move back towards the
    // origin.
    const int32_t dx = w - oldW;
    const int32_t dy = h - oldH;
    for (const auto& part : m_parts)
    {
        // For a picture widened from 100 to 120, dx is 20. A top edge at x 10 and width 80,
        // anchored right by its right-bottom flags alone, becomes 100 wide. A right corner at x 90
        // and width 10, anchored right on both sides, moves to 110 and stays 10 wide. A part
        // without these anchors keeps its rectangle.
        GUIRect rect = part->m_rect;
        int32_t dw = dx;
        int32_t dh = dy;
        // An edge anchored on both sides moves instead of stretching.
        if (part->m_leftTopAnchors & RBH_RIGHT)
        {
            rect.x += dx;
            if (part->m_rightBottomAnchors & RBH_RIGHT)
                dw = 0;
        }
        if (part->m_leftTopAnchors & RBV_BOTTOM)
        {
            rect.y += dy;
            if (part->m_rightBottomAnchors & RBV_BOTTOM)
                dh = 0;
        }
        if (part->m_rightBottomAnchors & RBH_RIGHT)
            rect.w += dw;
        if (part->m_rightBottomAnchors & RBV_BOTTOM)
            rect.h += dh;
        part->SetRect(rect);
    }
    // The extent is measured again from the parts rather than set to the size asked for, because
    // parts without anchors may not reach it.
    m_flags &= ~kSizeValid;
}

int32_t GUITextureRect::SetColor(const Color& color)
{
    if (color == m_color)
        return 0;
    // The blend mode depends on the alpha alone, so a change of red, green or blue leaves it as it
    // is.
    if (color.a != m_color.a)
        m_flags |= kBlendPending;
    m_color = color;
    for (const auto& part : m_parts)
    {
        Color& own = part->m_color;
        // A part that already has the colour is not marked, which saves a push into its quad.
        if (own.r != color.r || own.g != color.g || own.b != color.b || own.a != color.a)
        {
            own = color;
            part->m_dirty |= GUITextureRectPart::kDirtyColor;
        }
    }
    return 0;
}

void GUITextureRect::SetOpaque(bool on)
{
    if (((m_flags & kOpaque) != 0) == on)
        return;
    m_flags ^= kOpaque;
    m_flags |= kBlendPending;
}

void GUITextureRect::SetClipRect(int32_t x, int32_t y, int32_t w, int32_t h)
{
    const GUIRect clip{x, y, w, h};
    if (clip == m_clip)
        return;
    m_clip = clip;
    // With clipping off the rectangle is just stored; EnableClip asks for the cut when it is
    // turned on.
    if (m_flags & kClipping)
        m_flags |= kClipPending;
}

void GUITextureRect::EnableClip()
{
    if (m_flags & kClipping)
        return;
    m_flags |= kClipping | kClipPending;
    m_flags &= ~kUnclipPending;
}

void GUITextureRect::DisableClip()
{
    if (!(m_flags & kClipping))
        return;
    // A clip not yet carried out is cancelled as well, else Draw would cut the parts after
    // clipping was turned off.
    m_flags &= ~(kClipping | kClipPending);
    m_flags |= kUnclipPending;
}

// The opaque flag wins over the alpha: an alpha of 0.5 gives 6, or 0 with the flag set, and an
// alpha of 1 gives 1.
int32_t GUITextureRect::GetBlendMode() const
{
    if (m_flags & kOpaque)
        return 0;
    return m_color.a < 1.0f ? 6 : 1;
}

void GUITextureRect::UpdateBlendMode()
{
    const int32_t mode = GetBlendMode();
    for (const SymbolRecord& record : m_symbols)
    {
        if (record.symbol)
            record.symbol->SetBlendMode(mode);
    }
}

void GUITextureRect::ClipParts(bool clip)
{
    for (const auto& part : m_parts)
    {
        // Each cut starts from the part's full rectangle and not from what is shown now, so moving
        // or widening the clip rectangle brings hidden pixels back.
        const GUIRect& rect = part->m_rect;
        if (!clip)
        {
            part->SetShownRect(rect);
            continue;
        }
        // Negative when the two share no pixel on this axis. With a clip at x 10 and width 20, a
        // part at x 0 and width 10 gives 0 + 10 - 10 - 1 = -1, and one at x 30 gives 10 + 20 - 30
        // - 1 = -1; at x 29 it gives 0, one shared column.
        const int32_t across =
            rect.x < m_clip.x ? rect.x + rect.w - m_clip.x - 1 : m_clip.x + m_clip.w - rect.x - 1;
        const int32_t down =
            rect.y < m_clip.y ? rect.y + rect.h - m_clip.y - 1 : m_clip.y + m_clip.h - rect.y - 1;
        // A part wholly outside the clip rectangle is shown whole.
        part->SetShownRect(across < 0 || down < 0 ? rect : rect.Intersect(m_clip));
    }
}

std::unique_ptr<GUITextureRect> GUITextureRect::Clone() const
{
    // The constructor enters the name in the live list once more, so the copy's destructor has an
    // entry of its own to take out.
    auto copy = std::make_unique<GUITextureRect>(m_name);
    copy->m_color = m_color;
    copy->m_x = m_x;
    copy->m_y = m_y;
    copy->m_w = m_w;
    copy->m_h = m_h;
    // The other flags come along, a valid size among them, so the cached size copied above can be
    // used before the quads exist.
    copy->m_flags = m_flags | kRebuildSymbols;
    copy->m_clip = m_clip;
    for (const auto& part : m_parts)
    {
        // Copying the part also copies its dirty bits, which describe the old quad; SetPlainSymbol
        // resets them when it builds the new one.
        auto partCopy = std::make_unique<GUITextureRectPart>(*part);
        // The copy builds quads of its own.
        partCopy->m_symbol = nullptr;
        partCopy->m_quad = -1;
        copy->m_parts.push_back(std::move(partCopy));
    }
    return copy;
}

GUITexture* GUITextureRect::GetPartTexture(int32_t i) const
{
    return i >= 0 && i < GetPartCount() ? m_parts[static_cast<size_t>(i)]->m_texture : nullptr;
}

int32_t GUITextureRect::GetPartCell(int32_t i) const
{
    return i >= 0 && i < GetPartCount() ? m_parts[static_cast<size_t>(i)]->m_cell : -1;
}
