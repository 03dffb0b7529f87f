#pragma once
// The inventory fixture's player with big hulls whose holds and hangars the
// script API and the item triggers reach: the player's mothership, big ships of
// no flight and a station. The holds and hangars are emptied before the root
// goes, which deletes its objects in any order.

#include "ships/InventoryFixture.h"
#include "ships/hulls/BigShipHangar.h"

#include <memory>
#include <vector>

class HoldFixture : public InventoryFixture
{
protected:
    void SetUp() override
    {
        InventoryFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        // The player fixture's hulls and a station beside them.
        ShipValues big;
        big.values["mesh_name"] = "ball20";
        for (int& places : big.holder)
            places = 0;
        ASSERT_NO_FATAL_FAILURE(WriteCarcasses(
            ShipElement("TestShip", "testship", ShipValues()) + Recording("ship10", "ball10", "120") +
            BigHullElement("BigShip", "bigship", big, "", 2, 2) +
            ShipElement("Interceptor", "interceptor", Small()) + BigHullElement("Station", "station", big)));
    }
    void TearDown() override
    {
        for (BigCarcass* hull : m_hulls)
        {
            if (auto* ship = dynamic_cast<BigShip*>(hull))
                ship->GetHangar()->KillAllShips();
            hull->SetInventory(std::make_unique<Inventory>());
        }
        m_hulls.clear();
        InventoryFixture::TearDown();
    }

    // The player's mothership, flown by "captain" in the flight "Mothership".
    BigShip* Mothership()
    {
        BigShip* mothership = BigShipOf("captain");
        FlightOf(*m_group, "Mothership", {mothership});
        return mothership;
    }
    // A big ship of no flight flown by a new pilot of the name.
    BigShip* BigShipOf(const char* pilotName) { return Kept(NewBigShip(pilotName)); }
    Station* NewStation() { return Kept(static_cast<Station*>(m_modules->CreateCarcass("station"))); }

private:
    template <class Hull> Hull* Kept(Hull* hull)
    {
        EXPECT_NE(hull, nullptr);
        if (hull != nullptr)
            m_hulls.push_back(hull);
        return hull;
    }

    std::vector<BigCarcass*> m_hulls;
};
