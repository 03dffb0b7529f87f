// The ship class of the script API over ships that record the AI commands they
// are handed: the orders each method sends, what it changes on the hull and its
// mesh, and its result and log on hulls that are gone, dead or no ship.

#include "ai/CommandKinds.h"
#include "ai/DockingTasks.h"
#include "effects/ParticleSystem2.h"
#include "engine/MeshObject.h"
#include "forces/FlightFixture.h"
#include "game/GameSession.h"
#include "script/ScriptArgs.h"
#include "ships/hulls/SpaceCarcass.h"
#include "ships/physics/KinematicCarcass.h"
#include "tests/script/ScriptCalls.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
// Joins two halves: the flight fixture makes ships, pilots and flights in C++, and the call-table
// base runs Lua chunks against the same world. A test publishes its objects as global handles,
// which carry an id and not a pointer, runs a chunk, then looks at the C++ object for the effect.
class ScriptCarcassTest : public ScriptCalls<FlightFixture>
{
protected:
    void SetUp() override
    {
        ScriptCalls::SetUp();
        // An ASSERT that fails inside the base SetUp returns from that function alone, so the
        // failure has to be asked for here before the folder and the Lua state are used.
        ASSERT_FALSE(HasFatalFailure());
        std::filesystem::create_directories(m_folder.Path() / "data" / "pfx" / "particlesystem");
        m_folder.WriteFile("data/pfx/particlesystem/smoke.pst", "[ParticleSystem]\n");
        m_folder.WriteFile("data/pfx/particlesystem/sparks.pst", "[ParticleSystem]\n");
        // The cache is static and outlives a test. Clearing it here and again in TearDown makes
        // smoke.pst and sparks.pst resolve to the files written above and leaves nothing behind
        // for the next fixture.
        ParticleSystem2Properties::Cache().Clear();
        // Comes last because it marks the log at its end: what the set-up wrote then lies outside
        // NewLog.
        DefineOutcome();
    }
    void TearDown() override
    {
        // The pilots' AI holds the targets of the orders, which may go first when the root goes:
        // the pilots go to the trash before, letting go of their ships and targets.
        std::vector<GamePilot*> pilots;
        const Layer* objects = Root::Find<LayerManager>()->GetLayer(LAYER_GAMEOBJECT);
        for (const LayerLink* link = objects->GetFirstLink(); link != nullptr; link = link->next)
        {
            // The pilots are gathered first and killed after the walk, so that following
            // link->next does not depend on what Kill does to the layer. The cast drops the
            // layer's other game objects.
            if (auto* pilot = dynamic_cast<GamePilot*>(GameObject::FromLayerItem(link->item)))
                pilots.push_back(pilot);
        }
        for (GamePilot* pilot : pilots)
            pilot->Kill();
        ParticleSystem2Properties::Cache().Clear();
        FlightFixture::TearDown();
    }

    // Makes the global a handle of the class with the object's id.
    void Global(const char* name, int classIndex, const GameObject& object)
    {
        // The caller picks the class and nothing here compares it with the object, so a portal can
        // be published as a carcass, as the Delete test does. The push and lua_setglobal cancel
        // out, leaving the stack as it was.
        ScriptBase::PushScriptHandle(L(), classIndex, object.GetUniqID());
        lua_setglobal(L(), name);
    }
    // A recording ship of size 10 at the position with a pilot, as the global "ship" or the name.
    RecordingShip* ShipGlobal(const char* name, const Vector3& position = Vector3::kZero)
    {
        RecordingShip* ship = Ship(name, position);
        Global(name, kScriptClassCarcass, *ship);
        return ship;
    }
};

// The components agree within a thousandth.
void ExpectVector(const Vector3& actual, const Vector3& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-3f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-3f) << what;
}

// Runs each chunk against a ship whose orders were just dropped, then expects exactly one command
// of the row's kind or none at all. Rows that differ in a single argument show where a method
// starts to refuse.
TEST_F(ScriptCarcassTest, OrdersReachTheShipAsCommands)
{
    RecordingShip* ship = ShipGlobal("ship");
    RecordingShip* other = ShipGlobal("other", Vector3(100.0f, 0.0f, 0.0f));
    SpaceCarcass* rock = Make(Vector3(0.0f, 100.0f, 0.0f));
    Global("rock", kScriptClassCarcass, *rock);
    auto* gate = Make<Portal>(Vector3(0.0f, -100.0f, 0.0f));
    Global("gate", kScriptClassPortal, *gate);
    Global("pilot", kScriptClassPilot, *ship->GetPilot());

    struct Case
    {
        const char* call;
        // The class id 0 stands for a call that must send nothing. A null target means the target
        // is not compared, as for Move, whose command is checked by its position further down.
        ClassID kind;
        GameObject* target;
    };
    const ClassID none(0);
    // The colon passes the ship itself as the first argument, so Move takes two or three arguments
    // in Lua's count: with 1, 2 after the vector there are four and no order goes out, and Move()
    // has just one.
    const Case cases[] = {
        {"ship:Move(Vector3(1, 2, 3))", CommandManeuver::kClassID, nullptr},
        {"ship:Move(Vector3(1, 2, 3), 1.9)", CommandManeuver::kClassID, nullptr},
        {"ship:Move(Vector3(1, 2, 3), 1, 2)", none, nullptr},
        {"ship:Move()", none, nullptr},
        {"ship:Attack(rock)", CommandAttack::kClassID, rock},
        {"ship:Attack(other)", CommandAttack::kClassID, other},
        {"ship:Attack(pilot)", none, nullptr},
        {"ship:Attack()", none, nullptr},
        // No player's team, so no mothership; a carrier must be a big ship.
        {"ship:Dock()", none, nullptr},
        {"ship:Dock(rock)", none, nullptr},
        {"ship:Dock(other)", none, nullptr},
        {"ship:ComeToPortal(gate)", CommandComeToPortal::kClassID, gate},
        {"ship:ComeToPortal(rock)", none, nullptr},
        {"rock.Move(rock, Vector3(1, 2, 3))", none, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.call);
        // Drops what the previous row left, since the checks below count everything received so
        // far.
        Forget({ship});
        Run(c.call);
        if (c.kind == none)
        {
            EXPECT_TRUE(ship->received.empty());
            continue;
        }
        // A fatal check, because received[0] is read next and an empty list has no such element.
        ASSERT_EQ(ship->received.size(), 1u);
        Command* command = ship->received[0].get();
        EXPECT_EQ(command->GetClassID(), c.kind);
        if (c.target != nullptr)
        {
            EXPECT_EQ(static_cast<TargetCommand*>(command)->GetTarget(), c.target);
        }
    }
    // Being the target of an Attack must not hand the target an order of its own.
    EXPECT_TRUE(other->received.empty());

    // Sent again to look inside the command: 1.9 has to arrive as 1, where rounding would give 2.
    Forget({ship});
    Run("ship:Move(Vector3(1, 2, 3), 1.9)");
    ASSERT_EQ(ship->Received<CommandManeuver>().size(), 1u);
    ExpectVector(ship->Received<CommandManeuver>()[0]->GetPosition(), Vector3(1.0f, 2.0f, 3.0f), "position");
    EXPECT_EQ(ship->Received<CommandManeuver>()[0]->GetEngage(), 1) << "the number truncated";

    // The same Dock(other) sent nothing in the table while this flag was unset; from here on it
    // must give one order.
    other->bigShip = true;
    Forget({ship});
    // The recording ship only answers as a big ship: it has no hangar for the approach to look in.
    const HangarFinder previous = SetHangarFinder([](BaseCarcass*) -> Hangar* { return nullptr; });
    Run("ship:Dock(other)");
    // The finder is a global hook. It is put back before the first ASSERT, which could leave the
    // test early and let the null finder reach later tests.
    SetHangarFinder(previous);
    ASSERT_EQ(ship->Received<CommandComeToHangar>().size(), 1u);
    EXPECT_EQ(ship->Received<CommandComeToHangar>()[0]->GetTarget(), other);
    EXPECT_EQ(Run("return ship:ImBigShip()"), "nil");
    EXPECT_EQ(Run("return other:ImBigShip()"), "1");
    // The kept orders hold their targets, which may go first when the root goes.
    Forget({ship});
}

// Every method on a hull that was deleted and on a ship killed this tick: nothing happens, the
// result is none unless the method names another, and only AddModule logs.
TEST_F(ScriptCarcassTest, MethodsOfAGoneOrDeadHullDoNothing)
{
    constexpr const char* kNotAShip =
        "(ERROR) ScriptDispatcherServices::Carcass_AddModule: ship is not a GameModules::ShipCarcass!!!\n";
    RecordingShip* ship = ShipGlobal("ship");
    RecordingShip* dead = ShipGlobal("dead", Vector3(100.0f, 0.0f, 0.0f));
    SpaceCarcass* rock = Make(Vector3(0.0f, 100.0f, 0.0f));
    Global("gone", kScriptClassCarcass, *rock);
    Global("pilot", kScriptClassPilot, *ship->GetPilot());
    auto* gate = Make<Portal>(Vector3(0.0f, -100.0f, 0.0f));
    Global("gate", kScriptClassPortal, *gate);
    // Two different states: emptying the trash deletes the rock, so the id in "gone" leads
    // nowhere, while "dead" is killed afterwards and still exists. Killed before EmptyGameTrash it
    // would be deleted too, and the reads of dead at the end would go through a dangling pointer.
    rock->Kill();
    EmptyGameTrash();
    dead->Kill();
    MarkLog();

    // The functions are fetched from the live ship and called with a foreign self, so fetching
    // them does not depend on the broken handle. An outcome of "none" means Outcome got its last
    // argument back: for "ship.Move, SELF, Vector3(1, 2, 3)" that is the vector. GetManeurability
    // gives a value, which the loop below pins down as 0.
    const CallCase cases[] = {
        {"ship.SetName, SELF, 'x'", "", "none"},
        {"ship.Dock, SELF", "", "none"},
        {"ship.Attack, SELF, ship", "", "none"},
        {"ship.Move, SELF, Vector3(1, 2, 3)", "", "none"},
        {"ship.AddModule, SELF, 'fighter_cannon'", kNotAShip, "nil"},
        {"ship.IsAlive, SELF", "", "nil"},
        {"ship.Delete, SELF", "", "none"},
        {"ship.Blow, SELF", "", "none"},
        {"ship.ToHangar, SELF", "", "none"},
        {"ship.SetOrientation, SELF, Quaternion(0, 1, 0, 0)", "", "none"},
        {"ship.SetRole, SELF, 2", "", "none"},
        {"ship.AssignPilot, SELF, pilot", "", "none"},
        {"ship.GetPosition, SELF", "", "none"},
        {"ship.GetPilot, SELF", "", "nil"},
        {"ship.SetPosition, SELF, Vector3(1, 2, 3)", "", "none"},
        {"ship.AddModuleToInventory, SELF, 'fighter_cannon', 2", "", "none"},
        {"ship.AddShipToInventory, SELF, 'ship10', 1", "", "none"},
        {"ship.GetManeurability, SELF", "", "value"},
        {"ship.ImBigShip, SELF", "", "none"},
        {"ship.PlayFX, SELF, 'fade.shfx'", "", "none"},
        {"ship.ResetFX, SELF", "", "none"},
        {"ship.Rotate, SELF, Vector3(90, 0, 0)", "", "none"},
        {"ship.RotateOff, SELF", "", "none"},
        {"ship.SetHP, SELF, 5", "", "none"},
        {"ship.SetOverVisibleForPlayer, SELF, 1", "", "none"},
        {"ship.AddMeshFX, SELF, 'PARTICLESYSTEM', 'smoke.pst'", "", "none"},
        {"ship.RemoveMeshFX, SELF, '@'", "", "none"},
        {"ship.IsCanPlaceTo, SELF, Vector3(500, 0, 0)", "", "none"},
        {"ship.DrawBoundSphere, SELF", "", "none"},
        {"ship.ComeToPortal, SELF, gate", "", "none"},
        {"ship.ApplyImpulse, SELF, 2", "", "none"},
        {"ship.GetName, SELF", "", "nil"},
    };
    for (const char* self : {"gone", "dead"})
    {
        SCOPED_TRACE(self);
        for (const CallCase& c : cases)
        {
            std::string call = c.call;
            // Turns "ship.Dock, SELF" into "ship.Dock, gone". Just the first SELF is replaced, and
            // a row without one would throw, as find then gives npos. The string must live until
            // ExpectCall returns, because CallCase keeps a bare pointer into it.
            call.replace(call.find("SELF"), 4, self);
            ExpectCall({call.c_str(), c.log, c.outcome});
        }
        EXPECT_EQ(Run(std::string("return ship.GetManeurability(") + self + ")"), "0");
    }
    EXPECT_TRUE(dead->received.empty());
    EXPECT_FALSE(dead->IsDying()) << "a dead hull is not blown up";
}

// The methods that want a ship, on a hull that is none: nothing changes.
TEST_F(ScriptCarcassTest, ShipMethodsOfAHullThatIsNoShip)
{
    constexpr const char* kNotAShip =
        "(ERROR) ScriptDispatcherServices::Carcass_AddModule: ship is not a GameModules::ShipCarcass!!!\n";
    RecordingShip* ship = ShipGlobal("ship");
    SpaceCarcass* rock = Make(Vector3(0.0f, 100.0f, 0.0f));
    Global("rock", kScriptClassCarcass, *rock);
    Global("pilot", kScriptClassPilot, *ship->GetPilot());
    MarkLog();
    // Unlike in the table for lost hulls, the self is found and alive here, so ImBigShip answers
    // nil instead of none, and IsAlive and GetPosition give values. The methods that need a ship
    // stop at the kind of the hull.
    const CallCase cases[] = {
        {"rock.AddModule, rock, 'fighter_cannon'", kNotAShip, "nil"},
        {"rock.GetPilot, rock", "", "nil"},
        {"rock.GetName, rock", "", "nil"},
        {"rock.AssignPilot, rock, pilot", "", "none"},
        {"rock.SetPosition, rock, Vector3(1, 2, 3)", "", "none"},
        {"rock.ApplyImpulse, rock, 2", "", "none"},
        {"rock.ImBigShip, rock", "", "nil"},
        {"rock.IsAlive, rock", "", "value"},
        {"rock.GetPosition, rock", "", "value"},
    };
    ExpectCalls(cases);
    EXPECT_EQ(Run("return rock:GetManeurability()"), "0");
    ExpectVector(rock->GetPosition(), Vector3(0.0f, 100.0f, 0.0f), "the rock stays");
    // The AssignPilot row named this pilot; the refused call must not have taken him from the ship
    // he flies.
    EXPECT_EQ(ship->GetPilot()->GetShip(), ship);
}

// Goes through the refusals first and makes the one correct call last. Rows with several faults
// show the order of the checks: "plain, plainPilot, 1" breaks all three rules, yet the count
// message must stand alone.
TEST_F(ScriptCarcassTest, AssignPilotChecksCountThenEachTagInOrder)
{
    constexpr const char* kCount =
        "[ScriptSystem] Warning! Carcass_AssignPilot() gets a wrong number of arguments\n";
    constexpr const char* kSelf =
        "[ScriptSystem] Error! First arg in Carcass_AssignPilot() isn't a 'carcass' class\n";
    constexpr const char* kPilot =
        "[ScriptSystem] Error! Second arg in AssignPilotToShip() isn't a 'pilot' class\n";
    RecordingShip* ship = ShipGlobal("ship");
    GamePilot* former = ship->GetPilot();
    GamePilot* pilot = NewPilot("Newcomer");
    Global("pilot", kScriptClassPilot, *pilot);
    // Tables with the right ids but without a class tag: if the method went by the id alone, the
    // rows using them would succeed.
    Run("plain = {id = ship.id}; plainPilot = {id = pilot.id}");
    MarkLog();
    // The first check that fails logs alone and ends the call.
    const CallCase cases[] = {
        {"ship.AssignPilot, ship", kCount, "none"},
        {"ship.AssignPilot, ship, pilot, 1", kCount, "none"},
        {"ship.AssignPilot, plain, plainPilot, 1", kCount, "none"},
        {"ship.AssignPilot, plain, pilot", kSelf, "none"},
        {"ship.AssignPilot, plain, plainPilot", kSelf, "none"},
        {"ship.AssignPilot, ship, plainPilot", kPilot, "none"},
        {"ship.AssignPilot, ship, ship", kPilot, "none"},
    };
    for (const CallCase& c : cases)
    {
        ExpectCall(c);
        for (const char* text : {kCount, kSelf, kPilot})
        {
            // Compares pointers, not characters. This works because the rows use these same three
            // constants; a row that spelled its message out as a literal could count as different
            // and fail on its own expected text.
            if (text != c.log)
            {
                EXPECT_EQ(NewLog().find(text), std::string::npos) << c.call << ": " << text;
            }
        }
    }
    // None of the refused calls may have touched the ship, so the pilot it started with is still
    // aboard.
    EXPECT_EQ(ship->GetPilot(), former);

    // An empty expected text is the strict case of ExpectLogged: nothing at all may be written.
    ExpectCall({"ship.AssignPilot, ship, pilot", "", "none"});
    EXPECT_EQ(ship->GetPilot(), pilot);
    EXPECT_EQ(Run("return ship:GetPilot().id"), std::to_string(pilot->GetUniqID().Get()));
    // Run clears the stack when it ends, so the handle is parked in a global and fetched again to
    // have its tag read from C++.
    Run("given = ship:GetPilot()");
    lua_getglobal(L(), "given");
    EXPECT_TRUE(ScriptArgs::HasClassTag(L(), -1, kScriptClassPilot));
    lua_settop(L(), 0);
}

TEST_F(ScriptCarcassTest, DeleteKillsAShipsPilotAndAPortalAlone)
{
    const TwoShips two = LeadAndWing();
    Global("lead", kScriptClassCarcass, *two.lead);
    GamePilot* pilot = two.lead->GetPilot();
    auto* gate = Make<Portal>(Vector3(0.0f, -100.0f, 0.0f));
    // Published as a carcass, so that gate:Delete() is looked up in the carcass class and not in
    // the portal's.
    Global("gate", kScriptClassCarcass, *gate);
    // A piloted ship 30 units from the gate serves as witness: deleting the portal must reach
    // neither it nor its pilot.
    RecordingShip* near = Ship("near", Vector3(0.0f, -130.0f, 0.0f));

    // The surplus argument does not stop the call; it is also what comes back as the result, hence
    // "none". The trash is not emptied afterwards, so the killed lead and pilot can still be read
    // through their pointers.
    EXPECT_EQ(Run("return Outcome(lead.Delete, lead, 'ignored')"), "none");
    EXPECT_TRUE(two.lead->IsDead());
    EXPECT_TRUE(pilot->IsDead());
    EXPECT_EQ(two.flight->FindHolderByPilot(pilot), nullptr) << "the pilot left its flight first";
    EXPECT_EQ(two.flight->GetMemberCount(), 1);
    EXPECT_FALSE(two.wing->IsDead());

    Run("gate:Delete()");
    EXPECT_TRUE(gate->IsDead());
    EXPECT_FALSE(near->IsDead());
    EXPECT_FALSE(near->GetPilot()->IsDead());
}

TEST_F(ScriptCarcassTest, ApplyImpulseIsStrengthTimesMassAlongTheShipsForwardAxis)
{
    // Turned by 0.7 radians, so that the forward axis differs from the world's Z axis and a push
    // along the wrong one would show.
    const Quaternion turned = Quaternion::FromAxisAngle(Vector3(0.0f, 1.0f, 0.0f), 0.7f);
    RecordingShip* scripted = ShipGlobal("ship");
    RecordingShip* reference = Ship("reference", Vector3(200.0f, 0.0f, 0.0f));
    for (RecordingShip* ship : {scripted, reference})
        ship->SetOrientation(turned, true);
    const float mass = scripted->GetMass();
    // With a mass of zero the expected impulses would be zero too, and the comparison would prove
    // nothing.
    ASSERT_GT(mass, 0.0f);
    // The same push by hand on a twin: both bodies must then fly alike.
    const auto expectLike = [&](const char* call, const Vector3& impulse)
    {
        SCOPED_TRACE(call);
        for (RecordingShip* ship : {scripted, reference})
        {
            // Both bodies start each call at rest with no impulse pending, so an earlier push
            // cannot leak into the next comparison.
            ship->GetBody().SetVelocity(Vector3d());
            ship->GetBody().ClearImpulses();
        }
        Run(call);
        reference->PushWholeBody(impulse);
        // One step of a thirtieth of a second turns the gathered impulse into velocity. Both
        // bodies take the same step, so a difference can come from the impulse alone.
        scripted->GetBody().Update(1.0f / 30.0f);
        reference->GetBody().Update(1.0f / 30.0f);
        const Vector3d a = scripted->GetBody().GetVelocity();
        const Vector3d b = reference->GetBody().GetVelocity();
        EXPECT_NEAR(a.x, b.x, 1e-4);
        EXPECT_NEAR(a.y, b.y, 1e-4);
        EXPECT_NEAR(a.z, b.z, 1e-4);
        return a;
    };
    const Vector3 axis = turned.GetAxisZ();
    const Vector3d pushed = expectLike("ship:ApplyImpulse(2)", axis * (2.0f * mass));
    // The twins would also agree if neither moved. A positive dot product with the axis rules that
    // out and fixes the sign of the push.
    EXPECT_GT(axis.x * pushed.x + axis.y * pushed.y + axis.z * pushed.z, 0.0) << "along its forward axis";
    // A direction that is passed counts with its length and is not made a unit vector: 2 * 3 *
    // mass gives 6 * mass along Y.
    expectLike("ship:ApplyImpulse(2, Vector3(0, 3, 0))", Vector3(0.0f, 6.0f * mass, 0.0f));
    // Without a strength the log says so and the push is nothing; beyond the floats it is refused.
    MarkLog();
    expectLike("ship:ApplyImpulse()", Vector3::kZero);
    ExpectLogged("(ERROR) ScriptDispatcherServices::Carcass_ApplyImpulse: argc < 2!\n");
    // 1e39 is a valid Lua number, being a double, but lies above the largest float, about 3.4e38.
    // The ship must stay at rest as its twin does.
    expectLike("ship:ApplyImpulse(1e39)", Vector3::kZero);
}

TEST_F(ScriptCarcassTest, PlaceAndTurnTheHull)
{
    RecordingShip* ship = ShipGlobal("ship");
    ShipGlobal("other", Vector3(100.0f, 0.0f, 0.0f));

    EXPECT_EQ(Run("return ship:GetPosition().x"), "0");
    // Counting the ship itself these are three arguments, one more than SetPosition takes, so the
    // hull stays at the origin. The same vector without the 4 then moves it.
    Run("ship:SetPosition(Vector3(1, 2, 3), 4)");
    ExpectVector(ship->GetPosition(), Vector3::kZero, "SetPosition with three arguments");
    Run("ship:SetPosition(Vector3(1, 2, 3))");
    ExpectVector(ship->GetPosition(), Vector3(1.0f, 2.0f, 3.0f), "SetPosition");
    EXPECT_EQ(Run("local p = ship:GetPosition() return p.x .. ' ' .. p.y .. ' ' .. p.z"), "1 2 3");

    // The quaternion has length 2. Used as it is, it would scale the axes as well as turn them;
    // the expected forward axis of length 1 shows that it was normalized.
    Run("ship:SetOrientation(Quaternion(0, 2, 0, 0))");
    ExpectVector(ship->GetOrientation().GetAxisZ(), Vector3(0.0f, 0.0f, -1.0f),
                 "half a turn, made of unit length");
    Run("ship:SetOrientation(Quaternion(0, 0, 0, 0))");
    const Quaternion identity = ship->GetOrientation();
    EXPECT_NEAR(identity.w, 1.0f, 1e-4f) << "a rotation of no length is the identity";
    ExpectVector(Vector3(identity.x, identity.y, identity.z), Vector3::kZero, "identity");

    // The other ship stands at x = 100. A place at x = 50 is 50 units away from it, one at x = 96
    // just 4, which is too close for ships of size 10.
    EXPECT_EQ(Run("return ship:IsCanPlaceTo(Vector3(50, 0, 0))"), "1");
    EXPECT_EQ(Run("return ship:IsCanPlaceTo(Vector3(96, 0, 0))"), "nil") << "the other ship is there";
}

TEST_F(ScriptCarcassTest, NamesValuesRolesAndModules)
{
    // The ship has to be a member of a flight here, because the role is read back from the
    // flight's PilotHolder and not from the hull.
    const TwoShips two = LeadAndWing();
    Global("wing", kScriptClassCarcass, *two.wing);
    RecordingShip* ship = two.wing;

    Run("wing:SetName('Wing one')");
    EXPECT_EQ(Run("return wing:GetName()"), "Wing one");
    Run("wing:SetHP(12.5)");
    EXPECT_FLOAT_EQ(ship->GetHitPoints(), 12.5f);
    Run("wing:SetOverVisibleForPlayer()");
    EXPECT_FALSE(ship->IsAlwaysVisible()) << "the flag is needed";
    Run("wing:SetOverVisibleForPlayer(1.5)");
    EXPECT_TRUE(ship->IsAlwaysVisible());
    // The number passes through Run as text, so it is parsed back and compared with a tolerance.
    EXPECT_NEAR(std::stod(Run("return wing:GetManeurability()")), ship->GetManeuverability(), 1e-4);

    // 3.9 becomes 3, the defence task; rounding would give 4.
    Run("wing:SetRole(3.9)");
    EXPECT_EQ(two.flight->FindHolderByShip(ship)->GetTask(), PilotHolder::kTaskDefence) << "truncated";
    Run("wing:SetRole(5)");
    EXPECT_EQ(two.flight->FindHolderByShip(ship)->GetTask(), PilotHolder::kTaskStealth);
}

// The effects scripts hang on a mesh are named "@Script@" + kind + "@" + name, so "@" names them
// all; the portal shares these methods.
TEST_F(ScriptCarcassTest, EffectsOnTheMesh)
{
    RecordingShip* ship = ShipGlobal("ship");
    auto* gate = Make<Portal>(Vector3(0.0f, -100.0f, 0.0f));
    Global("gate", kScriptClassPortal, *gate);
    // The search also matches a part of a name: "@Script@" gives whatever scripts hung on the
    // hull, the full name the effects of one file. RemoveMeshFX below is given such parts too.
    const auto hung = [](const BaseCarcass& hull, const char* name)
    {
        IndexedList<SceneObject> found;
        hull.GetMesh()->FindByName(name, found);
        return found;
    };
    // Of these calls three hang something on the ship: smoke at y = 1, sparks and a second smoke
    // at y = 0. Sparks loses its place through the surplus 'more', and the call without a file
    // name adds nothing.
    Run("ship:AddMeshFX('PARTICLESYSTEM', 'smoke.pst', Vector3(0, 1, 0))");
    Run("ship:AddMeshFX('PARTICLESYSTEM', 'sparks.pst', Vector3(0, 2, 0), 'more')");
    Run("ship:AddMeshFX('PARTICLESYSTEM', 'smoke.pst')");
    Run("ship:AddMeshFX('PARTICLESYSTEM')");
    Run("gate:AddMeshFX('PARTICLESYSTEM', 'smoke.pst')");
    const IndexedList<SceneObject> smoke = hung(*ship, "@Script@PARTICLESYSTEM@smoke.pst");
    ASSERT_EQ(smoke.GetCount(), 2);
    EXPECT_FLOAT_EQ(smoke.GetItem(0)->GetLocalTransform().position.y, 1.0f);
    EXPECT_FLOAT_EQ(smoke.GetItem(1)->GetLocalTransform().position.y, 0.0f);
    const IndexedList<SceneObject> sparks = hung(*ship, "@Script@PARTICLESYSTEM@sparks.pst");
    ASSERT_EQ(sparks.GetCount(), 1);
    EXPECT_FLOAT_EQ(sparks.GetItem(0)->GetLocalTransform().position.y, 0.0f)
        << "a place only with four arguments";

    Run("ship:RemoveMeshFX('sparks')");
    EXPECT_EQ(hung(*ship, "@Script@").GetCount(), 2);
    Run("ship:RemoveMeshFX('@', 1)");
    EXPECT_EQ(hung(*ship, "@Script@").GetCount(), 2) << "exactly one text";
    Run("ship:RemoveMeshFX('@')");
    EXPECT_EQ(hung(*ship, "@Script@").GetCount(), 0);
    EXPECT_EQ(hung(*gate, "@Script@").GetCount(), 1) << "each hull its own";
    Run("gate:RemoveMeshFX('@') gate:SetHP(7)");
    EXPECT_EQ(hung(*gate, "@Script@").GetCount(), 0);
    EXPECT_FLOAT_EQ(gate->GetHitPoints(), 7.0f);

    MeshObject* mesh = ship->GetMesh();
    // The mesh may already carry effects, so the counts are compared with this number and not with
    // zero.
    const int32_t before = mesh->GetEffectCount();
    Run("ship:PlayFX('fade.shfx')");
    ASSERT_EQ(mesh->GetEffectCount(), before + 1);
    EXPECT_NE(mesh->FindByKey(0), nullptr);
    // The second ResetFX finds nothing left to take off; the count must return to its old value
    // and not fall below it.
    Run("ship:ResetFX() ship:ResetFX()");
    EXPECT_EQ(mesh->GetEffectCount(), before);
    EXPECT_EQ(mesh->FindByKey(0), nullptr);

    // The script gives degrees, the mesh keeps radians: 90 becomes half of pi, 1.5707964, and 180
    // becomes pi.
    Run("ship:Rotate(Vector3(90, 0, 180))");
    EXPECT_TRUE(mesh->IsSpinning());
    ExpectVector(mesh->GetSpin(), Vector3(1.5707964f, 0.0f, 3.1415927f), "degrees to radians");
    Run("ship:RotateOff()");
    EXPECT_FALSE(mesh->IsSpinning());
    Run("ship:Rotate()");
    ExpectVector(mesh->GetSpin(), Vector3::kZero, "no angles");

    // Checked clear beforehand, so that finding the bit 8 set afterwards can be put down to the
    // call.
    EXPECT_EQ(mesh->GetDebugFlags() & 8, 0);
    Run("ship:DrawBoundSphere()");
    EXPECT_EQ(mesh->GetDebugFlags() & 8, 8);
}

// The test ship has three system places: a fourth module does not fit.
TEST_F(ScriptCarcassTest, AddModuleFitsWhereTheShipTakesIt)
{
    TestShip* hull = MakeShip(Vector3(0.0f, 300.0f, 0.0f));
    // The handle stores the object's id, so the hull needs one before Global reads it.
    hull->AssignUID();
    Global("hull", kScriptClassCarcass, *hull);
    // Asked for the base class of the modules, so the scanners are counted without naming their
    // own kind.
    const auto fitted = [hull]
    {
        IndexedList<BaseModule> modules;
        hull->CollectModulesOfKind(modules, BaseModule::GetStaticClassID());
        return modules.GetCount();
    };
    // The rows build on one another on the same hull. The unknown name fails at creation and takes
    // no place, three scanners fill the three places, and the fourth fails at attaching. The
    // outcome is "none" in every row, so the log and the final count tell success from failure.
    const CallCase cases[] = {
        {"hull.AddModule, hull, 'no_such_module'",
         "(ERROR) ModuleManager::CreateModule('no_such_module') - module not created\n", "none"},
        {"hull.AddModule, hull, 'scanner'", "", "none"},
        {"hull.AddModule, hull, 'scanner'", "", "none"},
        {"hull.AddModule, hull, 'scanner'", "", "none"},
        {"hull.AddModule, hull, 'scanner'",
         "(ERROR) ScriptDispatcherServices::Carcass_AddModule: cannot attach module!\n", "none"},
    };
    ExpectCalls(cases);
    EXPECT_EQ(fitted(), 3);
}
} // namespace
