#pragma once
// A program folder with the fighter and module meshes and small carcass and
// module databases of the tests' own ship and module classes (and an
// interceptor "fighter" and a corvette "corvette" of the test ship's values),
// over the hull fixture's root, which the big hulls leave first.

#include "ships/HullFixture.h"
#include "ships/ShipTestClasses.h"
#include "ships/hulls/BigCarcass.h"
#include "ships/hulls/FighterCarcasses.h"
#include "tools/imd/ShipMeshes.h"

#include <string>

class ShipFixture : public HullFixture
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(m_folder.Path() / "DATA" / "OBJECT");
        WriteMesh("fighter_a", ImdWriter::FighterMesh());
        WriteMesh("biggun_a", ImdWriter::BigGunMesh());
        WriteMesh("launcher_a", ImdWriter::LauncherMesh());
        WriteMesh("turret_a", ImdWriter::TurretModuleMesh());
        HullFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        WriteCarcasses(ShipElement("TestShip", "testship", ShipValues()) +
                       ShipElement("Interceptor", "fighter", ShipValues()) +
                       ShipElement("Corvette", "corvette", ShipValues()));
        WriteDatabase("modules.xml",
                      FittedModuleElements() +
                          ModuleElement("TestBigGun", "fighter_cannon", "biggun_a", "ONLY_FIGHTER") +
                          ModuleElement("TestBigGun", "station_cannon", "biggun_a", "ONLY_BIGSHIP") +
                          ModuleElement("TestBigGun", "sealed_cannon", "biggun_a", "NOT_ALLOWED") +
                          SystemElement("RadarModule", "station_scanner", {}, "ONLY_BIGSHIP") +
                          ModuleElement("TestGadget", "gadget", "", "ALL_SHIPS"));
        ASSERT_TRUE(m_modules->LoadModuleXML("modules.xml"));
    }

    void TearDown() override
    {
        // A big hull's hold kills what it holds and its hangar lets go of its ships when it goes,
        // and an interceptor taken out of a hangar still knows its carrier; the layers may delete
        // any of them first, so they go to the trash before the root, as a level's end sends them.
        if (g_Root != nullptr)
        {
            ForEachLive<BigCarcass>([](BigCarcass& hull) { hull.Kill(); });
            ForEachLive<Interceptor>([](Interceptor& ship) { ship.Kill(); });
        }
        HullFixture::TearDown();
    }

    void WriteDatabase(const std::string& file, const std::string& elements)
    {
        std::ofstream(m_folder.Path() / file) << "<Database>" << elements << "</Database>";
    }
    void WriteCarcasses(const std::string& elements)
    {
        WriteDatabase("carcasses.xml", elements);
        ASSERT_TRUE(m_modules->LoadCarcassXML("carcasses.xml"));
    }

    // A ship of the carcass database at the position.
    TestShip* MakeShip(const Vector3& position = Vector3::kZero, const char* name = "testship")
    {
        auto* ship = static_cast<TestShip*>(m_modules->CreateCarcass(name));
        EXPECT_NE(ship, nullptr);
        if (ship != nullptr)
            ship->SetPosition(position, true);
        return ship;
    }
    // A hull of the carcass database of that class at the origin.
    template <class Hull> Hull* MakeHull(const char* name)
    {
        auto* hull = dynamic_cast<Hull*>(m_modules->CreateCarcass(name));
        EXPECT_NE(hull, nullptr) << name;
        return hull;
    }
    BaseModule* Module(const char* name) { return m_modules->CreateModule(name); }
    // The module made and fitted at the point (the first free one for null); it must fit.
    BaseModule* Fit(ShipCarcass& ship, const char* name, const char* point = nullptr)
    {
        BaseModule* module = Module(name);
        EXPECT_TRUE(ship.AttachModule(module, point, true)) << name;
        return module;
    }
    static ModuleArray* ArrayOf(const ShipCarcass& ship, int32_t classId)
    {
        return ship.FindArrayForClass(ClassID(classId));
    }
};
