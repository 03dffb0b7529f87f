#pragma once
// Rockets over the weapon fixture: a rocket database with a missile and an
// unguided rocket of mass 2 (max speed 100), every kind of detonator and seeker,
// the launch and jamming hooks as identities unless a test defines its own, and
// a piloted gunship to launch from. At its end every rocket still flying is
// killed with its parts, as a level's end does.

#include "ai/AIParameters.h"
#include "engine/LayerManager.h"
#include "ships/WeaponFixture.h"
#include "ships/weapons/RocketCarcass.h"
#include "ships/weapons/RocketDetonator.h"
#include "ships/weapons/RocketParams.h"
#include "ships/weapons/RocketSeeker.h"

#include <functional>
#include <string>

// A rocket hull element with every key; "max_speed" and the mass as given.
inline std::string RocketElement(const char* name, const char* maxSpeed = "100", const char* mass = "2",
                                 const char* script = "")
{
    return std::string("<RocketCarcass name=\"") + name + "\">" + Child("short_name", name) +
           "<hint/><short_desc/><long_desc/>" + Child("mesh_name", "rocket") + Child("flat_image", name) +
           Child("hit_points", "5") + Child("mass", mass) + Child("disable_trade", "0") + Child("cost", "1") +
           Child("EPR", "1") + Child("explosion_script", script) + Child("silence", "1") + "<work_sound/>" +
           Child("max_speed", maxSpeed) + Child("steering_power", "3") + "</RocketCarcass>";
}

// A nested "RocketParams" element.
inline std::string RocketParamsElement(const char* rocket, const char* seeker, const char* detonator)
{
    return "<RocketParams>" + Child("rocket_name", rocket) + Child("seeker_name", seeker) +
           Child("detonator_name", detonator) + "</RocketParams>";
}

// The rocket database of the tests: hulls, detonators and seekers by their names in the fixture.
inline std::string TestRocketElements()
{
    return RocketElement("missile") + RocketElement("rocket") + RocketElement("still", "0") +
           "<ImpactDetonator name=\"impact\">" + Child("time_to_live", "10") + Child("damage", "140") +
           "</ImpactDetonator>" + "<ImpactDetonator name=\"expired\">" + Child("time_to_live", "0") +
           Child("damage", "140") + "</ImpactDetonator>" + "<DistanceDetonator name=\"proximity\">" +
           Child("time_to_live", "10") + Child("damage", "140") + Child("explosion_distance", "10") +
           "</DistanceDetonator>" + "<MIRVDetonator name=\"mirv\">" + Child("time_to_live", "10") +
           Child("damage", "1") + Child("explosion_distance", "0") + Child("missle_count", "4") +
           Child("radius_search_target", "500") + RocketParamsElement("missile", "homing", "impact") +
           "</MIRVDetonator>" + "<MIRVDetonator name=\"selfmirv\">" + Child("time_to_live", "10") +
           Child("damage", "1") + Child("explosion_distance", "0") + Child("missle_count", "2") +
           Child("radius_search_target", "500") + RocketParamsElement("missile", "homing", "selfmirv") +
           "</MIRVDetonator>" + "<PoisonDetonator name=\"poison\">" + Child("time_to_live", "10") +
           Child("damage", "0") + Child("explosion_distance", "0") + Child("poisoned_area_radius", "50") +
           Child("poison_effect_duration", "8") + Child("rate_of_poisoning", "3") + "</PoisonDetonator>" +
           "<SimpleSeeker name=\"simple\">" + Child("accuracy", "0") + "</SimpleSeeker>" +
           "<HomingSeeker name=\"homing\">" + Child("accuracy", "0") + Child("anti_jammer", "5") +
           "</HomingSeeker>";
}

class RocketFixture : public WeaponFixture
{
protected:
    void SetUp() override
    {
        WeaponFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        WriteMesh("rocket", BallMesh(0.5f));
        WriteRockets(TestRocketElements());
        DefineHooks(
            "function ModifyRocketDamageOnLaunch(p, d) return d end\n"
            "function ModifyMissileDamageOnLaunch(p, d) return d end\n"
            "function ModifyMissileMaxDistance(p, v) return v end\n"
            "function ModifyAntiJammerPower(p, v) return v end\n"
            "function ModifyJammerPower(p, v) return v end\n"
            "function ShipCanBePoisoned(s) return 1 end\n"
            "function JamRocket(power, resistance) if power > resistance then return 1 end return 0 end\n");
        g_AIParameters->m_splashDamageMaxRadius = 500.0f;
        g_AIParameters->m_inactiveTime = 0.5f;
        ArmedShip<BaseModule>("cannon");
    }
    void TearDown() override
    {
        // As a level's end does: the rockets go with their parts before the layers delete them.
        ForEachLive<RocketCarcass>([](RocketCarcass& rocket) { rocket.Kill(); });
        ForEachLive<RocketDetonator>([](RocketDetonator& part) { part.Kill(); });
        ForEachLive<RocketSeeker>([](RocketSeeker& part) { part.Kill(); });
        WeaponFixture::TearDown();
    }

    void WriteRockets(const std::string& elements)
    {
        WriteDatabase("rockets.xml", elements);
        ASSERT_TRUE(m_modules->LoadRocketXML("rockets.xml"));
    }

    // The live rockets, detonators and seekers together.
    static int CountLiveRocketParts()
    {
        return CountLive<RocketCarcass>() + CountLive<RocketDetonator>() + CountLive<RocketSeeker>();
    }

    // A fresh object of the class fails to load the record cut short anywhere.
    static void ExpectCutRecordsFail(ClassID id, const std::vector<unsigned char>& bytes)
    {
        for (const size_t cut : {size_t{0}, bytes.size() / 2, bytes.size() - 4, bytes.size() - 1})
        {
            GameObject* truncated = RTTI_cast<GameObject>(ClassFactory::Instance().CreateInstance(id).release());
            MemoryStream part = StreamOf(std::vector<unsigned char>(bytes.begin(), bytes.begin() + cut));
            EXPECT_FALSE(truncated->LoadState(part)) << cut;
            truncated->Kill();
        }
    }

    // A rocket of the parts from the launching ship's pilot at the position, along +Z.
    RocketCarcass* Launch(const char* rocket, const char* seeker, const char* detonator,
                          BaseCarcass* target = nullptr, const Vector3& position = {0.0f, 0.0f, 20.0f},
                          float speed = 0.0f, int notify = 0)
    {
        return GameModules::RocketBuilder::CreateRocket(RocketParams(rocket, seeker, detonator),
                                                        m_ship->GetPilot(), position, Quaternion::kIdentity,
                                                        speed, target, notify);
    }
};
