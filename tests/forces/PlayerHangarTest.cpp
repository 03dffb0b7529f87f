// The player's mothership with its hangar and hold: docking the fleet, the room a
// full hangar makes by moving a pilotless ship into the player's hold, the
// docking sound of the player's carrier, and launching every piloted ship.

#include "PlayerFixture.h"

#include "ai/HangarImplementation.h"
#include "audio/SoundManager.h"
#include "platform/dsound/DirectSound.h"
#include "ships/Inventory.h"
#include "ships/hulls/BigShipHangar.h"
#include "ships/hulls/FighterCarcasses.h"
#include "tools/soundgen/SoundFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace
{
class PlayerHangarTest : public PlayerFixture
{
protected:
    // An interceptor with a pilot of the name, or none.
    Interceptor* Fighter(const char* pilotName = nullptr)
    {
        auto* fighter = static_cast<Interceptor*>(m_modules->CreateCarcass("interceptor"));
        EXPECT_NE(fighter, nullptr);
        fighter->AssignUID();
        if (pilotName != nullptr)
            fighter->SetPilot(NewPilot(pilotName));
        return fighter;
    }
    // The player's mothership, flown by "captain" in the flight "Mothership".
    BigShip* Mothership()
    {
        BigShip* mothership = NewBigShip("captain");
        FlightOf(*m_group, "Mothership", {mothership});
        return mothership;
    }
};

TEST_F(PlayerHangarTest, WithoutAMothershipThereIsNoHangarOrHoldAndNothingDocks)
{
    Interceptor* fighter = Fighter("ace");
    FlightOf(*m_group, "Alpha", {fighter});
    EXPECT_EQ(m_player->GetHangar(), nullptr);
    EXPECT_EQ(m_player->GetInventory(), nullptr);
    m_player->PlaceAllShipsIntoHangar();
    m_player->LaunchAllShips();
    EXPECT_TRUE(fighter->IsActive());
}

// Every interceptor of the player's flights but the mothership's docks; other ships stay out; a
// full hangar moves a pilotless ship into the hold to make room, and with no pilotless ship left
// the first ship without room stops it all.
TEST_F(PlayerHangarTest, TheFleetDocksAndAFullHangarMakesRoomWithAPilotlessShip)
{
    BigShip* mothership = Mothership();
    BigShipHangar* hangar = m_player->GetHangar();
    ASSERT_EQ(hangar, mothership->GetHangar());
    ASSERT_EQ(m_player->GetInventory(), mothership->GetInventory());
    Interceptor* pilotless = Fighter();
    ASSERT_EQ(hangar->DockShip(pilotless, 1), 1);
    Interceptor* ace = Fighter("ace");
    Interceptor* wing = Fighter("wing");
    RecordingShip* corvette = Ship("heavy");
    FlightOf(*m_group, "Alpha", {ace, corvette, wing});

    m_player->PlaceAllShipsIntoHangar();
    EXPECT_EQ(hangar->IndexOf(ace), 1);
    EXPECT_EQ(hangar->IndexOf(wing), 0) << "the pilotless ship's slot";
    EXPECT_EQ(ace->GetPilot()->GetLocationState(), GamePilot::kLocationInBase);
    EXPECT_FALSE(ace->IsActive());
    EXPECT_TRUE(corvette->IsActive()) << "no interceptor";
    Inventory* hold = mothership->GetInventory();
    ASSERT_EQ(hold->GetItemCount(), 1);
    EXPECT_EQ(hold->GetItem(0)->GetObject(), pilotless);

    // Docked ships stay; a ship without room stops it, logged.
    Interceptor* late = Fighter("late");
    FlightOf(*m_group, "Beta", {late});
    const size_t mark = MarkLog();
    m_player->PlaceAllShipsIntoHangar();
    EXPECT_EQ(hangar->IndexOf(ace), 1);
    EXPECT_TRUE(late->IsActive());
    EXPECT_EQ(CountLogged(mark, "GamePlayer::PlaceAllShipsIntoHangar(): нет места в ангаре для корабля('interceptor')\n"),
              1);

    // Every piloted ship leaves its slot for the launch queue.
    m_player->LaunchAllShips();
    EXPECT_EQ(hangar->IndexOf(ace), -1);
    EXPECT_EQ(hangar->IndexOf(wing), -1);
    EXPECT_EQ(hangar->GetImplementation()->GetLaunchQueueLength(), 2);
    EXPECT_EQ(ace->GetPilot()->GetLocationState(), GamePilot::kLocationInSpace);
}

// Even a carrier that is not the player's moves its pilotless ship into the player's hold.
TEST_F(PlayerHangarTest, AFullRaiderCarrierMovesItsPilotlessShipIntoThePlayersHold)
{
    BigShip* mothership = Mothership();
    BigShip* raider = NewBigShip("raider");
    BigShipHangar& hangar = *raider->GetHangar();
    Interceptor* piloted = Fighter("one");
    Interceptor* pilotless = Fighter();
    ASSERT_EQ(hangar.DockShip(piloted, 1), 1);
    ASSERT_EQ(hangar.DockShip(pilotless, 1), 1);
    Interceptor* arriving = Fighter("two");
    EXPECT_EQ(hangar.DockShip(arriving, 1), 1);
    EXPECT_EQ(hangar.IndexOf(arriving), 1);
    EXPECT_EQ(mothership->GetInventory()->GetItemCount(), 1);
    EXPECT_EQ(raider->GetInventory()->GetItemCount(), 0);
}

// The docking sound plays for the player's carrier when not silent, and only then.
TEST_F(PlayerHangarTest, ThePlayersCarrierSoundsTheDocking)
{
    Platform::UseSoundLoopback(true);
    SoundManager* sound = Root::Find<SoundManager>();
    sound->Init(nullptr, 2, 44100, 16);
    ASSERT_TRUE(sound->IsInitialised());
    std::string voice = SoundManager::GetVoicePath("s_ship_docked.wav").c_str();
    std::replace(voice.begin(), voice.end(), '\\', '/');
    m_folder.WriteFile(voice, SoundFiles::Wav16(1, 22050, SoundFiles::Tone(2205, 0.5, 300.0, 0.5)));

    BigShip* mothership = Mothership();
    BigShip* raider = NewBigShip("raider");
    const struct
    {
        BigShip* carrier;
        int silent;
        int sounds;
    } cases[] = {{mothership, 1, 0}, {raider, 0, 0}, {mothership, 0, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.carrier == mothership ? "mothership" : "raider") << " silent "
                                        << c.silent);
        const int32_t before = sound->GetInstanceCount();
        ASSERT_EQ(c.carrier->GetHangar()->DockShip(Fighter("ace"), c.silent), 1);
        EXPECT_EQ(sound->GetInstanceCount() - before, c.sounds);
    }
}
} // namespace
