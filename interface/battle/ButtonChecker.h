#pragma once
// The battle screen's buttons that stand for a state (the active order, the game
// speed, the open message history) show it with their checked look; the modes and
// components set it by the button's name through this.

class GUIWindow;

class ButtonChecker
{
public:
    // The root is the battle screen's, not owned.
    explicit ButtonChecker(GUIWindow* root) : m_root(root) {}

    // Sets the checked flag of the button of that name anywhere under the root; false, and
    // nothing changed, when no button has the name.
    bool SetChecked(const char* name, bool checked) const;

private:
    GUIWindow* m_root;
};
