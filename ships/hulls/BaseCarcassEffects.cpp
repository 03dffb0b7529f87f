// What hangs on a hull besides its physics: the effects scripts attach to its
// mesh (kept in the save by name) and the screen markers over it.

#include "core/Stream.h"

#include "effects/EffectCreation.h"
#include "effects/ObjectSymbols.h"
#include "effects/ParticleSystem2.h"
#include "engine/MeshObject.h"
#include "engine/TextureManager.h"
#include "game/Root.h"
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
    IndexedList<SceneObject> found;
    if (mesh != nullptr)
        mesh->FindByName(BaseCarcass::kScriptEffectPrefix, found);
    std::vector<SceneObject*> effects;
    for (int i = 0; i < found.GetCount(); ++i)
        effects.push_back(found.GetItem(i));
    return effects;
}
} // namespace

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
        written = out.WriteVector3(effect->GetLocalTransform().position) && written;
    }
    return written;
}

bool BaseCarcass::LoadScriptEffects(StreamIn& in)
{
    int32_t count = 0;
    if (!in.ReadInt32(count) || count < 0 || count > in.BytesLeft() / kMinScriptEffectBytes)
        return false;
    for (int32_t i = 0; i < count; ++i)
    {
        String kind;
        String name;
        Vector3 position;
        if (!in.ReadString(kind) || !in.ReadString(name) || !in.ReadVector3(position))
            return false;
        AddMeshFX(kind, name, position);
    }
    return true;
}

void BaseCarcass::SetHoverLabel(bool on)
{
    m_hoverRequest = on ? 1 : 0;
    // The label is the battle interface's, which is not built yet; only the wish is kept.
    m_hoverActive = (m_hoverRequest != 0 || m_focusRequest != 0) ? 1 : 0;
}

void BaseCarcass::SetHoverLabelFocus(bool on)
{
    m_focusRequest = on ? 1 : 0;
    SetHoverLabel(m_hoverRequest != 0);
}

void BaseCarcass::SetSelectionMarker(bool on)
{
    // The selection frame is the battle interface's, which is not built yet; only the wish is kept.
    m_selectionActive = on ? 1 : 0;
}

void BaseCarcass::SetSelectionMarkerState(float /*value*/)
{
    // No frame exists before the battle interface is built.
}

void BaseCarcass::DeleteMarkers()
{
    m_hoverActive = 0;
    m_selectionActive = 0;
}

void BaseCarcass::SetDebugText(const char* text, const char* fontName, uint32_t color)
{
    if (m_mesh == nullptr)
        return;
    if (m_debugText == nullptr)
    {
        m_debugText = new AttachedSymbol();
        m_debugText->SetOwnedByParent(false);
        if (TextureManager* textures = Root::Find<TextureManager>())
            m_debugText->SetTexture(textures->GetFontTexture(fontName != nullptr ? fontName : ""));
        m_debugText->SetOffset(0.0f, -30.0f);
        m_debugText->SetDistanceScale(30.0f, 500.0f, 0.2f);
        m_debugText->SetFlags(AttachedSymbol::kCentered | AttachedSymbol::kScaleWithDistance);
        m_mesh->AttachChild(m_debugText, 1);
    }
    m_debugText->SetText(text != nullptr ? text : "", 32);
    for (int32_t i = 0; i < m_debugText->GetQuadCount(); ++i)
        m_debugText->SetColor(color, i);
}

void BaseCarcass::RemoveDebugText()
{
    delete m_debugText;
    m_debugText = nullptr;
}
