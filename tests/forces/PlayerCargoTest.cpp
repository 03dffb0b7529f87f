// The player's mothership's tractor beam takes on board what touches the ship: a floating module
// goes into the player's hold as its module, an abandoned interceptor as a stripped hull; cargo
// still out of reach stays in space.

#include "PlayerFixture.h"

#include "ai/AIParameters.h"
#include "ai/ModuleCollector.h"
#include "ai/ScriptedServices.h"
#include "ships/Inventory.h"
#include "ships/hulls/FighterCarcasses.h"
#include "ships/hulls/NullCarcass.h"

#include <gtest/gtest.h>

namespace
{
constexpr float kCollectDt = 1.0f / 30.0f;

class PlayerCargoTest : public PlayerFixture
{
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        g_AIParameters->m_moduleAdsorbtionRadius = 300.0f;
        g_AIParameters->m_moduleAdsorbtionSpeed = 20.0f;
        m_mothership = NewBigShip("captain");
        FlightOf(*m_group, "Mothership", {m_mothership});
        m_services.playerMothership = true;
        m_services.size = 100.0f;
        m_collector.SetServices(&m_services);
    }
    void TearDown() override
    {
        m_collector.Stop();
        PlayerFixture::TearDown();
    }
    // A floating "scanner" at the position.
    NullCarcass* Floating(const Vector3& position)
    {
        NullCarcass* holder = m_modules->CreateNullCarcass("scanner");
        EXPECT_NE(holder, nullptr);
        holder->SetPosition(position, true);
        return holder;
    }

    BigShip* m_mothership = nullptr;
    ScriptedServices m_services;
    ModuleCollector m_collector;
};

TEST_F(PlayerCargoTest, WhatTouchesTheShipGoesIntoThePlayersHold)
{
    Inventory* hold = m_player->GetInventory();
    ASSERT_NE(hold, nullptr);
    // Out of reach: pulled, not taken.
    NullCarcass* far = Floating(Vector3(0.0f, 200.0f, 0.0f));
    m_collector.Process(kCollectDt);
    EXPECT_FALSE(far->IsDead());
    EXPECT_EQ(hold->GetItemCount(), 0);

    // Touching (within half the sizes together): on board, the holder gone.
    NullCarcass* near = Floating(Vector3(0.0f, 0.0f, 40.0f));
    m_collector.Process(kCollectDt);
    EXPECT_TRUE(near->IsDead());
    const int scanner = hold->FindByName("scanner");
    ASSERT_GE(scanner, 0);
    EXPECT_EQ(hold->GetItem(scanner)->GetCount(), 1);

    auto* abandoned = static_cast<Interceptor*>(m_modules->CreateCarcass("interceptor"));
    ASSERT_NE(abandoned, nullptr);
    abandoned->AssignUID();
    abandoned->SetPosition(Vector3(0.0f, 0.0f, -45.0f), true);
    m_collector.Process(kCollectDt);
    EXPECT_GE(hold->FindByName("interceptor"), 0) << "the stripped hull in the hold";
    EXPECT_FALSE(far->IsDead());
}
} // namespace
