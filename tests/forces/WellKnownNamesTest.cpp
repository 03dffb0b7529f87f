// The well-known names of the player's side.
#include "forces/WellKnownNames.h"

#include <gtest/gtest.h>

namespace
{
TEST(WellKnownNamesTest, EmptyUntilMadeMadeOnceAndMadeAgainAfterARelease)
{
    // One object shared by the whole program, so what an earlier test did to it is still there.
    ASSERT_NE(g_WellKnownNames, nullptr);
    // Starts from a known state whatever ran before.
    g_WellKnownNames->Release();
    EXPECT_TRUE(GetPlayerTeamName().IsEmpty());
    EXPECT_TRUE(GetPlayerGroupName().IsEmpty());
    EXPECT_TRUE(GetMothershipFlightName().IsEmpty());

    g_WellKnownNames->Init();
    EXPECT_EQ(GetPlayerTeamName(), HashString("Player"));
    EXPECT_EQ(GetPlayerGroupName(), HashString("PlayerGroup"));
    EXPECT_EQ(GetMothershipFlightName(), HashString("Mothership"));
    // Kept to show that a second Init leaves the name on the same entry, which equal text alone
    // would not prove.
    const HashStringEntry* entry = GetPlayerTeamName().GetEntry();
    g_WellKnownNames->Init();
    EXPECT_EQ(GetPlayerTeamName().GetEntry(), entry);

    g_WellKnownNames->Release();
    EXPECT_TRUE(GetPlayerTeamName().IsEmpty());
    g_WellKnownNames->Init();
    EXPECT_EQ(GetMothershipFlightName(), HashString("Mothership"));
    // Leaves the names empty for the tests that follow.
    g_WellKnownNames->Release();
}
} // namespace
