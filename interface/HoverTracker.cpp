/*
 * Follows the object under the mouse and turns a rest over it into a label, a cursor symbol and
 * right-click orders. Update drives it: a changed pick restarts the timer and moves the label
 * state to the new object, and once kHoverDelay has passed the label goes on and a released right
 * button is handed to GiveOrder, which chooses one call on the shared ShipSelection. The wanted
 * cursor cell is kept between ticks and reaches the cursor only when it differs from the current
 * one.
 */
#include "interface/HoverTracker.h"

#include "engine/Input.h"
#include "engine/MouseControl.h"
#include "engine/MouseControlCursor.h"
#include "forces/GamePlayer.h"
#include "forces/ShipFlight.h"
#include "game/Game.h"
#include "game/Root.h"
#include "interface/HullKinds.h"
#include "interface/ObjSelector.h"
#include "interface/ShipSelection.h"
#include "platform/dinput/DirectInputKeys.h"
#include "ships/hulls/BigCarcass.h"

namespace
{
constexpr int32_t kRightButton = 1;

bool IsEitherDown(const Input& input, int32_t left, int32_t right)
{
    return IsKeyStateDown(input.GetKeyState(left)) || IsKeyStateDown(input.GetKeyState(right));
}

bool IsAtWarWithPlayer(BaseCarcass& object)
{
    // An object that is not a ship reaches IsHostileTo as a null pointer.
    GamePlayer* player = FindGamePlayer();
    return player != nullptr && player->IsHostileTo(dynamic_cast<ShipCarcass*>(&object));
}
} // namespace

BaseCarcass* HoverTracker::GetHovered()
{
    return static_cast<BaseCarcass*>(m_hovered.Get());
}

void HoverTracker::Update(float realStep)
{
    const MouseControl* mouse = Root::Find<MouseControl>();
    MouseCursor* cursor = mouse != nullptr ? mouse->GetCursor() : nullptr;
    Game* game = Root::Find<Game>();
    ObjSelector* selector = game != nullptr ? game->GetActiveSelector() : nullptr;
    Input* input = Root::Find<Input>();
    if (cursor == nullptr || selector == nullptr || input == nullptr)
        return;
    // The step is added before the pick is compared, so the tick that changes the object ends at
    // zero. With steps of 0.25 s the timer then reads 0.25 and 0.5, and the label comes on the
    // second tick after the change.
    m_hoverTime += realStep;
    BaseCarcass* picked = selector->PickObject(false);
    BaseCarcass* hovered = GetHovered();
    if (picked != hovered)
    {
        m_hoverTime = 0.0f;
        if (hovered != nullptr)
            hovered->SetHoverLabel(false);
        m_highlight = 0;
        m_hovered.Assign(picked);
        hovered = picked;
    }
    if (m_hoverTime >= kHoverDelay)
    {
        const bool ctrl = IsEitherDown(*input, Platform::DIK_LCONTROL, Platform::DIK_RCONTROL);
        // m_highlight makes this run once per rest, also over empty space, so Ctrl is sampled here
        // only at the moment the delay ends.
        if (!m_highlight)
        {
            if (hovered != nullptr)
                hovered->SetHoverLabel(true);
            m_highlight = 1;
            if (ctrl && !m_selection.IsEmpty())
                m_wantedCursor = kAttackCursor;
        }
        if (hovered != nullptr)
        {
            if (IsAtWarWithPlayer(*hovered) && !m_selection.IsEmpty())
                m_wantedCursor = kAttackCursor;
            // A click on the flight that is the whole selection is the modes' to handle.
            const auto* ship = dynamic_cast<ShipCarcass*>(hovered);
            const bool soleSelected = ship != nullptr && m_selection.IsSingle(ship->GetFlight());
            if (input->GetMouseState().buttons[kRightButton] == kKeyWentUp && !soleSelected)
            {
                GiveOrder(*hovered, IsEitherDown(*input, Platform::DIK_LMENU, Platform::DIK_RMENU), ctrl);
                // The release is consumed so that code reading the button after this does not act
                // on the same click.
                input->ClearMouseButton(kRightButton);
            }
        }
    }
    if (m_wantedCursor != m_currentCursor)
    {
        m_currentCursor = m_wantedCursor;
        cursor->SetAddition(m_currentCursor);
    }
}

// The order of the tests is the precedence: Alt beats Ctrl, and both beat the object's class and
// side.
void HoverTracker::GiveOrder(BaseCarcass& object, bool alt, bool ctrl)
{
    // The rings that mark the order on the strategic map come with the map.
    if (alt)
        m_selection.Approach(&object);
    else if (ctrl)
        m_selection.Attack(&object);
    // Stations, free hulls and holders are flown to, portals entered.
    else if (object.IsKindOf(Station::GetStaticClassID()) || object.IsKindOf(HullKinds::kSpaceCarcass) ||
             object.IsKindOf(HullKinds::kNullCarcass))
    {
        // Only objects that passed the outer kind test get this far.
        if (object.IsKindOf(HullKinds::kPortal))
            m_selection.ComeToPortal(&object);
        else
            m_selection.Approach(&object);
    }
    else if (GamePlayer* player = FindGamePlayer(); player != nullptr && player->OwnsShip(dynamic_cast<ShipCarcass*>(&object)))
        m_selection.Escort(&object);
    else if (IsAtWarWithPlayer(object) && !m_selection.IsEmpty())
        m_selection.Attack(&object);
    else
        m_selection.Escort(&object);
}

// The timer is left alone, so after switching off past the delay the next Update shows the label
// again.
void HoverTracker::SetHighlight(bool on)
{
    BaseCarcass* hovered = GetHovered();
    if (hovered == nullptr)
        return;
    hovered->SetHoverLabel(on);
    m_highlight = on ? 1 : 0;
}

// The timer needs no reset: the next object picked differs from null and restarts it.
void HoverTracker::Release()
{
    if (BaseCarcass* hovered = GetHovered())
        hovered->SetHoverLabel(false);
    m_highlight = 0;
    m_hovered.Release();
}
