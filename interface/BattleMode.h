#pragma once
// The default mode of a mission: it lies under every other mode while a level
// runs, reads the battle's keys and mouse buttons, starts the selection and
// camera boxes, the camera's turn and the order modes, and draws the altitude
// markers while Caps Lock is on.

#include "core/GameObjectRef.h"
#include "core/Vector3.h"
#include "interface/InterfaceMode.h"

class BaseCarcass;
class Game;
class GameInterface;
class Input;

// The cheat that spares the player's ships every damage; the battle's "I" key switches it.
extern bool InvulnerabilitySwitch;
// Switches it and logs its new state.
void ToggleInvulnerabilitySwitch();

// A line from the position down (or up) to the height of the centre, with a small triangle
// around its foot, in the markers' colour.
void DrawAltitudeMarker(const Vector3& position, const Vector3& centre);
// The markers of the shown hulls within 1000 of the selection's centre and of the floating modules
// in view, to the centre's height.
void DrawAltitudeMarkers(GameInterface& face, const Game& game);

class BattleMode : public InterfaceMode
{
public:
    BattleMode() : InterfaceMode(kModeBattle) {}
    // Lets go of the highlighted object without touching its highlight.
    ~BattleMode() override = default;
    void Init() override { m_markers = 0; }
    int32_t GetPriority() const override { return 3; }
    void HandleInput(float realStep, PassBits* bits) override;
    // The altitude markers of the objects around the selection while Caps Lock is on.
    bool Update() override;
    // The object highlighted under Alt loses its highlight.
    void Deactivate() override;

    bool IsShowingMarkers() const { return m_markers != 0; }
    // The object highlighted under Alt, null for none.
    BaseCarcass* GetHighlighted();

private:
    // The world's part of the handler (the GAME bit is free); false when it pushed the GUI drag
    // mode and the tick's input is taken.
    bool HandleWorld(float realStep, Input& input, PassBits* bits);
    void HighlightUnderAlt(GameInterface& face, bool alt);
    void ReleaseHighlight();
    // The key table, row by row.
    void HandleKeys(Input& input, GameInterface& face);

    int32_t m_markers = 0;
    GameObjectRef m_highlighted;
};

// The battle mode of a level loaded directly: it behaves as the battle mode and carries its
// kind, so the stack treats it as one.
class DirectLevelMode final : public BattleMode
{
};
