/*
 * Runs a mission from entry to the request to leave it. Enter opens the world's sound channels,
 * readies the player's ships and the battle screen, runs the start script and only then sets the
 * game's speed and pause depth. Each tick launches the ships if that is still to do, refreshes the
 * enemy contact flag, lets the music follow that flag, and last looks for a request to leave.
 * Leave closes the channels, stops the music and takes down the battle screen. The contact flag is
 * shared: one method writes it, the music check reads it.
 */
#include "game/states/StateMission.h"

#include "audio/MusicManager.h"
#include "audio/SoundControlActive.h"
#include "core/LocalizationManager.h"
#include "core/Log.h"
#include "forces/GamePlayer.h"
#include "forces/ShipFlight.h"
#include "forces/ShipGroup.h"
#include "game/Game.h"
#include "game/MovieManager.h"
#include "game/Root.h"
#include "game/UserProfile.h"
#include "game/UserProfileManager.h"
#include "game/states/LevelStateSteps.h"
#include "gui/GUIApplication.h"
#include "interface/GameInterface.h"
#include "pilots/GamePilot.h"
#include "ships/hulls/BigShipHangar.h"
#include "ships/hulls/ShipCarcass.h"

namespace
{
constexpr float kMissionMusicPeriod = 2.0f;
constexpr float kStartCameraBlend = 0.8f;

void SetWorldChannels(bool enabled)
{
    SoundControlActive* channels = Root::GetSoundControlActive();
    if (!channels)
        return;
    for (const int32_t channel : {0, 1})
    {
        if (enabled)
            channels->EnableChannel(channel, 1);
        else
            channels->DisableChannel(channel, 1);
    }
}
// Null both without a profile manager and without a current profile, so callers need just one
// check.
const UserProfile* CurrentProfile(const Game& game)
{
    const UserProfileManager* profiles = game.GetUserProfileManager();
    return profiles != nullptr ? profiles->GetCurrent() : nullptr;
}

// Every ship of the player's pilots gets its rocket launchers enabled, or disabled when the
// profile asks so.
void SetPlayerRockets(const Game& game, GamePlayer& player)
{
    const UserProfile* profile = CurrentProfile(game);
    // Without a profile the launchers are enabled; only a profile with the setting off disables
    // them.
    const bool enable = profile == nullptr || profile->GetEnableAllRockets();
    IndexedList<GamePilot> pilots;
    player.CollectPilots(pilots);
    for (auto it = pilots.Begin(); it != pilots.End(); ++it)
    {
        ShipCarcass* ship = (*it)->GetShip();
        if (ship == nullptr)
            continue;
        if (enable)
            ship->EnableLaunchers();
        else
            ship->DisableLaunchers();
    }
}

// Every flight of the player's pilots with more than one ship keeps its first and gives each
// other ship, the last first, a new flight of its own in the same group.
void SplitPlayerFlights(GamePlayer& player)
{
    IndexedList<GamePilot> pilots;
    player.CollectPilots(pilots);
    // Flights are gathered before any is split. Several pilots can share a flight, hence
    // AppendUnique, and the new flights made below never enter this list, so the loop doesn't
    // visit them.
    IndexedList<ShipFlight> flights;
    for (auto it = pilots.Begin(); it != pilots.End(); ++it)
    {
        if (ShipFlight* flight = (*it)->GetFlight())
            flights.AppendUnique(flight);
    }
    for (auto it = flights.Begin(); it != flights.End(); ++it)
    {
        ShipFlight* flight = *it;
        ShipGroup* group = flight->GetGroup();
        // The count is read again on each pass and falls as ships are removed. A flight of three
        // loses ship 2, then ship 1, and stops with ship 0 still in it. A flight without a group
        // is left whole, as there is nowhere to put the new flights.
        while (group != nullptr && flight->GetShipCount() > 1)
        {
            ShipCarcass* last = flight->GetShipByNumber(flight->GetShipCount() - 1);
            if (last == nullptr)
            {
                LogError("Flight %s contains NULL pointer as flight->LastShip()\n",
                         flight->GetName().GetString().c_str());
                // Nothing was removed, so the count would stay the same and the loop would never
                // end.
                break;
            }
            flight->RemoveShip(last);
            group->GetOrCreateFlight(HashString())->AddShip(last);
        }
    }
}
} // namespace

void StateMission::Enter()
{
    Game* game = Root::GetGame();
    if (!game)
        return;
    m_autosavePending = 1;
    if (MovieManager* movies = game->GetMovieManager())
        movies->SetMode(MovieManager::kMissionMovies);
    SetWorldChannels(true);
    if (InterfaceModeStack* modes = LevelStateSteps::Modes())
        modes->Push(kModeBattle);
    if (GamePlayer* player = LevelStateSteps::PlayerTeam())
    {
        // The ships docked in the mothership stay out of sight, their effects off.
        if (BigShipHangar* hangar = player->GetHangar())
        {
            for (int i = 0; i < hangar->GetSlotCount(); ++i)
            {
                if (ShipCarcass* ship = hangar->GetShip(i))
                {
                    ship->Hide();
                    ship->HideEffects();
                }
            }
        }
        SetPlayerRockets(*game, *player);
        // A restored game keeps the flights it came with.
        if (!game->m_restoredFromSave)
            SplitPlayerFlights(*player);
    }
    // A camera the level's set-up or a saved game left in a mode keeps it.
    if (GameInterface* face = Root::GetGameInterface();
        face != nullptr && face->GetCameraModes().GetMode() == kCameraNone)
        face->GetCameraModes().SetFreeMode(kStartCameraBlend);
    game->m_levelNamedDirectly = 0;
    LevelStateSteps::ShowCursor();
    if (GameWindowManager* windows = LevelStateSteps::Windows())
        windows->OpenWindow(GW_GAMEWINDOW2, false);
    if (GUIApplication* gui = Root::GetGUIApplication())
        gui->SetSplashTime(1.0f);
    LevelStateSteps::RunStartScript();
    // Set after the start script, so these values replace any speed or pause the script may have
    // left.
    game->SetTimeSpeed(1);
    if (MovieManager* movies = game->GetMovieManager())
        movies->SetPaused(false);
    game->SetPauseDepth(0);
}

void StateMission::SetStartFlags(int32_t autosavePending, int32_t shipsLaunched)
{
    // Enter sets the autosave flag to 1, so this must be called after Enter for a 0 to last.
    m_autosavePending = autosavePending;
    m_shipsLaunched = shipsLaunched;
}

void StateMission::OnProcessState(float tickStep)
{
    Game* game = Root::GetGame();
    if (!game)
        return;
    const UserProfile* profile = CurrentProfile(*game);
    GamePlayer* player = LevelStateSteps::PlayerTeam();
    // The flag is raised only when the launch is really made, so a missing profile or player just
    // puts it off to a later tick.
    if (!m_shipsLaunched && profile != nullptr && profile->GetStartAllShips() && player != nullptr)
    {
        player->LaunchAllShips();
        m_shipsLaunched = 1;
    }
    // The autosave comes with the campaign's missions, which name the next one.
    m_musicTimer += tickStep;
    UpdateEnemyContact(*game, profile);
    // The music is checked once the summed steps pass 2.0, not at 2.0 itself: with steps of 0.5
    // that is the fifth tick, at 2.5. A contact that comes and goes between two checks changes
    // nothing, which keeps the lists from flickering.
    if (m_musicTimer > kMissionMusicPeriod)
    {
        m_musicTimer = 0.0f;
        const bool battle = m_enemyContact != 0;
        if (battle != (m_battleMusic != 0))
        {
            m_battleMusic = battle ? 1 : 0;
            if (MusicManager* music = LevelStateSteps::Music())
                music->PlayPlayList(battle ? "Battle" : "Ambient", -1.0f, -1.0f);
        }
    }
    // This stays last because a successful SetState deletes this object, and no member may be
    // touched afterwards. If the new state can't be made, this one goes on and asks again next
    // tick.
    if (game->m_leaveLevelRequested || game->m_savedGameChosen)
        game->GetStateManager().SetState(kStateLeaveLevel);
}

void StateMission::UpdateEnemyContact(Game& game, const UserProfile* profile)
{
    if (!LevelStateSteps::PlayerSeesEnemy())
    {
        m_enemyContact = 0;
        return;
    }
    if (m_enemyContact)
        return;
    // Raised before the profile is asked, so the pause belongs to the start of a contact. A player
    // who resumes is not stopped again until the enemy has been lost from sight and seen anew.
    m_enemyContact = 1;
    // The leader's speech comes with the pilots' speech.
    if (profile == nullptr || !profile->IsPauseOnEnemyDetected())
        return;
    const LocalizationManager* loc = Root::GetLocalizationManager();
    GameInterface* face = Root::GetGameInterface();
    if (loc != nullptr && face != nullptr)
        face->AddScreenLogLine(loc->GetString("#UI_EnemyDetected"), -1.0f);
    // The game stops even when the message could not be shown.
    game.SetTimeSpeed(0);
}

void StateMission::Leave()
{
    // Undoes what Enter opened. It runs on a switch of state, but not when the manager itself is
    // destroyed.
    SetWorldChannels(false);
    if (MusicManager* music = LevelStateSteps::Music())
        music->StopMusic(-1.0f);
    LevelStateSteps::LeaveBattleScreen(kModeBattle);
}
