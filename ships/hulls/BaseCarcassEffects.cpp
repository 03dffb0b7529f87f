// What hangs on a hull besides its physics: the effects scripts attach to its
// mesh (kept in the save by name) and the screen markers over it.

#include "core/Stream.h"

#include "effects/EffectCreation.h"
#include "effects/ObjectSymbols.h"
#include "effects/ParticleSystem2.h"
#include "engine/MeshObject.h"
#include "engine/TextureManager.h"
#include "game/Root.h"
#include "interface/GameInterface.h"
#include "interface/battle/CarcassOverlays.h"
#include "ships/hulls/BaseCarcass.h"
#include <cstring>
#include <string>

#include <vector>

namespace
{
// The smallest record of one effect: two empty texts and a position.
constexpr int64_t kMinScriptEffectBytes = 4 + 4 + 12;

// The script-attached effects of the mesh's tree.
std::vector<SceneObject*> ScriptEffects(MeshObject* mesh)
{
    // The matches are copied into a separate list, so a caller may delete effects while walking
    // through it. A null mesh gives an empty list.
    IndexedList<SceneObject> found;
    if (mesh != nullptr)
        mesh->FindByName(BaseCarcass::kScriptEffectPrefix, found);
    std::vector<SceneObject*> effects;
    for (int i = 0; i < found.GetCount(); ++i)
        effects.push_back(found.GetItem(i));
    return effects;
}
} // namespace

// Returns whether an effect of a known kind was started. Only particle systems get the script
// prefix in their name, so RemoveMeshFX and the save find those and not flashes or explosions.
bool BaseCarcass::AddMeshFX(const String& kind, const String& name, const Vector3& offset)
{
    if (m_mesh == nullptr)
        return false;
    // The shield bubble (kind "BOUNDELLIPSEFX") is not built yet, and like an unlisted kind makes nothing.
    if (kind == String("PARTICLESYSTEM"))
    {
        ParticleSystem2* system =
            CreateParticleSystem(name.c_str(), offset, Vector3(0.0f, 0.0f, 1.0f), nullptr, 1);
        if (system == nullptr)
            return false;
        system->SetName((String(kScriptEffectPrefix) + kind + "@" + name).c_str());
        system->SetPosition(offset);
        m_mesh->AttachChild(system, 1);
        return true;
    }
    if (kind == String("FLASHFX"))
    {
        // A flash is placed in world space and does not follow the hull, and its offset is not
        // turned with the hull. The other two kinds take the offset in the mesh's own space.
        CreateFlashFX(name.c_str(), m_size * 0.5f, GetPosition() + offset);
        return true;
    }
    if (kind == String("EXPLOSION"))
    {
        CreateExplosion(name.c_str(), offset, m_mesh, 1, 0, 1);
        return true;
    }
    return false;
}

bool BaseCarcass::RemoveMeshFX(const char* text)
{
    bool removed = false;
    for (SceneObject* effect : ScriptEffects(m_mesh))
    {
        // Matches anywhere in the full name, so the text can be a kind, a name or a part of one:
        // "smoke" also removes "smoke2.pst".
        if (effect->GetName().Find(text != nullptr ? text : "") >= 0)
        {
            delete effect;
            removed = true;
        }
    }
    return removed;
}

bool BaseCarcass::SaveScriptEffects(StreamOut& out)
{
    const std::vector<SceneObject*> effects = ScriptEffects(m_mesh);
    // The count goes first because LoadScriptEffects needs it to know how many records follow.
    bool written = out.WriteInt32(static_cast<int32_t>(effects.size()));
    for (SceneObject* effect : effects)
    {
        // "@Script@" + kind + "@" + name: the kind runs to the next "@", the name is the rest.
        const String& full = effect->GetName();
        const char* rest = full.c_str() + String(kScriptEffectPrefix).GetLength();
        const char* at = std::strchr(rest, '@');
        const String kind = at != nullptr ? String(std::string(rest, at).c_str()) : String(rest);
        const String name = at != nullptr ? String(at + 1) : String();
        written = out.WriteString(kind) && written;
        written = out.WriteString(name) && written;
        // The local position is stored because AddMeshFX expects an offset from the mesh when the
        // effect is made again.
        written = out.WriteVector3(effect->GetLocalTransform().position) && written;
    }
    return written;
}

bool BaseCarcass::LoadScriptEffects(StreamIn& in)
{
    int32_t count = 0;
    // A record takes at least 20 bytes, so with 100 bytes left a count above 5 cannot be true. A
    // damaged count is thus refused before the loop starts.
    if (!in.ReadInt32(count) || count < 0 || count > in.BytesLeft() / kMinScriptEffectBytes)
        return false;
    for (int32_t i = 0; i < count; ++i)
    {
        String kind;
        String name;
        Vector3 position;
        if (!in.ReadString(kind) || !in.ReadString(name) || !in.ReadVector3(position))
            return false;
        // The result is ignored on purpose: a kind that makes nothing has still been read in full,
        // so the next record starts at the right place. Effects added before a later read error
        // stay on the hull.
        AddMeshFX(kind, name, position);
    }
    return true;
}

namespace
{
// Overlays show while the interface allows them; the strategic map, which hides them, comes with
// the map.
bool OverlaysAllowed()
{
    const GameInterface* face = Root::Find<GameInterface>();
    return face != nullptr && face->GetShowObjectOverlays();
}
} // namespace

// Hover and focus are two separate requests for one label, which stays as long as either stands
// and overlays are allowed.
void BaseCarcass::SetHoverLabel(bool on)
{
    m_hoverRequest = on ? 1 : 0;
    if ((m_hoverRequest != 0 || m_focusRequest != 0) && OverlaysAllowed())
    {
        m_hoverActive = 1;
        if (m_hoverLabel == nullptr)
        {
            m_hoverLabel = std::make_unique<ObjectHoverLabel>();
            m_hoverLabel->Attach(this);
        }
        return;
    }
    // While a request stands but overlays are hidden, the label goes and m_hoverActive keeps its
    // value.
    if (m_hoverRequest == 0 && m_focusRequest == 0)
        m_hoverActive = 0;
    m_hoverLabel.reset();
}

void BaseCarcass::SetHoverLabelFocus(bool on)
{
    m_focusRequest = on ? 1 : 0;
    // Passes the hover request back unchanged, so the decision about the label is made in one
    // place for both requests.
    SetHoverLabel(m_hoverRequest != 0);
}

void BaseCarcass::SetSelectionMarker(bool on)
{
    if (on && OverlaysAllowed())
    {
        m_selectionActive = 1;
        if (m_selectionFrame == nullptr)
        {
            m_selectionFrame = std::make_unique<SelectionFrame>();
            m_selectionFrame->CreateMarker();
            m_selectionFrame->Attach(this);
        }
        return;
    }
    // Unlike the hover label, a selection refused because overlays are hidden is also marked as
    // inactive.
    m_selectionActive = 0;
    m_selectionFrame.reset();
}

void BaseCarcass::SetSelectionMarkerState(float value)
{
    // Without a frame the value is dropped, so a frame made later does not pick it up.
    if (m_selectionFrame != nullptr)
        m_selectionFrame->SetAlpha(value);
}

void BaseCarcass::TickMarkers()
{
    if (IsDead() || !IsActive())
    {
        DeleteMarkers();
        return;
    }
    if (m_hoverLabel != nullptr)
        m_hoverLabel->Tick();
    if (m_selectionFrame != nullptr)
        m_selectionFrame->Tick();
}

void BaseCarcass::DeleteMarkers()
{
    // The hover and focus requests are kept, so a later call of SetHoverLabelFocus can bring the
    // label back.
    m_hoverActive = 0;
    m_selectionActive = 0;
    m_hoverLabel.reset();
    m_selectionFrame.reset();
}

// The font and the layout are set only when the text object is first made; later calls change just
// the text and the colour. A different font needs RemoveDebugText first.
void BaseCarcass::SetDebugText(const char* text, const char* fontName, uint32_t color)
{
    if (m_mesh == nullptr)
        return;
    if (m_debugText == nullptr)
    {
        m_debugText = new AttachedSymbol();
        // The hull keeps ownership, since RemoveDebugText deletes the object through m_debugText.
        m_debugText->SetOwnedByParent(false);
        if (TextureManager* textures = Root::Find<TextureManager>())
            m_debugText->SetTexture(textures->GetFontTexture(fontName != nullptr ? fontName : ""));
        // Added to what lies under it, so the text never hides the hull it names.
        m_debugText->SetBlendMode(3);
        m_debugText->SetOffset(0.0f, -30.0f);
        m_debugText->SetDistanceScale(30.0f, 500.0f, 0.2f);
        m_debugText->SetFlags(AttachedSymbol::kCentered | AttachedSymbol::kScaleWithDistance);
        m_mesh->AttachChild(m_debugText, 1);
    }
    m_debugText->SetText(text != nullptr ? text : "", 32);
    // Colour is held per quad, so it is applied after the new text is set and for all of its
    // quads.
    for (int32_t i = 0; i < m_debugText->GetQuadCount(); ++i)
        m_debugText->SetColor(color, i);
}

void BaseCarcass::RemoveDebugText()
{
    delete m_debugText;
    // Cleared so that the next SetDebugText builds a new object instead of using the deleted one.
    m_debugText = nullptr;
}
