#pragma once
// The battle screen as far as its dynamic components see it: a game window over
// their root GUI window, with the button checker on that root.

#include "gui/GUIWindow.h"
#include "interface/GameWindow.h"
#include "interface/battle/ButtonChecker.h"

class BattleScreenHost final : public GameWindow
{
public:
    explicit BattleScreenHost(GUIWindow* root) : GameWindow(GW_GAMEWINDOW2), m_checker(root) { m_root = root; }
    ButtonChecker* InterfaceQuery17() override { return &m_checker; }

private:
    ButtonChecker m_checker;
};
