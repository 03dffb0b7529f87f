// Formation places: the built-in formation, world places, a script's formation and the array
// that receives the places.
#include "ai/Formation.h"
#include "ForcesTestSupport.h"
#include "script/DispatcherFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
// Each place is a fixed multiple of the ship size. The second is (2, 0, -3) times the size: (20,
// 0, -30) for size 10 and (5, 0, -7.5) for size 2.5.
TEST(DefaultShipFormationTest, SixPlacesScaleWithTheShipSize)
{
    struct Case
    {
        float size;
        Vector3 places[6];
    };
    const Case cases[] = {
        {10.0f, {{0, 0, 0}, {20, 0, -30}, {-20, 0, -40}, {0, 20, -60}, {0, -10, -70}, {0, 0, -100}}},
        {2.5f, {{0, 0, 0}, {5, 0, -7.5f}, {-5, 0, -10}, {0, 5, -15}, {0, -2.5f, -17.5f}, {0, 0, -25}}},
    };
    DefaultShipFormation formation;
    for (const Case& c : cases)
    {
        // The count does not limit what is written: even for one ship all six places are filled,
        // and for nine no more than six, so a caller's buffer must hold six.
        for (int32_t count : {1, 6, 9})
        {
            Vector3 places[6];
            formation.GetSlots(c.size, count, places);
            for (int k = 0; k < 6; ++k)
                ExpectNearVector(places[k], c.places[k],
                                 "size " + std::to_string(c.size) + " place " + std::to_string(k));
        }
    }
}

TEST(DefaultShipFormationTest, WorldPlacesTurnWithTheLeaderAndAreAlwaysSix)
{
    DefaultShipFormation formation;
    Vector3Array places;
    // A leader facing +X: the rotation about the vertical axis that turns +Z to +X.
    const Quaternion facingX = Quaternion::FromAxisAngle(Vector3::kAxisY, std::atan2(1.0f, 0.0f));
    // Turning +Z to +X also turns +X to -Z. The second place, (20, 0, -30), becomes (-30, 0, -20),
    // and added to the leader's (100, 0, 50) gives (70, 0, 30).
    const Vector3 expected[6] = {{100, 0, 50}, {70, 0, 30},   {60, 0, 70},
                                 {40, 20, 50}, {30, -10, 50}, {0, 0, 50}};
    // The same array serves all three rounds, so each call must set the count to six and not
    // append to what is there.
    for (int32_t count : {0, 1, 8})
    {
        formation.GetWorldSlots(10.0f, count, Vector3(100, 0, 50), facingX, places);
        ASSERT_EQ(places.GetCount(), 6);
        for (int k = 0; k < 6; ++k)
            ExpectNearVector(places[k], expected[k], "place " + std::to_string(k));
    }
}

TEST(Vector3ArrayTest, TheCapacityIsTheNextMultipleOfSixAboveTheCount)
{
    struct Case
    {
        int32_t count;
        int32_t capacity;
    };
    // The capacity is (count / 6 + 1) * 6 in whole numbers. A full multiple moves on to the next
    // one: 6 gives 12 and 12 gives 18.
    for (const Case& c : {Case{1, 6}, Case{6, 12}, Case{7, 12}, Case{12, 18}})
    {
        Vector3Array array;
        array.SetCount(c.count);
        EXPECT_EQ(array.GetCount(), c.count);
        EXPECT_EQ(array.GetCapacity(), c.capacity) << c.count;
    }
    // Each element carries its own index, so one lost or misplaced while the array grows would
    // show.
    Vector3Array grown;
    for (int i = 0; i < 7; ++i)
        grown.Append(Vector3(static_cast<float>(i), 0, 0));
    EXPECT_EQ(grown.GetCapacity(), 12);
    // Growing keeps the elements; a smaller count keeps the capacity.
    EXPECT_EQ(grown[5].x, 5.0f);
    EXPECT_EQ(grown[6].x, 6.0f);
    grown.SetCount(2);
    EXPECT_EQ(grown.GetCapacity(), 12);
}

class ScriptDrivenFormationTest : public DispatcherFixture
{
protected:
    void LoadDemoScript()
    {
        std::ifstream file(std::string(KESTRANE_SOURCE_DIR) + "/data/Scripts/MapInitialization.script");
        std::stringstream text;
        text << file.rdbuf();
        // A file that could not be opened leaves the text empty, which is caught here before an
        // empty script runs without error.
        ASSERT_FALSE(text.str().empty());
        ASSERT_EQ(Lua4::DoString(L(), text.str().c_str()), Lua4::kStatusOk);
        // Values left on the stack by the script are dropped, and the log is marked so that NewLog
        // returns only what comes later.
        lua_settop(L(), 0);
        MarkLog();
    }
};

TEST_F(ScriptDrivenFormationTest, TheDemoWedgeGivesSixPlacesLeaderFirst)
{
    LoadDemoScript();
    ScriptDrivenFormation formation("WedgeFormation");
    Vector3 places[6];
    formation.GetSlots(10.0f, 3, places);
    // Each row lies 20 further back and 20 further out, twice the size of 10. Three ships were
    // asked for and six places come back, the last being the right side of a third row.
    const Vector3 expected[6] = {{0, 0, 0},    {20, 0, -20},  {-20, 0, -20},
                                 {40, 0, -40}, {-40, 0, -40}, {60, 0, -60}};
    for (int k = 0; k < 6; ++k)
        ExpectNearVector(places[k], expected[k], "place " + std::to_string(k));
    EXPECT_EQ(NewLog(), "");
}

TEST_F(ScriptDrivenFormationTest, AMissingFailingOrShortFunctionGivesZeroPlacesAndLogs)
{
    ASSERT_EQ(Lua4::DoString(
                  L(), "function Failing(size, count) error('no places') end\n"
                       "function Short(size, count) return Vector3(1, 2, 3), {x = 4, y = 5, z = 6} end\n"),
              Lua4::kStatusOk);
    struct Case
    {
        const char* function;
        Vector3 first;
        const char* logged;
    };
    // A bad result ends the reading: "Short" keeps its first place, and its second and the missing
    // ones become zero. A function that is absent or fails gives six zeros.
    const Case cases[] = {
        {"NoSuchFormation", Vector3(), "NoSuchFormation not exist"},
        {"Failing", Vector3(), "executing function \"Failing\""},
        // A plain table is no Vector3.
        {"Short", Vector3(1, 2, 3), "isn't a Vector3"},
    };
    for (const Case& c : cases)
    {
        MarkLog();
        ScriptDrivenFormation formation(c.function);
        Vector3 places[6];
        // The nines make sure that a zero place was written by GetSlots and not merely left as it
        // was.
        for (Vector3& place : places)
            place = Vector3(9, 9, 9);
        formation.GetSlots(10.0f, 2, places);
        ExpectNearVector(places[0], c.first, c.function);
        for (int k = 1; k < 6; ++k)
            ExpectNearVector(places[k], Vector3(), std::string(c.function) + " place " + std::to_string(k));
        ExpectLogged(c.logged);
        // Whatever a failed call left on the stack must not reach the next case.
        lua_settop(L(), 0);
    }
}
} // namespace
