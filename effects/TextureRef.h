#pragma once
// Holds one reference to a texture resource: the holder releases it when it is
// replaced or destroyed. Effects, the sky and the world keep their textures so.

class TextureResource;
class SymbolTexture;

class TextureRef
{
public:
    TextureRef() = default;
    TextureRef(const TextureRef&) = delete;
    TextureRef& operator=(const TextureRef&) = delete;
    // Releases the held texture.
    virtual ~TextureRef();
    // Takes over a reference the caller already holds (a texture the manager lent); the old one is
    // released. Null empties the holder.
    void Set(TextureResource* texture);
    // Releases the held texture and empties the holder.
    void Reset() { Set(nullptr); }
    TextureResource* Get() const { return m_texture; }
    // The held texture as a cell texture; null when it is a plain one.
    SymbolTexture* GetSymbol() const;

private:
    TextureResource* m_texture = nullptr;
};
