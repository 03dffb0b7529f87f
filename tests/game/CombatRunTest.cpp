// The demo's explosions, shots, scripts and dust in a run of the game on the built DATA tree, with the
// world's scene: shots of every family fired at "asteroid_a" until it bursts, "asteroid_b" destroyed
// through its explosion script, and the nebula loaded; everything ticked out.
#include "ShipWorldFixture.h"

#include "effects/DustFX.h"
#include "effects/EffectCreation.h"
#include "effects/FlashFX.h"
#include "effects/LineEffects.h"
#include "effects/ParticleFX.h"
#include "engine/Layer.h"
#include "engine/LayerId.h"
#include "ships/ModulePoint.h"

#include <string>

namespace
{
// The effects the layers still hold: particle effects (the nebula aside, which stays), flashes and
// line effects.
int32_t LiveEffects()
{
    int32_t count = 0;
    for (const int32_t id : {LAYER_PARTICLES, LAYER_FLATSYM})
        for (const LayerLink* link = Root::Find<LayerManager>()->GetLayer(id)->GetFirstLink();
             link != nullptr; link = link->next)
            if ((dynamic_cast<ParticleFX*>(link->item) != nullptr &&
                 dynamic_cast<DustFX*>(link->item) == nullptr) ||
                dynamic_cast<FlashFX*>(link->item) != nullptr ||
                dynamic_cast<LineStripFX*>(link->item) != nullptr)
                ++count;
    return count;
}

class CombatRunTest : public ShipWorldFixture
{
protected:
    void SetUp() override
    {
        StartWorld(160, 120, 5, true);
        ASSERT_FALSE(HasFatalFailure());
        LoadDatabases(false);
    }
};

TEST_F(CombatRunTest, ShotsExplosionsScriptsAndDustRunOutClean)
{
    ModuleManager& modules = *Root::GetModuleManager();
    BaseCarcass* target = modules.CreateCarcass("asteroid_a");
    BaseCarcass* burning = modules.CreateCarcass("asteroid_b");
    ASSERT_NE(target, nullptr);
    ASSERT_NE(burning, nullptr);
    target->SetPosition({0.0f, 0.0f, 40.0f}, true);
    burning->SetPosition({60.0f, 0.0f, 40.0f}, true);
    ASSERT_NE(LoadDustFX("nebula_a"), nullptr);

    m_projectiles = std::make_unique<ProjectileManager>();
    ASSERT_EQ(m_projectiles->Init("projectiles.dds", "projectiles.tuv", "projectiles.sfx"), 1);
    ModulePoint gun;
    for (int volley = 0; volley < 60 && !target->IsDead(); ++volley)
    {
        for (int32_t kind = 1; kind <= 4; ++kind)
            m_projectiles->CreateProjectile(gun, {0.0f, 0.0f, 1.0f}, 1, 10.0f, kind, volley % 2,
                                            kind == 4 ? 0.0f : 60.0f, kind == 4 ? 80.0f : 100.0f, UniqID());
        for (int i = 0; i < 3; ++i)
            Tick();
    }
    EXPECT_TRUE(target->IsDead());

    burning->TakeDamage(1.0e6f, 1, nullptr, nullptr, nullptr);
    EXPECT_TRUE(burning->IsDying());
    EXPECT_FALSE(burning->IsDead());
    int ticks = 0;
    for (; ticks < 1200 && (LiveEffects() > 0 || m_projectiles->GetCount() > 0 || !burning->IsDead());
         ++ticks)
    {
        Tick();
        if (ticks % 15 == 0)
            Root::Find<Engine3D>()->RenderFrame(1.0f);
    }
    EXPECT_TRUE(burning->IsDead());
    EXPECT_EQ(m_projectiles->GetCount(), 0);
    EXPECT_EQ(LiveEffects(), 0) << "after " << ticks << " ticks";

    const std::string log = Entries();
    for (const char* bad : {"init fail", "CreateExplosion fail", "LoadRayFx fail", "(ERROR)"})
        EXPECT_EQ(log.find(bad), std::string::npos) << bad << "\n" << log;
}
} // namespace
