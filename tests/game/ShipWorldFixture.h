#pragma once
// The running game's root on the demo data with a world of the test's own, drawn
// offscreen with the cursor hidden and the random numbers seeded: what the hull,
// ship and gun runs share. The hulls and weapons a test keeps here are ended
// before the world goes (targets let go first, then the hulls killed).
#include "GameFixture.h"

#include "core/Rand.h"
#include "effects/ProjectileManager.h"
#include "engine/LayerId.h"
#include "engine/LayerManager.h"
#include "engine/MouseControl.h"
#include "game/GameSession.h"
#include "game/World.h"
#include "pilots/PilotManager.h"
#include "script/ScriptDispatcher.h"
#include "ships/ModuleManager.h"
#include "ships/hulls/BaseCarcass.h"
#include "ships/physics/CollisionManager.h"
#include "ships/weapons/WeaponModule.h"

#include <memory>
#include <vector>

class ShipWorldFixture : public GameFixture
{
protected:
    // The engine offscreen at that size and the world's scene. With the stepped clock each reading
    // moves the game time one tick, as Tick needs.
    void StartWorld(int32_t width, int32_t height, uint32_t seed, bool steppedClock = false)
    {
        PrepareFolder("");
        StartRun();
        if (steppedClock)
        {
            UseSteppedClock();
            Root::Find<TimeManager>()->Init(30.0f);
        }
        Engine3D& engine = *Root::Find<Engine3D>();
        engine.SetInstance(this);
        engine.SetDisplayParams(width, height, 32);
        ASSERT_EQ(engine.Init(), 0);
        if (MouseCursor* cursor = Root::Find<MouseControl>()->GetCursor())
            cursor->Hide();
        SeedRand(seed);
        m_world = std::make_unique<World>();
        m_world->InitScene();
    }
    // The object layers as the game makes them: a hull, module or force is a member of several, and
    // only "LAYER_GAMEOBJECT" updates it, once per tick on game time. Without this each layer that
    // first takes an item is made updating, so hulls and modules run two or three times a tick.
    static void UseTheGamesLayers()
    {
        LayerManager& layers = *Root::Find<LayerManager>();
        layers.CreateLayer(LAYER_GAMEOBJECT, nullptr, nullptr, false, true, true);
        for (const int32_t id : {LAYER_GAMEOBJECT_SEARCH, LAYER_GAMETRASH, LAYER_SHIPFLIGHTS, LAYER_SHIPGROUPS,
                                 LAYER_GAMETEAMS, LAYER_GAMECARCAS, LAYER_TRIGGERS})
            layers.CreateLayer(id, nullptr, nullptr, false, false, false);
    }
    // The module databases; for armed ships also the pilots and the demo's map script, which
    // answers the pilots' questions, and the shots' manager.
    void LoadDatabases(bool armed)
    {
        TheGame().LoadModuleDatabases();
        ASSERT_TRUE(Root::GetModuleManager()->IsLoaded());
        if (!armed)
            return;
        LoadPilotDatabases();
        ASSERT_TRUE(Root::GetScriptDispatcher()->LoadScriptFile("DATA\\Scripts\\MapInitialization.script"));
        m_projectiles = std::make_unique<ProjectileManager>();
        ASSERT_EQ(m_projectiles->Init("projectiles.dds", "projectiles.tuv", "projectiles.sfx"), 1);
    }
    void TearDown() override
    {
        for (WeaponModule* weapon : m_weapons)
            weapon->ClearTarget();
        for (BaseCarcass* hull : m_hulls)
            hull->Kill();
        m_projectiles.reset();
        EmptyGameTrash();
        m_world.reset();
        GameFixture::TearDown();
    }

    // One game tick of the running game: the clock, the layers' three passes and the collision pass.
    static void Tick()
    {
        constexpr float kTick = 1.0f / 30.0f;
        Root::Find<TimeManager>()->Update();
        LayerManager* layers = Root::Find<LayerManager>();
        layers->UpdatePass1(kTick);
        layers->UpdatePass2(kTick);
        layers->UpdatePass3(kTick);
        Root::GetCollisionManager()->Update();
    }

    std::unique_ptr<World> m_world;
    std::unique_ptr<ProjectileManager> m_projectiles;
    std::vector<BaseCarcass*> m_hulls;
    std::vector<WeaponModule*> m_weapons;
};
