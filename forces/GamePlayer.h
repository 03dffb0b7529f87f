#pragma once
// The player's own side: the team "Player" with its group "PlayerGroup", and
// what of the player outlives a mission: the credits, the message history of
// the battle screen, the chosen difficulty and the cached mothership (the
// first big ship of the group's flight "Mothership"). It awards the experience
// of a kill to the player's pilots and recalls the fleet to the mothership.
//
// The mothership's hangar and hold are reached through the player. The trade
// session, the campaign's mission tree and news, and the traders' stocks kept in
// a base save are not part of this game yet, so a trade is never there. The
// records keep their places: no tree (flag 0), an empty news list (two counts 0)
// and no stocks (two flags 0); a record that holds any of them fails to load
// with a log line instead of being read past.
//
// Stored variables after the team's: credits, an unnamed flag no one reads,
// the message history. Both records: the team's (in-mission or minimal), the
// mothership's UniqID (0 for none), the tree flag, the news list's two counts,
// the two stock flags, the difficulty.

#include "core/GameObjectRef.h"
#include "core/StoredVariables.h"
#include "forces/GameTeam.h"
#include "forces/TextHistory.h"

#include <cstdint>

class BigShip;
class BigShipHangar;
class Inventory;
class ShipCarcass;
class ShipFlight;

class GamePlayer final : public GameTeam
{
public:
    // The difficulty before one is chosen; then 0 easy, 1 normal, 2 hard.
    static constexpr int32_t kNoDifficulty = -1;

    GamePlayer();
    ~GamePlayer() override;

    static const ClassID& GetStaticClassID();
    const ClassID& GetClassID() const override { return GetStaticClassID(); }
    bool IsKindOf(const ClassID& id) const override;

    // Only "PlayerGroup" is asked; false (logged) without it.
    bool HasPilotWithPerk(const char* perkName) override;

    // The group "PlayerGroup"; null, logged, without it.
    ShipGroup* GetGroup();
    // The cached mothership while it lives, else the first big ship of the player's flight
    // "Mothership", cached; null without one.
    ShipCarcass* GetMothership();
    // Orders every flight of the player's group but "Mothership" back to the mothership: -1;
    // 0 without a mothership or the group.
    int RecallAllShips();
    // The mothership's hangar and hold; null without a mothership.
    BigShipHangar* GetHangar();
    Inventory* GetInventory();
    // Asks every hangar slot to launch its ship; without a mothership nothing happens.
    void LaunchAllShips();
    // Docks every interceptor of the player's flights but "Mothership" into the mothership's
    // hangar, moving pilotless ships into the hold to make room; the first ship that finds no
    // room or is refused stops it (logged). Nothing without a mothership.
    void PlaceAllShipsIntoHangar();
    // The script's "CalculateExpPoints" for the victim's threat gives the killer's points and
    // everyone else's; every pilot of the player's group outside "Mothership" gets the award.
    void AwardKillExperience(ShipCarcass* victim, ShipCarcass* killer);
    // Every pilot of the player's group outside "Mothership" gains the points.
    void GiveExperienceToAll(float points);
    // A trade needs the mothership, the shop and the trade session of the base screens: 0.
    int StartTrade(GameObject* shop);

    int32_t GetCredits() const { return m_credits.Get(); }
    void SetCredits(int32_t credits) { m_credits.Set(credits); }
    bool GetUnnamedFlag() const { return m_unnamedFlag.Get(); }
    void SetUnnamedFlag(bool value) { m_unnamedFlag.Set(value); }
    TextHistory& GetTextHistory() { return m_textHistory; }
    int32_t GetDifficulty() const { return m_difficulty; }
    void SetDifficulty(int32_t difficulty) { m_difficulty = difficulty; }

    bool SaveState(StreamOut& out) override;
    bool LoadState(StreamIn& in) override;
    // Refreshes the mothership before it is written.
    bool MinimalSaveState(StreamOut& out) override;
    bool MinimalLoadState(StreamIn& in) override;

private:
    // The mothership as the big ship it is; null without one.
    BigShip* GetBigShip();
    // Calls fn with every flight of the player's group but "Mothership"; false (logged) without
    // the group.
    template <class Fn> bool ForEachFighterFlight(Fn fn);
    // The part after the team's record, the same in both forms.
    bool SavePlayerPart(StreamOut& out);
    bool LoadPlayerPart(StreamIn& in);

    StoredInt m_credits{0};
    StoredBool m_unnamedFlag{false};
    GameObjectRef m_mothership;
    TextHistory m_textHistory;
    int32_t m_difficulty = kNoDifficulty;
};
