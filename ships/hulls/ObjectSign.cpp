/*
 * Creates and deletes the single screen symbol that marks an object. CreateSign takes texture,
 * colour and offset from the AI parameters, or a default texture without them, and hangs the
 * symbol under the given mesh. DeleteSign may be called at any time, also without a sign.
 */
#include "ships/hulls/ObjectSign.h"

#include "ai/AIParameters.h"
#include "effects/ObjectSymbols.h"
#include "engine/TextureManager.h"
#include "game/Root.h"

ObjectSign::~ObjectSign()
{
    DeleteSign();
}

void ObjectSign::CreateSign(SceneObject* parent)
{
    if (parent == nullptr || m_symbol != nullptr)
        return;
    const AIParameters* parameters = g_AIParameters;
    const char* texture = parameters != nullptr ? parameters->m_sign.c_str() : "selection_mark.dds";
    m_symbol = new AttachedSymbol();
    // The sign outlives a mesh that lets its children go; the owner deletes it.
    m_symbol->SetOwnedByParent(false);
    if (TextureManager* textures = Root::Find<TextureManager>())
        m_symbol->SetTexture(textures->GetSymbollTextureWithCoords(texture, nullptr, -1));
    m_symbol->SetSingleQuad();
    if (parameters != nullptr)
    {
        m_symbol->SetColor(parameters->m_signColor.ToARGB(), 0);
        m_symbol->SetOffset(parameters->m_signOffsetX, -parameters->m_signOffsetY);
    }
    m_symbol->SetDistanceScale(30.0f, 500.0f, 0.2f);
    m_symbol->SetFlags(AttachedSymbol::kCentered | AttachedSymbol::kScaleWithDistance);
    parent->AttachChild(m_symbol, 1);
}

void ObjectSign::DeleteSign()
{
    delete m_symbol;
    // Nulling the pointer makes a second delete harmless and lets CreateSign build a new sign.
    m_symbol = nullptr;
}
