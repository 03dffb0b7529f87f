/*
 * Keeps the interface modes in a vector whose back is the top, and tells modes when they gain or
 * lose that place. Push, the Pop functions and the dispatch loops run each mode operation through
 * Call, which counts nesting, so a mode may change the stack from inside its own call. RemoveAt
 * takes a mode out of the vector at once but parks it in m_removedDuringCall while any call is
 * running. Because of this, the loops check their position against the current count again after
 * every call.
 */
#include "interface/InterfaceModeStack.h"

#include "interface/BattleMode.h"
#include "interface/BoxModes.h"
#include "interface/OrderModes.h"
#include "interface/SceneModes.h"
#include "interface/SystemModes.h"

#include <algorithm>

namespace
{
template <class Mode> InterfaceModeStack::Creator Make()
{
    return [] { return std::make_unique<Mode>(); };
}
} // namespace

// One slot more than there are kinds lets a kind index the table directly; slot 0 stays empty.
InterfaceModeStack::InterfaceModeStack() : m_creators(kModeKindCount + 1)
{
    // The classes of the other kinds join with their Parts; until then those kinds make nothing.
    m_creators[kModeBattle] = Make<BattleMode>();
    m_creators[kModeGui] = Make<GuiMode>();
    m_creators[kModeSystemKeys] = Make<SystemKeysMode>();
    m_creators[kModeInputLock] = Make<InputLockMode>();
    m_creators[kModeConsole] = Make<ConsoleMode>();
    m_creators[kModeMainMenu] = Make<MainMenuMode>();
    m_creators[kModeCameraRotate] = Make<CameraRotateMode>();
    m_creators[kModeSelectBox] = Make<SelectBoxMode>();
    m_creators[kModeContextOrder] = Make<ContextOrderMode>();
    m_creators[kModeMoveHeightDrag] = Make<MoveHeightDragMode>();
    m_creators[kModeMove] = Make<MoveMode>();
    m_creators[kModeMoveHeight] = Make<MoveHeightMode>();
    m_creators[kModeCameraBox] = Make<CameraBoxMode>();
    m_creators[kModeAttackBox] = Make<AttackBoxMode>();
    m_creators[kModeAttack] = Make<AttackMode>();
    m_creators[kModeMissileAttack] = Make<MissileAttackMode>();
    m_creators[kModeWindow] = Make<WindowMode>();
    m_creators[kModeMovie] = Make<MovieMode>();
    m_creators[kModeDirectLevel] = Make<DirectLevelMode>();
    m_creators[kModeModalWindow] = Make<ModalWindowMode>();
    m_creators[kModeGuiDrag] = Make<GuiDragMode>();
    m_creators[kModeEscort] = Make<EscortMode>();
    m_creators[kModeSpecialTarget] = Make<SpecialTargetMode>();
    m_creators[kModeVideo] = Make<VideoMode>();
}

// Clearing here, while the members still exist, lets the modes' destructors use the stack.
InterfaceModeStack::~InterfaceModeStack()
{
    Clear();
}

void InterfaceModeStack::SetCreator(int32_t kind, Creator creator)
{
    if (kind >= 1 && kind <= kModeKindCount)
        m_creators[kind] = std::move(creator);
}

std::unique_ptr<InterfaceMode> InterfaceModeStack::CreateMode(int32_t kind)
{
    if (kind < 1 || kind > kModeKindCount || !m_creators[kind])
        return nullptr;
    std::unique_ptr<InterfaceMode> mode = m_creators[kind]();
    if (!mode)
        return nullptr;
    // Init may use the stack through GetStack, so that is set first. The mode is not yet in
    // m_modes, so Find does not return it during Init.
    mode->SetStack(this);
    Call(*mode, [](InterfaceMode& m) { m.Init(); });
    return mode;
}

// Only the outermost call deletes. If HandleInput (depth 1) pops its own mode, Deactivate runs at
// depth 2, the removed mode is parked, and it dies when HandleInput has returned and the depth is
// 0.
template <class Operation> void InterfaceModeStack::Call(InterfaceMode& mode, Operation operation)
{
    ++m_callDepth;
    operation(mode);
    if (--m_callDepth > 0)
        return;
    // A deleted mode's destructor may remove further modes; those are deleted at once or, when
    // it calls a mode on the way, after that call.
    while (!m_removedDuringCall.empty())
    {
        // The batch moves to a local vector first, because a destructor may add to
        // m_removedDuringCall while the batch is being destroyed.
        std::vector<std::unique_ptr<InterfaceMode>> removed = std::move(m_removedDuringCall);
        m_removedDuringCall.clear();
        removed.clear();
    }
}

// The index must be valid; nothing here checks it.
void InterfaceModeStack::RemoveAt(int32_t index, bool deactivate)
{
    const InterfaceMode* target = m_modes[index].get();
    if (deactivate)
        Call(*m_modes[index], [](InterfaceMode& m) { m.Deactivate(); });
    // Deactivate may have changed the stack; the mode is found again by identity.
    const auto found = std::find_if(m_modes.begin(), m_modes.end(),
                                    [target](const auto& mode) { return mode.get() == target; });
    // Deactivate already removed the mode. The target pointer may be dangling by now, so it is
    // only compared, never followed.
    if (found == m_modes.end())
        return;
    std::unique_ptr<InterfaceMode> mode = std::move(*found);
    m_modes.erase(found);
    // Outside any call the local pointer deletes the mode on return, when the vector no longer
    // holds it.
    if (m_callDepth > 0)
        m_removedDuringCall.push_back(std::move(mode));
}

// The stack must not be empty. In a run of pops each uncovered mode gets Activate, even if it is
// popped next.
void InterfaceModeStack::PopTopMode()
{
    RemoveAt(GetCount() - 1, true);
    if (InterfaceMode* top = GetTop())
        Call(*top, [](InterfaceMode& m) { m.Activate(); });
}

bool InterfaceModeStack::Push(int32_t kind)
{
    // The mode is made before anything is popped, so a kind that creates nothing costs no open
    // mode its place.
    std::unique_ptr<InterfaceMode> mode = CreateMode(kind);
    if (!mode)
        return false;
    // With priorities 1, 3, 0 from the bottom, pushing a 2 pops the 0 and stops at the 3, giving
    // 1, 3, 2.
    const int32_t priority = mode->GetPriority();
    // Only the top is examined: a lower mode under one of equal or higher priority stays.
    while (!m_modes.empty() && GetTop()->GetPriority() < priority)
        PopTopMode();
    // If the loop popped anything, this mode was activated a moment ago and is now covered again.
    if (InterfaceMode* top = GetTop())
        Call(*top, [](InterfaceMode& m) { m.Deactivate(); });
    m_modes.push_back(std::move(mode));
    Call(*GetTop(), [](InterfaceMode& m) { m.Activate(); });
    return true;
}

bool InterfaceModeStack::Pop()
{
    if (m_modes.empty())
        return false;
    PopTopMode();
    return true;
}

// An empty stack reports kind 0, so that kind is refused.
bool InterfaceModeStack::PopIfTop(int32_t kind)
{
    return GetTopKind() == kind && kind != 0 && Pop();
}

bool InterfaceModeStack::PopToOrPush(int32_t kind)
{
    const InterfaceMode* target = Find(kind);
    if (target == nullptr)
        return Push(kind);
    // Callbacks may remove modes too, hence the test for an empty stack on each round. A target
    // already on top gets no new Activate.
    while (!m_modes.empty())
    {
        if (GetTop() == target)
            return true;
        PopTopMode();
    }
    return true;
}

bool InterfaceModeStack::PopThrough(int32_t kind)
{
    const InterfaceMode* target = Find(kind);
    if (target == nullptr)
        return false;
    while (!m_modes.empty())
    {
        // Compared before the pop, which may delete the target. With kinds 2, 17, 20 from the
        // bottom, asking for 17 pops 20 and 17, while PopToOrPush would keep 17.
        const bool last = GetTop() == target;
        PopTopMode();
        if (last)
            break;
    }
    return true;
}

InterfaceMode* InterfaceModeStack::Find(int32_t kind) const
{
    for (auto it = m_modes.rbegin(); it != m_modes.rend(); ++it)
    {
        if ((*it)->GetKind() == kind)
            return it->get();
    }
    return nullptr;
}

InterfaceMode* InterfaceModeStack::GetTop() const
{
    return m_modes.empty() ? nullptr : m_modes.back().get();
}

int32_t InterfaceModeStack::GetTopKind() const
{
    return m_modes.empty() ? 0 : m_modes.back()->GetKind();
}

InterfaceMode* InterfaceModeStack::GetAt(int32_t index) const
{
    return index >= 0 && index < GetCount() ? m_modes[index].get() : nullptr;
}

void InterfaceModeStack::HandleInput(float realStep)
{
    PassBits bits = kPassAll;
    int32_t position = GetCount() - 1;
    while (position >= 0 && !m_modes.empty())
    {
        // A handler may have popped several modes. If the top of five leaves only two, position 3
        // is pulled back to 1, the new top; a mode pushed above the position waits for the next
        // tick.
        if (position >= GetCount())
        {
            position = GetCount() - 1;
            continue;
        }
        InterfaceMode& mode = *m_modes[position];
        // A finished mode leaves without Deactivate, and the one below gets no Activate.
        if (mode.IsFinished())
        {
            // The modes above have had their input; the one below comes next.
            RemoveAt(position, false);
            --position;
            continue;
        }
        Call(mode, [realStep, &bits](InterfaceMode& m) { m.HandleInput(realStep, &bits); });
        if (bits == 0)
            return;
        --position;
    }
}

void InterfaceModeStack::UpdateFrame()
{
    for (int32_t position = GetCount() - 1; position >= 0 && !m_modes.empty(); --position)
    {
        // Finished modes are only skipped here; HandleInput deletes them.
        if (position >= GetCount() || m_modes[position]->IsFinished())
            continue;
        bool goOn = true;
        Call(*m_modes[position], [&goOn](InterfaceMode& m) { goOn = m.Update(); });
        if (!goOn)
            return;
    }
}

void InterfaceModeStack::NotifyLevelReleased()
{
    for (int32_t position = GetCount() - 1; position >= 0; --position)
    {
        // An earlier callback may have shortened the stack.
        if (position < GetCount())
            Call(*m_modes[position], [](InterfaceMode& m) { m.OnLevelReleased(); });
    }
}

// No mode is activated or deactivated on the way. Called from inside a mode's operation, this
// empties the stack at once but the deletions wait for the outermost call.
void InterfaceModeStack::Clear()
{
    // A mode's destructor may reach the stack; it finds the modes after it already gone.
    while (!m_modes.empty())
        RemoveAt(GetCount() - 1, false);
}
