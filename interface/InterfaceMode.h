#pragma once
// The base of the interface modes: each situation of the interface (the GUI
// alone, a window, a message box, the console, the main menu, the battle and its
// orders) is a mode on the game interface's mode stack, which hands it the tick's
// input from the top down and gives it a pass every frame.

#include <cstdint>

class InterfaceModeStack;

// The kinds of the modes, the stack's factory key.
enum InterfaceModeKind : int32_t
{
    kModeBattle = 1,
    kModeGui = 2,
    kModeSystemKeys = 3,
    kModeInputLock = 4,
    kModeConsole = 5,
    kModeMainMenu = 6,
    kModeCameraRotate = 7,
    kModeSelectBox = 8,
    kModeContextOrder = 9,
    kModeMoveHeightDrag = 10,
    kModeMove = 11,
    kModeMoveHeight = 12,
    kModeCameraBox = 13,
    kModeAttackBox = 14,
    kModeAttack = 15,
    kModeMissileAttack = 16,
    kModeWindow = 17,
    kModeMovie = 18,
    kModeDirectLevel = 19,
    kModeModalWindow = 20,
    kModeGuiDrag = 21,
    kModeEnvironmentEditor = 22,
    kModeCloudEditor = 23,
    kModeEscort = 24,
    kModeSpecialTarget = 25,
    kModeVideo = 26,
    kModeKindCount = 26,
};

// The key-action groups still free in a tick's dispatch; a mode clears the bits of the input it
// consumes. They are the key map's group bits, so a mode enables a group by its bit.
using PassBits = int32_t;
constexpr PassBits kPassSystem = 2;
constexpr PassBits kPassGUI = 4;
constexpr PassBits kPassGame = 8;
constexpr PassBits kPassAll = kPassSystem | kPassGUI | kPassGame;

class InterfaceMode
{
public:
    explicit InterfaceMode(int32_t kind) : m_kind(kind) {}
    virtual ~InterfaceMode() = default;
    InterfaceMode(const InterfaceMode&) = delete;
    InterfaceMode& operator=(const InterfaceMode&) = delete;

    // Once, from the factory, after the owning stack is set.
    virtual void Init() {}
    // 0..3; a push removes the modes of lower priority on top of the stack.
    virtual int32_t GetPriority() const = 0;
    // The tick's input while the dispatch reaches the mode; clears the bits it consumes.
    virtual void HandleInput(float realStep, PassBits* bits)
    {
        static_cast<void>(realStep);
        static_cast<void>(bits);
    }
    // The frame's pass; false stops it for the modes below.
    virtual bool Update() { return true; }
    // The mode became the top.
    virtual void Activate() {}
    // The mode is covered or removed (not by Clear, not as a finished mode).
    virtual void Deactivate() {}
    // The level's objects go.
    virtual void OnLevelReleased() {}

    int32_t GetKind() const { return m_kind; }
    InterfaceModeStack* GetStack() const { return m_stack; }
    void SetStack(InterfaceModeStack* stack) { m_stack = stack; }
    // A finished mode is deleted by the next dispatch, without Deactivate.
    bool IsFinished() const { return m_finished != 0; }
    void SetFinished() { m_finished = 1; }

private:
    InterfaceModeStack* m_stack = nullptr;
    int32_t m_finished = 0;
    int32_t m_kind;
};
