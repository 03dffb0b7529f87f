// The interceptor and the corvette: the eject decision, the launch's
// no-collision time, the label of a pilotless interceptor, docking and
// launching, and their records.

#include "ships/ShipFixture.h"

#include "core/MemoryStream.h"
#include "core/StreamBytes.h"
#include "engine/MeshObject.h"
#include "pilots/GamePilot.h"
#include "script/Lua4.h"
#include "script/ScriptBase.h"
#include "ships/ModuleManager.h"
#include "ships/SystemModule.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <vector>

namespace
{
// Drives interceptors and corvettes through whole episodes and checks the state each leaves
// behind. The fixture loads a module database with two limited-use boosters, and the tests make
// hulls from it, steer them by script, by timed updates or by docking calls, and read flags, hit
// points and log text back. Most effects appear only at a later Update, so the order of setter,
// Update and check matters. The module manager, the script state and the log are shared, so a test
// sets the switch or script function it depends on and empties the log before counting errors.
class FighterCarcassTest : public ShipFixture
{
protected:
    // The invalid-result errors logged since the last call, which starts the log afresh.
    size_t CountErrors()
    {
        // The text is copied before LogOpen starts the log again, so each call counts only what
        // was logged since the one before.
        const std::string log = LoggedText();
        LogOpen("LOGfile.txt");
        size_t count = 0;
        for (size_t at = log.find("недопустимый результат"); at != std::string::npos;
             at = log.find("недопустимый результат", at + 1))
            ++count;
        return count;
    }
    void SetUp() override
    {
        ShipFixture::SetUp();
        // A fatal failure in the base SetUp returns only from that function; without this check
        // the database would be written on a half-built fixture.
        ASSERT_FALSE(HasFatalFailure());
        WriteDatabase("modules.xml", FittedModuleElements() +
                                         SystemElement("LimitedEngineBoosterModule", "engine_booster") +
                                         SystemElement("WeaponBoosterModule", "weapon_booster"));
        ASSERT_TRUE(m_modules->LoadModuleXML("modules.xml"));
    }
};

// "Case_Eject" for both classes: 2 kills the pilot, 3 sends it home, 1 needs a rescue pod that
// cannot be made, anything else is an error; each leaves the pilot as the table says.
TEST_F(FighterCarcassTest, TheScriptDecidesWhatBecomesOfTheDyingShipsPilot)
{
    // "bound" means the ship still holds the pilot afterwards. The row with 1 keeps the pilot
    // aboard without an error, while 4, the fraction 1.5 and a missing function keep it aboard and
    // log one.
    const struct
    {
        const char* hook;
        bool bound, dead, error;
    } cases[] = {
        {"function Case_Eject(p) return 2 end", false, true, false},
        {"function Case_Eject(p) return 3 end", false, false, false},
        {"function Case_Eject(p) return 1 end", true, false, false},
        {"function Case_Eject(p) return 4 end", true, false, true},
        {"function Case_Eject(p) return 1.5 end", true, false, true},
        {"Case_Eject = nil", true, false, true},
    };
    for (const char* hull : {"fighter", "corvette"})
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE(testing::Message() << hull << ": " << c.hook);
            // Each row replaces the global function, so the nil of the last row does not reach the
            // next hull's first row.
            ASSERT_EQ(Lua4::DoString(ScriptBase::GetState(), c.hook), Lua4::kStatusOk);
            auto* ship = MakeHull<ShipCarcass>(hull);
            auto* pilot = new GamePilot("ace");
            pilot->AssignUID();
            ship->SetPilot(pilot);
            // Called only to drop errors logged while the ship and pilot were made; the count
            // below then belongs to EjectPilot alone.
            CountErrors();
            // The hull name is compared as a std::string, since comparing two char pointers would
            // compare addresses. The result is 0 in every row, errors included.
            EXPECT_EQ(hull == std::string("fighter") ? static_cast<Interceptor*>(ship)->EjectPilot()
                                                     : static_cast<Corvette*>(ship)->EjectPilot(),
                      0);
            EXPECT_EQ(ship->GetPilot() == pilot, c.bound);
            EXPECT_EQ(pilot->IsDead(), c.dead);
            if (!c.bound && !c.dead)
            {
                EXPECT_EQ(pilot->GetLocationState(), GamePilot::kLocationInBase);
            }
            EXPECT_EQ(CountErrors() > 0, c.error);
            ship->Kill();
            // The rows that return 2 have already killed the pilot, so only the survivors are
            // killed here.
            if (!pilot->IsDead())
                pilot->Kill();
        }
    }
    // A ship without a pilot does not ask.
    ASSERT_EQ(Lua4::DoString(ScriptBase::GetState(), "function Case_Eject(p) LOG(\"asked\") return 2 end"),
              Lua4::kStatusOk);
    MakeHull<Interceptor>("fighter")->EjectPilot();
    EXPECT_EQ(LoggedText().find("asked"), std::string::npos);
}

TEST_F(FighterCarcassTest, TheLaunchKeepsCollisionsOffForItsTimeFromTheNextUpdate)
{
    // Two seconds at 30 updates a second is 60 updates without collisions. A negative time behaves
    // as zero.
    const struct
    {
        float seconds;
        int updatesWithout;
    } cases[] = {{0.0f, 0}, {2.0f, 60}, {-1.0f, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.seconds);
        Interceptor* fighter = MakeHull<Interceptor>("fighter");
        fighter->SuspendCollisionFor(c.seconds);
        EXPECT_FALSE(fighter->IsCollidable());
        int updates = 0;
        // The cap ends the loop if collisions never come back; 100 is above the largest accepted
        // count, 62, so that case fails below.
        while (!fighter->IsCollidable() && updates < 100)
        {
            fighter->Update(1.0f / 30.0f);
            ++updates;
        }
        // The update that finds no time left makes it collidable again.
        EXPECT_GE(updates, c.updatesWithout + 1);
        // For 2 seconds this accepts 61 or 62: sixty updates use up the time, one finds none left,
        // and one more is allowed because 1/30 is not exact in a float and may leave a tiny
        // remainder.
        EXPECT_LE(updates, c.updatesWithout + 2);
        EXPECT_FALSE(fighter->IsCollisionSuspended());
        fighter->Kill();
    }
}

TEST_F(FighterCarcassTest, APilotlessInterceptorShowsItsLabelWhileFloatingObjectsAreShown)
{
    Interceptor* fighter = MakeHull<Interceptor>("fighter");
    m_modules->SetShowFloatingModules(false);
    fighter->Update(0.1f);
    EXPECT_FALSE(fighter->IsLabelShown()) << "the floating-object display is off";
    m_modules->SetShowFloatingModules(true);
    fighter->Update(0.1f);
    EXPECT_TRUE(fighter->IsLabelShown());
    // Hiding acts at once, without an update. With the label already gone, the update after the
    // deactivation shows that an inactive ship does not bring it back.
    fighter->HideLabel();
    EXPECT_FALSE(fighter->IsLabelShown());
    fighter->SetActive(false, true);
    fighter->Update(0.1f);
    EXPECT_FALSE(fighter->IsLabelShown()) << "an inactive ship shows none";
    fighter->SetActive(true, true);
    fighter->Update(0.1f);
    ASSERT_TRUE(fighter->IsLabelShown());
    // The scene deleting the mesh takes the label away at the next update.
    delete fighter->GetMesh();
    // The ship is active and the floating display still on, so only the lost mesh can account for
    // the label going.
    fighter->Update(0.1f);
    EXPECT_FALSE(fighter->IsLabelShown());
}

TEST_F(FighterCarcassTest, DockingDiscardsUsedModulesParksTheShipAndLaunchingUndoesIt)
{
    Interceptor* fighter = MakeHull<Interceptor>("fighter");
    BaseModule* engine = Fit(*fighter, "engine_booster");
    BaseModule* weapon = Fit(*fighter, "weapon_booster");
    // Only the engine booster is started, which is the one difference between the module that
    // docking discards and the one it keeps.
    engine->GetLimitedUse()->Activate();
    fighter->SetHitPoints(40.0f);
    // A carrier that is no big ship is not known.
    TestShip* carrier = MakeShip(Vector3(0.0f, 0.0f, 100.0f));
    fighter->OnDocked(carrier);
    EXPECT_EQ(fighter->GetCarrier(), nullptr);
    EXPECT_TRUE(engine->IsDead()) << "a used booster leaves the ship";
    EXPECT_EQ(weapon->GetShip(), fighter) << "a fresh one stays";
    EXPECT_FALSE(fighter->IsActive());
    EXPECT_FALSE(fighter->IsCollidable());
    EXPECT_FALSE(fighter->GetMesh()->IsVisibleFlag());
    EXPECT_TRUE(fighter->IsHullRestorerEnabled());
    // 31 updates make slightly over one second. The gain comes in a whole step of 5, from 40 to
    // 45; a continuous one would give about 45.17. The extra update covers rounding in the summed
    // time.
    for (int i = 0; i < 31; ++i)
        fighter->Update(1.0f / 30.0f);
    EXPECT_FLOAT_EQ(fighter->GetHitPoints(), 45.0f) << "5 hit points a second while docked";

    fighter->OnLaunched();
    EXPECT_TRUE(fighter->IsActive());
    EXPECT_TRUE(fighter->IsCollidable());
    EXPECT_TRUE(fighter->GetMesh()->IsVisibleFlag());
    EXPECT_FALSE(fighter->IsHullRestorerEnabled());
    // The same span that gained 5 points while docked must now gain none.
    for (int i = 0; i < 31; ++i)
        fighter->Update(1.0f / 30.0f);
    EXPECT_FLOAT_EQ(fighter->GetHitPoints(), 45.0f);
}

// The interceptor's tail (carrier, no-collision flag and time, label flag) and the corvette's
// record come back byte for byte; every cut answers false.
TEST_F(FighterCarcassTest, RecordsRoundTripAndCutRecordsFail)
{
    Interceptor* fighter = MakeHull<Interceptor>("fighter");
    // So large a time cannot run out, and the zero-length update below, needed to bring up the
    // label, takes nothing from it; the record therefore holds exactly FLT_MAX.
    fighter->SuspendCollisionFor(FLT_MAX);
    m_modules->SetShowFloatingModules(true);
    fighter->Update(0.0f);
    ASSERT_TRUE(fighter->IsLabelShown());
    Corvette* corvette = MakeHull<Corvette>("corvette");
    const struct
    {
        ShipCarcass* ship;
        bool minimal;
    } cases[] = {{fighter, false}, {fighter, true}, {corvette, false}, {corvette, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.ship->GetName().c_str() << (c.minimal ? " minimal" : " full"));
        const std::vector<unsigned char> bytes = c.minimal ? MinimalRecord(*c.ship) : FullRecord(*c.ship);
        auto* copy = static_cast<ShipCarcass*>(m_modules->CreateCarcass(c.ship->GetName().c_str()));
        MemoryStream in = StreamOf(bytes);
        ASSERT_TRUE(c.minimal ? copy->MinimalLoadState(in) : copy->LoadState(in));
        // Bytes left over would mean that loading reads less than saving wrote, even if it
        // reported success.
        EXPECT_EQ(in.BytesLeft(), 0);
        EXPECT_EQ(c.minimal ? MinimalRecord(*copy) : FullRecord(*copy), bytes);
        // The cast gives null for the corvette, and the minimal record is not checked for these
        // fields.
        if (auto* loaded = dynamic_cast<Interceptor*>(copy); loaded != nullptr && !c.minimal)
        {
            EXPECT_TRUE(loaded->IsCollisionSuspended());
            EXPECT_EQ(loaded->GetNoCollisionTime(), FLT_MAX);
            EXPECT_TRUE(loaded->IsLabelShown());
        }
        copy->Kill();
        // The tail and the end of the ship's own record, cut at every byte.
        for (size_t length = bytes.size() > 40 ? bytes.size() - 40 : 0; length < bytes.size(); ++length)
        {
            // A new ship for each cut keeps whatever a failed load left behind out of the next
            // attempt. A record of 100 bytes is tried at lengths 60 to 99, never whole; one of 40
            // or fewer is tried from empty.
            auto* cut = static_cast<ShipCarcass*>(m_modules->CreateCarcass(c.ship->GetName().c_str()));
            MemoryStream part = StreamOf(std::vector<unsigned char>(bytes.begin(), bytes.begin() + length));
            EXPECT_FALSE(c.minimal ? cut->MinimalLoadState(part) : cut->LoadState(part)) << length;
            cut->Kill();
        }
    }
}
} // namespace
