#include "gui/GUITexture.h"

#include "effects/PlaneSymbol.h"
#include "engine/TextureManager.h"
#include "engine/TextureResource.h"
#include "game/Root.h"

GUITexture::GUITexture(const HashString& name, const String& textureFile, const String& coordFile,
                       int32_t pixelFormat)
    : m_name(name), m_textureFile(textureFile), m_coordFile(coordFile), m_pixelFormat(pixelFormat)
{
}

std::unique_ptr<PlaneSymbol> GUITexture::CreateSymbol(int32_t cell) const
{
    TextureManager* textures = Root::GetTextureManager();
    if (textures == nullptr)
        return nullptr;
    SymbolTexture* texture = textures->GetSymbollTextureWithCoords(
        m_textureFile.c_str(), m_coordFile.IsEmpty() ? nullptr : m_coordFile.c_str(), m_pixelFormat);
    auto symbol = std::make_unique<PlaneSymbol>();
    symbol->SetTexture(texture);
    // The symbol holds its own reference.
    if (texture)
        texture->Release();
    // One character whose code is cell + 1 over a first character of 1 shows exactly that cell;
    // a cell the byte cannot name leaves the text empty, without a quad.
    const char text[2] = {
        cell >= 0 && cell < 255 ? static_cast<char>(static_cast<unsigned char>(cell + 1)) : '\0', '\0'};
    symbol->SetText(text, 1);
    symbol->LeaveAllLayers();
    return symbol;
}
