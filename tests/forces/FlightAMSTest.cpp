// A missile's test of a ship in a flight: the ship's own anti-missile systems,
// then each member's in turn, the target among them, and the jammers last.

#include "FlightFixture.h"
#include "script/Lua4.h"
#include "script/ScriptBase.h"
#include "ships/systems/SystemModules.h"
#include "ships/weapons/RocketSeeker.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// A rocket that any power above 5 jams, and that counts being shot down.
class PowerTestedRocket final : public RocketTarget
{
public:
    int Jam(float power) override
    {
        powers.push_back(power);
        return power > 5.0f ? 1 : 0;
    }
    Vector3 GetPosition() override { return {0.0f, 0.0f, 50.0f}; }
    void ShootDown() override { ++shotDown; }

    std::vector<float> powers;
    int shotDown = 0;
};

class FlightAMSTest : public FlightFixture
{
protected:
    void SetUp() override
    {
        FlightFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        WriteDatabase("modules.xml", SystemElement("FlightAMSModule", "ams", {{"jammer_power", "10"}}) +
                                         SystemElement("JammerModule", "jammer", {{"jammer_power", "4"}}));
        ASSERT_TRUE(m_modules->LoadModuleXML("modules.xml"));
        ASSERT_EQ(Lua4::DoString(ScriptBase::GetState(), "function ModifyJammerPower(p, v) return v end\n"),
                  Lua4::kStatusOk);
    }
    // A piloted ship with places for systems.
    ShipCarcass* Member(ShipFlight& flight, const char* pilot)
    {
        auto* ship = static_cast<ShipCarcass*>(m_modules->CreateCarcass("testship"));
        EXPECT_NE(ship, nullptr);
        ship->SetPilot(NewPilot(pilot));
        flight.AddShip(ship);
        return ship;
    }
    template <class Module> Module* Fitted(ShipCarcass& ship, const char* name)
    {
        auto* module = static_cast<Module*>(m_modules->CreateModule(name));
        EXPECT_TRUE(ship.AttachModule(module, nullptr, true)) << name;
        return module;
    }
};

TEST_F(FlightAMSTest, AWingmansEngagedSystemShootsDownTheMissileAimedAtItsLeader)
{
    ShipFlight* flight = NewFlight();
    ShipCarcass* leader = Member(*flight, "lead");
    ShipCarcass* wing = Member(*flight, "wing");
    Fitted<JammerModule>(*leader, "jammer");
    auto* ams = Fitted<FlightAMSModule>(*wing, "ams");
    const struct
    {
        const char* what;
        bool engaged;
        std::vector<float> powers;
        int shotDown;
    } cases[] = {
        // The leader has no system; the flight asks its members in order: the leader, the wing.
        {"engaged", true, {10.0f}, 1},
        // In a flight of two a disengaged system has no power; the leader's jammer tries last.
        {"disengaged", false, {0.0f, 4.0f}, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.engaged)
            ams->EngageAMS();
        else
            ams->DisengageAMS();
        PowerTestedRocket rocket;
        leader->DefendAgainstRocket(rocket);
        EXPECT_EQ(rocket.powers, c.powers);
        EXPECT_EQ(rocket.shotDown, c.shotDown);
    }
}
} // namespace
