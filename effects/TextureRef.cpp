#include "effects/TextureRef.h"

#include "engine/TextureResource.h"

TextureRef::~TextureRef()
{
    Reset();
}

void TextureRef::Set(TextureResource* texture)
{
    // Replacing a texture by itself still drops the reference the caller handed over.
    TextureResource* old = m_texture;
    m_texture = texture;
    if (old != nullptr)
        old->Release();
}

SymbolTexture* TextureRef::GetSymbol() const
{
    return dynamic_cast<SymbolTexture*>(m_texture);
}
