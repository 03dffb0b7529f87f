#pragma once
// The stack of interface modes the game interface owns: index 0 at the bottom,
// the last mode is the top. Modes are made by kind from a table of creators; the
// stack owns them and deletes them when they are popped, found finished or
// cleared. A mode may remove itself (or others) while the stack is calling it:
// such a mode is deleted once its call has returned.

#include "interface/InterfaceMode.h"

#include <functional>
#include <memory>
#include <vector>

class InterfaceModeStack
{
public:
    using Creator = std::function<std::unique_ptr<InterfaceMode>()>;

    // Empty, with the creators of the mode classes built so far.
    InterfaceModeStack();
    ~InterfaceModeStack();
    InterfaceModeStack(const InterfaceModeStack&) = delete;
    InterfaceModeStack& operator=(const InterfaceModeStack&) = delete;

    // Replaces the creator of a kind in 1..26 (an empty one makes the kind create nothing).
    void SetCreator(int32_t kind, Creator creator);
    // A new mode of that kind with the stack set and Init run; null for a kind outside the
    // table or one whose class is not built.
    std::unique_ptr<InterfaceMode> CreateMode(int32_t kind);

    // Pops the lower-priority modes on top, covers the top and makes the new mode the top;
    // false when nothing was made.
    bool Push(int32_t kind);
    // Removes the top and activates the one below; false when empty.
    bool Pop();
    // Pop when the top has that kind, else false.
    bool PopIfTop(int32_t kind);
    // Makes the topmost mode of that kind the top by popping those above it, or pushes one.
    bool PopToOrPush(int32_t kind);
    // Pops the topmost mode of that kind and everything above it; false when there is none.
    bool PopThrough(int32_t kind);
    // The topmost mode of that kind, or null.
    InterfaceMode* Find(int32_t kind) const;
    InterfaceMode* GetTop() const;
    // The top's kind; 0 when empty.
    int32_t GetTopKind() const;
    int32_t GetCount() const { return static_cast<int32_t>(m_modes.size()); }
    InterfaceMode* GetAt(int32_t index) const;

    // The tick's dispatch from the top down with all pass bits: finished modes are deleted on
    // the way, and the dispatch stops when a mode has cleared every bit.
    void HandleInput(float realStep);
    // The frame's pass from the top down until a mode answers false.
    void UpdateFrame();
    // Every mode, from the top down, lets go of the level.
    void NotifyLevelReleased();
    // Deletes every mode without Deactivate.
    void Clear();

private:
    // Deactivates (when asked), removes and deletes the mode at the index.
    void RemoveAt(int32_t index, bool deactivate);
    // The top goes as Pop takes it: Deactivate, delete, Activate of the new top.
    void PopTopMode();
    // Calls an operation of a mode; modes removed while any call runs are deleted after the
    // outermost call has returned, so that no mode is deleted under its own running operation.
    template <class Operation> void Call(InterfaceMode& mode, Operation operation);

    std::vector<std::unique_ptr<InterfaceMode>> m_modes;
    std::vector<Creator> m_creators;
    int32_t m_callDepth = 0;
    std::vector<std::unique_ptr<InterfaceMode>> m_removedDuringCall;
};
