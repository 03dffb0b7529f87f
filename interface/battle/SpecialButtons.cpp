/*
 * Turns a pilot's special actions, the modules of his ship that have a limited use and its loaded
 * launchers into objects that each drive one GUI button. MakeSpecialButtons builds the set;
 * afterwards Tick copies the state of the action or module into the button, and a click runs from
 * the GUI callback through the PilotButton to the object's Click, which acts and then ticks so
 * that the change shows at once. The objects store no charges, times or rocket counts but fetch
 * their source anew at each use and test it for null. The list being built is passed to each
 * constructor, so that no two objects of a set share a GUI button.
 */
#include "interface/battle/SpecialButtons.h"

#include "game/Root.h"
#include "gui/GUIButton.h"
#include "gui/GUIStandartColors.h"
#include "gui/GUIText.h"
#include "gui/GUITextureRect.h"
#include "interface/GameInterface.h"
#include "interface/GameWindow.h"
#include "interface/InterfaceModeStack.h"
#include "interface/OrderModes.h"
#include "interface/battle/PilotButton.h"
#include "pilots/BaseSpecialAction.h"
#include "pilots/GamePilot.h"
#include "ships/BaseModule.h"
#include "ships/ModuleManager.h"
#include "ships/SystemModule.h"
#include "ships/hulls/ShipCarcass.h"
#include "ships/weapons/RocketModule.h"

#include <algorithm>

namespace SpecialButtonParts
{
constexpr Color kOpaqueWhite{1.0f, 1.0f, 1.0f, 1.0f};
// The interface mode that waits for a complex action's target.
constexpr int32_t kSpecialTargetMode = 25;
// Wrapped in a ClassID when used, while the equal number above is a mode kind. The two are
// independent, so a change to one must not be carried over to the other.
constexpr int32_t kSystemModuleId = 25;

void ClickSpecialButton(void*, GUIVisual* component)
{
    // The object is looked up from the clicked component at each click, so the GUI holds no
    // pointer to an object that may be gone. A click for which no object is found does nothing.
    PilotButton* entry = PilotButton::FromComponent(component);
    if (SpecialButtonBase* button = entry != nullptr ? entry->FindSpecialButton(component) : nullptr)
        button->Click();
}

// The first pooled button of the name that no button of the column holds, or a new one.
GUIButton* TakeButton(GUIVisual& column, const char* name,
                      const std::vector<std::unique_ptr<SpecialButtonBase>>& taken)
{
    for (int32_t i = 0; i < column.GetChildCount(); ++i)
    {
        GUIComponent* child = column.GetChild(i);
        // Whether a button is free is judged by this list, not by its visibility. With two
        // actions, the first finds the list empty and takes the first "btSpecialButton"; the
        // second sees that one held and goes on to the next or makes one. Buttons of another
        // living set would count as free and be hidden later by that set's destructors, so an old
        // set has to go before a new one is built.
        const bool held = std::any_of(taken.begin(), taken.end(),
                                      [child](const auto& button) { return button->GetComponent() == child; });
        // The name does not prove the type, so the class is tested before the unchecked cast.
        if (!held && child->GetName() == name && child->IsKindOf(kClassGUIButton))
            return static_cast<GUIButton*>(child);
    }
    return CreateFlightsComponent<GUIButton>(column, name, kClassGUIButton);
}

BaseSpecialAction* ActionOf(GamePilot* pilot, int32_t type)
{
    // A missing pilot and an action that is not in his set both come out as null, which the
    // callers have to test for.
    return pilot != nullptr ? pilot->GetSpecialActions().FindByType(type) : nullptr;
}
} // namespace SpecialButtonParts

using namespace SpecialButtonParts;

SpecialButtonBase::SpecialButtonBase(PilotButton& entry, const char* descriptionName,
                                     const std::vector<std::unique_ptr<SpecialButtonBase>>& taken)
    : m_entry(entry)
{
    // Without a special panel m_component stays null. The object is still constructed, so its
    // methods have to bear a null button until MakeSpecialButtons drops it.
    if (GUIVisual* column = entry.GetSpecialPanel())
        m_component = TakeButton(*column, descriptionName, taken);
    if (m_component != nullptr)
    {
        // Set on a reused button as well as on a new one. Show undoes the Hide by which a former
        // holder gave the button back.
        m_component->GetCallbacks().click = &ClickSpecialButton;
        m_component->Show();
    }
}

SpecialButtonBase::~SpecialButtonBase()
{
    if (m_component != nullptr)
        m_component->Hide();
}

bool SpecialButtonBase::IsValid()
{
    return m_entry.GetPilot() != nullptr;
}

GUIText* SpecialButtonBase::GetTimeInfo()
{
    if (m_timeInfo != nullptr || m_component == nullptr)
        return m_timeInfo;
    GUIComponent* found = m_component->FindChild("pTimeInfo", true);
    // A child of that name that is not a text is neither used nor replaced: the result is then
    // null, and the search is repeated at the next call.
    if (found == nullptr)
        m_timeInfo = CreateFlightsComponent<GUIText>(*m_component, "pTimeInfo", kClassGUIText);
    else if (found->IsKindOf(kClassGUIText))
        m_timeInfo = static_cast<GUIText*>(found);
    return m_timeInfo;
}

void SpecialButtonBase::SetLooks(const Color& base, bool checked)
{
    if (m_component == nullptr)
        return;
    // Scales the colour channels only and sets alpha to 1, whatever the base has. A base of (1.0,
    // 0.5, 0.0) gives (0.8, 0.4, 0.0) for normal and (0.4, 0.2, 0.0) for disabled.
    const auto scaled = [&base](float share) { return Color(base.r * share, base.g * share, base.b * share, 1.0f); };
    m_component->SetTextureColor(scaled(0.8f), {.normal = true});
    // With checked false, the tint of the checked state is left as it was.
    m_component->SetTextureColor(base, {.highlight = true, .pressed = true, .checked = checked});
    m_component->SetTextureColor(scaled(0.4f), {.disabled = true});
}

void SpecialButtonBase::ShowModule(const GameObject& module, const Color& base, bool checked)
{
    if (m_component == nullptr)
        return;
    SetLooks(base, checked);
    // The cast is unchecked, so the object passed in must be a BaseModule. Without a ModuleManager
    // the picture is not set, but the tint and the hint still are.
    const auto& fitted = static_cast<const BaseModule&>(module);
    if (const ModuleManager* modules = Root::Find<ModuleManager>())
        m_component->SetImageTexture(modules->GetObjectImage(&fitted, 0));
    m_component->SetHint(fitted.GetShortName());
}

void SpecialButtonBase::ShowSeconds(float seconds)
{
    GUIText* info = GetTimeInfo();
    if (info == nullptr)
        return;
    // The cast below cuts off the fraction: 12.7 shows as 12, and a value under one would show as
    // 0, so the text is hidden instead.
    if (seconds < 1.0f)
    {
        info->Hide();
        return;
    }
    String text;
    text.Format("%d", static_cast<int32_t>(seconds));
    info->SetCaption(text);
    info->Show();
}

void SpecialButtonBase::HideTimeInfo()
{
    // Goes through GetTimeInfo, so even a first call that only hides makes the text if the button
    // has none.
    if (GUIText* info = GetTimeInfo())
        info->Hide();
}

// ---------------------------------------------------------------------------------------------

SpecialButton::SpecialButton(PilotButton& entry, int32_t actionType,
                             const std::vector<std::unique_ptr<SpecialButtonBase>>& taken)
    : SpecialButtonBase(entry, "btSpecialButton", taken), m_actionType(actionType)
{
    GUIButton* button = GetComponent();
    BaseSpecialAction* action = ActionOf(entry.GetPilot(), actionType);
    // Pictures, hint and font colours are set once here, as they do not depend on charges or time;
    // Tick keeps up the rest.
    if (button != nullptr && action != nullptr)
    {
        const FlightPanel* flightPanel = entry.GetFlightPanel();
        SetLooks(flightPanel != nullptr ? flightPanel->GetColor() : kOpaqueWhite, false);
        button->SetTextures(action->GetIcon().c_str(),
                            {.normal = true, .highlight = true, .pressed = true, .disabled = true});
        button->SetHint(action->GetInternalName());
        const Color standard = StandardGUIColor("IntStd");
        button->SetFontColor(GUIButton::kNormal, standard);
        button->SetFontColor(GUIButton::kDisabled, standard);
        button->SetFontColor(GUIButton::kHighlighted, kOpaqueWhite);
        button->SetFontColor(GUIButton::kPressed, kOpaqueWhite);
    }
    // Fills in the charges and the enabled state before the first regular tick. The step is not
    // used, so zero will do.
    Tick(0.0f);
}

void SpecialButton::Tick(float)
{
    GUIButton* button = GetComponent();
    const BaseSpecialAction* action = ActionOf(GetEntry().GetPilot(), m_actionType);
    // Without the action only the seconds are hidden; the caption and the enabled state keep their
    // last values.
    if (action == nullptr || button == nullptr)
    {
        HideTimeInfo();
        return;
    }
    button->SetInputEnabled(action->IsReady() ? 1 : 0);
    GUIText* caption = button->GetCaption();
    // The same limit as in ShowSeconds, so the caption moves exactly when the seconds are visible:
    // with 1.5 left it sits at 17 below a "1", with 0.8 left it is back at 10.
    const bool recharging = action->GetRemainingTime() >= 1.0f;
    ShowSeconds(action->GetRemainingTime());
    if (caption != nullptr)
    {
        // The charges move down to leave room for the recharge seconds.
        caption->SetTextOffset(caption->GetTextDX(), recharging ? 17 : 10);
        String charges;
        charges.Format("%d", action->GetCharges());
        caption->SetCaption(charges);
    }
}

void SpecialButton::Click()
{
    GamePilot* pilot = GetEntry().GetPilot();
    BaseSpecialAction* action = ActionOf(pilot, m_actionType);
    if (action == nullptr)
        return;
    // The kind is tested before each cast, and an action of neither kind is left alone. Readiness
    // is not asked here; Tick disables the button's input while the action is not ready.
    if (action->IsKindOf(SimpleSpecialAction::GetStaticClassID()))
    {
        static_cast<SimpleSpecialAction*>(action)->Use();
    }
    else if (action->IsKindOf(ComplexSpecialAction::GetStaticClassID()))
    {
        // A complex action needs a target ship, so the click only opens the mode and hands it the
        // pilot and the action. The kind of the top mode is tested as well as the result of Push,
        // because the cast to SpecialTargetMode is unchecked.
        GameInterface* face = Root::Find<GameInterface>();
        if (face != nullptr && face->GetModes().Push(kSpecialTargetMode) &&
            face->GetModes().GetTopKind() == kSpecialTargetMode)
            static_cast<SpecialTargetMode*>(face->GetModes().GetTop())
                ->SetSpecial(pilot, static_cast<ComplexSpecialAction*>(action));
    }
    Tick(0.0f);
}

// ---------------------------------------------------------------------------------------------

SystemButton::SystemButton(PilotButton& entry, GameObject* module,
                           const std::vector<std::unique_ptr<SpecialButtonBase>>& taken)
    : SpecialButtonBase(entry, "btSystemButton", taken), m_module(module)
{
    // The pointer is dereferenced here and must not be null. Later calls go through m_module and
    // test what it gives.
    ShowModule(*module, StandardGUIColor("ColorSystem"), false);
    Tick(0.0f);
}

bool SystemButton::IsValid()
{
    return SpecialButtonBase::IsValid() && m_module.Get() != nullptr;
}

void SystemButton::Tick(float)
{
    auto* module = static_cast<BaseModule*>(m_module.Get());
    LimitedUseModule* activator = module != nullptr ? module->GetLimitedUse() : nullptr;
    if (activator == nullptr)
    {
        HideTimeInfo();
        return;
    }
    // Input follows the activation and not the seconds: during the last second the number is
    // already hidden while the button stays disabled.
    const bool busy = activator->IsActivated() != 0;
    if (GUIButton* button = GetComponent())
        button->SetInputEnabled(busy ? 0 : 1);
    if (busy)
        ShowSeconds(activator->GetRemainingTime());
    else
        HideTimeInfo();
}

void SystemButton::Click()
{
    auto* module = static_cast<BaseModule*>(m_module.Get());
    if (LimitedUseModule* activator = module != nullptr ? module->GetLimitedUse() : nullptr)
        activator->Activate();
    // Reads the state back from the module, so the button shows as busy only if the activation
    // took effect.
    Tick(0.0f);
}

// ---------------------------------------------------------------------------------------------

RocketButton::RocketButton(PilotButton& entry, GameObject* launcher,
                           const std::vector<std::unique_ptr<SpecialButtonBase>>& taken)
    : SpecialButtonBase(entry, "btRocketButton", taken), m_launcher(launcher)
{
    // The checked state is tinted too, since Tick uses it to show whether launching is enabled;
    // the other two kinds pass false.
    ShowModule(*launcher, StandardGUIColor("ColorRocket"), true);
    if (GUIButton* button = GetComponent())
    {
        // This text is only looked up and never made, unlike "pTimeInfo".
        GUIComponent* info = button->FindChild("pRocketEnabledInfo", true);
        if (info != nullptr && info->IsKindOf(kClassGUIText))
            m_enabledInfo = static_cast<GUIText*>(info);
    }
    Tick(0.0f);
}

bool RocketButton::IsValid()
{
    const auto* launcher = static_cast<RocketModule*>(m_launcher.Get());
    // A launcher that still exists stops counting once its last rocket is gone. MakeSpecialButtons
    // leaves launchers out by the same count, so the two tests have to change together.
    return SpecialButtonBase::IsValid() && launcher != nullptr && launcher->GetRocketCount() > 0;
}

void RocketButton::Tick(float)
{
    auto* launcher = static_cast<RocketModule*>(m_launcher.Get());
    GUIButton* button = GetComponent();
    if (launcher == nullptr || button == nullptr)
        return;
    const bool enabled = launcher->IsLaunchEnabled();
    button->SetChecked(enabled);
    if (GUIText* caption = button->GetCaption())
    {
        String rockets;
        rockets.Format("%d", launcher->GetRocketCount());
        caption->SetCaption(rockets);
    }
    if (m_enabledInfo != nullptr)
    {
        m_enabledInfo->SetCaption(LocalisedText(String(enabled ? "#UI_GS_ModuleOn" : "#UI_GS_ModuleOff")));
        m_enabledInfo->SetTextColor(enabled ? kOpaqueWhite : StandardGUIColor("Yellow"));
    }
}

void RocketButton::Click()
{
    if (auto* launcher = static_cast<RocketModule*>(m_launcher.Get()))
    {
        // The launcher's own state decides, not the button's check mark; the Tick below then sets
        // the mark from the launcher.
        if (launcher->IsLaunchEnabled())
            launcher->DisableLaunch();
        else
            launcher->EnableLaunch();
    }
    Tick(0.0f);
}

// ---------------------------------------------------------------------------------------------

std::vector<std::unique_ptr<SpecialButtonBase>> MakeSpecialButtons(PilotButton& entry, GamePilot& pilot,
                                                                   ShipCarcass& ship)
{
    // Each constructor reads this list before its own object is in it, because make_unique
    // finishes before push_back adds the result.
    std::vector<std::unique_ptr<SpecialButtonBase>> buttons;
    for (const auto& [type, action] : pilot.GetSpecialActions())
        buttons.push_back(std::make_unique<SpecialButton>(entry, type, buttons));
    if (const ModuleArray* systems = ship.FindArrayForClass(ClassID(kSystemModuleId)))
    {
        for (auto it = systems->BeginOfKind(-1); it != systems->End(); ++it)
        {
            BaseModule* module = it.GetModule();
            // SystemButton's constructor dereferences the module, and without a limited use a
            // click would have nothing to activate, so both cases are skipped.
            if (module != nullptr && module->GetLimitedUse() != nullptr)
                buttons.push_back(std::make_unique<SystemButton>(entry, module, buttons));
        }
    }
    // An empty launcher has no button: it would be invalid at once and rebuild the column each tick.
    ship.ForEachModuleOf<RocketModule>(
        [&](RocketModule& launcher)
        {
            if (launcher.GetRocketCount() > 0)
                buttons.push_back(std::make_unique<RocketButton>(entry, &launcher, buttons));
        });
    // Callers thus get only objects that have a GUI button. If the entry has no special panel, no
    // object has one and the result is empty.
    std::erase_if(buttons, [](const auto& button) { return button->GetComponent() == nullptr; });
    return buttons;
}
