#pragma once
// Armed ships over the ship fixture: a "gunship" hull (the fighter's places on a
// mesh of size 5) with a pilot, guns of the game's classes described by the
// test, the mission hooks the guns call (identities unless a test defines its
// own), and a projectile manager that takes the shots.

#include "ai/AIParameters.h"
#include "core/StreamBytes.h"
#include "effects/Projectile.h"
#include "effects/ProjectileManager.h"
#include "game/ObjectLinkResolver.h"
#include "pilots/GamePilot.h"
#include "script/Lua4.h"
#include "script/ScriptBase.h"
#include "ships/ShipFixture.h"
#include "ships/weapons/GunModule.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class WeaponFixture : public ShipFixture
{
protected:
    void SetUp() override
    {
        ShipFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ImdWriter::Mesh gunship = ImdWriter::FighterMesh();
        gunship.bounds.radius = 2.5f;
        WriteMesh("gunship", gunship);
        WriteMesh("bare_barrel", BallMesh(0.2f));
        ShipValues values;
        values.values["mesh_name"] = "gunship";
        WriteCarcasses(ShipElement("TestShip", "gunship", values) +
                       ShipElement("TestShip", "testship", ShipValues()));
        DefineHooks("function ModifyGunMaxDistance(p, v) return v end\n"
                    "function ModifyGunDispersion(p, v) return v end\n"
                    "function ImproveSmallGun(p, s, d) return s, d end\n"
                    "function ImproveBigGun(p, s, d) return s, d end\n"
                    "function ImproveLaser(p, s, d) return s, d end\n"
                    "function UpgradeDamageToCriticalHit(p, d) return 0, d end\n"
                    "function ReduceDamageIfPilotIsHardToKill(p, d) return d end\n");
        std::filesystem::create_directories(m_folder.Path() / "data" / "pfx");
        m_folder.WriteFile("data/pfx/projectiles.sfx", "[PROJECTILE_SFX_CFG]\n");
        m_shots = std::make_unique<ProjectileManager>();
        ASSERT_EQ(m_shots->Init("none.dds", "none.tuv", "projectiles.sfx"), 1);
    }
    void TearDown() override
    {
        m_shots.reset();
        // As a level's end does: every weapon lets go of its targets before the layers delete them.
        if (const Layer* layer = Root::Find<LayerManager>()->GetLayer(LAYER_GAMEOBJECT))
        {
            for (const LayerLink* link = layer->GetFirstLink(); link != nullptr; link = link->next)
            {
                if (auto* weapon = dynamic_cast<WeaponModule*>(GameObject::FromLayerItem(link->item)))
                    weapon->ClearTarget();
            }
        }
        ShipFixture::TearDown();
    }

    // Writes the weapon elements (with the fitting fixture's modules) as the module database.
    void LoadWeapons(const std::string& elements)
    {
        WriteDatabase("modules.xml", FittedModuleElements() +
                                         ModuleElement("TestGadget", "gadget", "", "ALL_SHIPS") + elements);
        ASSERT_TRUE(m_modules->LoadModuleXML("modules.xml"));
    }
    static void DefineHooks(const char* lua)
    {
        ASSERT_EQ(Lua4::DoString(ScriptBase::GetState(), lua), Lua4::kStatusOk);
    }

    // A piloted gunship at the position with the weapon fitted at the point.
    template <class Weapon = GunModule>
    Weapon* ArmedShip(const char* weapon, const char* point = nullptr,
                      const Vector3& position = Vector3::kZero)
    {
        m_ship = static_cast<TestShip*>(m_modules->CreateCarcass("gunship"));
        EXPECT_NE(m_ship, nullptr);
        m_ship->SetPosition(position, true);
        auto* pilot = new GamePilot("gunner");
        pilot->AssignUID();
        m_ship->SetPilot(pilot);
        auto* module = dynamic_cast<Weapon*>(Fit(*m_ship, weapon, point));
        EXPECT_NE(module, nullptr) << weapon;
        return module;
    }
    // A rock of size 2 (and 100 hit points) at the position.
    SpaceCarcass* Rock(const Vector3& position) { return Make(position, 10.0f, "rock"); }

    // One tick of the weapon after the hulls' own.
    void Step(WeaponModule& weapon, float dt)
    {
        Tick(dt);
        weapon.Update(dt);
    }
    // The record read into the copy with its references bound, and written again; empty when the
    // read fails.
    static std::vector<unsigned char> Resaved(WeaponModule& copy, const std::vector<unsigned char>& bytes)
    {
        std::unique_ptr<ObjectLinkResolver> resolver;
        if (g_ObjectLinkResolver == nullptr)
            resolver = std::make_unique<ObjectLinkResolver>();
        MemoryStream in = StreamOf(bytes);
        if (!copy.LoadState(in))
            return {};
        g_ObjectLinkResolver->ResolveAll();
        MemoryStream out(0);
        EXPECT_TRUE(copy.SaveState(out));
        return Drain(out);
    }

    // The shots made so far, oldest first.
    std::vector<const Projectile*> Shots() const
    {
        std::vector<const Projectile*> shots;
        for (const Projectile* shot = m_shots->GetFirst(); shot != nullptr; shot = shot->GetNext())
            shots.insert(shots.begin(), shot);
        return shots;
    }

    std::unique_ptr<ProjectileManager> m_shots;
    TestShip* m_ship = nullptr;
};
