#pragma once
// One GUI picture: a ".dds" file cut into cells by its ".tuv" file, registered by
// name with the GUI texture manager. Nothing is loaded until a part of a texture
// rectangle asks for a quad of one of its cells.

#include "core/HashString.h"
#include "core/String.h"

#include <cstdint>
#include <memory>

class PlaneSymbol;

class GUITexture final
{
public:
    // Stores the names and the engine pixel format the picture is converted to when loaded.
    GUITexture(const HashString& name, const String& textureFile, const String& coordFile,
               int32_t pixelFormat);

    // A new symbol with one quad showing the cell, taken out of every layer (the GUI draws it
    // itself), or one without a quad when the cell cannot be shown (255 and above, below 0);
    // null without a texture manager.
    std::unique_ptr<PlaneSymbol> CreateSymbol(int32_t cell) const;

    const HashString& GetName() const { return m_name; }
    const String& GetTextureFile() const { return m_textureFile; }
    const String& GetCoordFile() const { return m_coordFile; }
    int32_t GetPixelFormat() const { return m_pixelFormat; }

private:
    HashString m_name;
    String m_textureFile;
    String m_coordFile;
    int32_t m_pixelFormat = 0;
};
