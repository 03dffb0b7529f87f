/*
 * Looks a component up by name and checks that it is a button before the unchecked cast to
 * GUIButton.
 */
#include "interface/battle/ButtonChecker.h"

#include "gui/GUIButton.h"
#include "gui/GUIWindow.h"

bool ButtonChecker::SetChecked(const char* name, bool checked) const
{
    GUIComponent* found = m_root != nullptr ? m_root->FindChild(name, true) : nullptr;
    if (found == nullptr || !found->IsKindOf(kClassGUIButton))
        return false;
    static_cast<GUIButton*>(found)->SetChecked(checked);
    return true;
}
