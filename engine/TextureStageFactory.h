#pragma once
// Chooses the texture stage of a mesh material from its named texture slots:
// transparent (slot 6), self-illuminated (slot 5), reflecting (slot 9), textured
// (slot 1) or untextured, always with the texture of slot 1.

#include <memory>

class MeshMaterial;
class TextureStage;

class TextureStageFactory final
{
public:
    // Registers itself in g_TextureStageFactory.
    TextureStageFactory();
    // Clears g_TextureStageFactory when it still points here.
    ~TextureStageFactory();
    TextureStageFactory(const TextureStageFactory&) = delete;
    TextureStageFactory& operator=(const TextureStageFactory&) = delete;

    // A new stage for the material, its blend kind the material's render kind; never null.
    std::unique_ptr<TextureStage> CreateStage(const MeshMaterial& material) const;
};

// The one factory of the run; null outside its lifetime.
extern TextureStageFactory* g_TextureStageFactory;
