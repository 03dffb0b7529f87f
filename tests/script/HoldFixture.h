#pragma once
// The inventory fixture's player with the big hulls whose holds and hangars the
// script API and the item triggers reach: the player's mothership and a station
// beside the big ships of no flight.

#include "ships/InventoryFixture.h"
#include "ships/hulls/BigShipHangar.h"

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

    // The player's mothership, flown by "captain" in the flight "Mothership".
    BigShip* Mothership()
    {
        BigShip* mothership = NewBigShip("captain");
        FlightOf(*m_group, "Mothership", {mothership});
        return mothership;
    }
    Station* NewStation() { return static_cast<Station*>(m_modules->CreateCarcass("station")); }
};
