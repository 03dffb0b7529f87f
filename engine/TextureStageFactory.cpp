/*
 * Looks through a priority table of material slots and builds the stage class of the first slot
 * that has a name. The slots only choose the class: the texture comes from the base slot whichever
 * entry wins.
 */
#include "engine/TextureStageFactory.h"

#include "engine/MeshMaterial.h"
#include "engine/TextureStage.h"

#include <cstdint>

TextureStageFactory* g_TextureStageFactory = nullptr;

namespace
{
using StageMaker = std::unique_ptr<TextureStage> (*)(const char* textureName);

template <class Stage> std::unique_ptr<TextureStage> Make(const char* textureName)
{
    return std::make_unique<Stage>(textureName);
}

std::unique_ptr<TextureStage> MakeUntextured(const char* /*textureName*/)
{
    return std::make_unique<UntexturedStage>();
}

// The first slot that names a texture decides the class.
struct StageChoice
{
    int32_t slot;
    StageMaker make;
};

// The order is the priority: a material naming both slot 6 and slot 9 becomes a
// TransparentTextureStage, because the search stops at slot 6.
constexpr StageChoice kChoices[] = {
    {6, Make<TransparentTextureStage>},
    {5, Make<SelfIllumStage>},
    {9, Make<ReflectionStage>},
    {1, Make<TexturedStage>},
};

constexpr int32_t kBaseTextureSlot = 1;
} // namespace

TextureStageFactory::TextureStageFactory()
{
    g_TextureStageFactory = this;
}

TextureStageFactory::~TextureStageFactory()
{
    if (g_TextureStageFactory == this)
        g_TextureStageFactory = nullptr;
}

std::unique_ptr<TextureStage> TextureStageFactory::CreateStage(const MeshMaterial& material) const
{
    StageMaker make = MakeUntextured;
    for (const StageChoice& choice : kChoices)
    {
        if (!material.GetSlot(choice.slot).name.IsEmpty())
        {
            make = choice.make;
            break;
        }
    }
    // A material naming slot 5 but not slot 1 still becomes a SelfIllumStage, made with an empty
    // name and so without a texture.
    std::unique_ptr<TextureStage> stage = make(material.GetSlot(kBaseTextureSlot).name.c_str());
    stage->SetBlendKind(material.GetRenderKind());
    return stage;
}
