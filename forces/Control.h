#pragma once
// The kinded message interface of the forces (teams, groups, flights) and their
// controls, the receiver every force carries (ControlPair: its AI control, its
// UI control and the listeners that follow it), and the force message that
// climbs from a flight to its group and team.
//
// A message posted to a force passes, in order, its primary (AI) control, its
// secondary (UI) control, its listeners and the force's own handling, and then
// the same stages of the parent force, up to the team, where the climb ends. A
// control that refuses a message (ProcessMessage 0) stops it there.
//
// Kinds, with the kinds IsKind is true for (its own and its direct base's, so
// the test is not transitive: a flight's AI control is not kind 0):
//   0 Control (0); 1 ControlPair (1, 0); 2 ForceControl (2, 0);
//   3 the receiver of a team and of a flight (3, 1); 5 that of a group (5, 1);
//   6 FlightAIControl, 7 FlightUIControl, 8 GroupAIControl, 9 GroupUIControl,
//   10 TeamAIControl, 11 TeamUIControl (own kind, 2).

#include "core/IndexedList.h"
#include "core/String.h"

#include <cstdint>

class ControlPair;
class GameObject;
class ObjectListener;

// The record that climbs through the forces. Never saved; on 64 bits a pointer rides in its
// own field instead of a payload word.
struct ForceMessage
{
    enum Kind : int32_t
    {
        MSG_FORCE_CHANGED = 1,
        MSG_SELECTION_CHANGED = 2, // word 0: selected (0 or 1)
        MSG_CMD_DOCK_CANCEL = 4,   // word 0: the ship's UniqID
        MSG_CMD_DOCK = 5,          // word 0: the ship's UniqID; word 1: the docking flag
        MSG_SHIP_LAUNCHED = 6,     // word 0: the ship's UniqID
        MSG_VISIBLE_CHANGED = 7,
        MSG_SHIP_MODULES_CHANGED = 8, // object: the ship
        MSG_SHIP_GONE = 9,
        MSG_RELATION_CHANGED = 10, // word 0: the relation to the player's group
        MSG_MEMBERS_CHANGED = 11,  // object: the flight
    };

    explicit ForceMessage(int32_t messageKind, int32_t word0 = 0, int32_t word1 = 0)
        : kind(messageKind), words{word0, word1}
    {
    }
    ForceMessage(int32_t messageKind, GameObject* payload) : kind(messageKind), object(payload) {}

    int32_t kind;
    // The receiver of the force that passed the message up; null where it was posted.
    ControlPair* sender = nullptr;
    int32_t words[2] = {0, 0};
    GameObject* object = nullptr;
};

class Control
{
public:
    static constexpr int32_t kKind = 0;

    virtual ~Control() = default;
    virtual int32_t GetKind() const { return kKind; }
    // True for the own kind only.
    virtual int IsKind(const int32_t& kind) const { return kind == kKind ? 1 : 0; }
    // 0 stops the message; the root lets it pass and does nothing.
    virtual int ProcessMessage(ForceMessage* message);
    // Sends the message on from this receiver; the root sends nothing and answers 0.
    virtual int DispatchMessage(ForceMessage* message);
};

class ForceControl;

// The receiver of a force: its two owned controls and the listeners attached to it (not owned),
// in attach order. Destroying it tells every listener still attached, then deletes the primary
// control and then the secondary.
class ControlPair : public Control
{
public:
    static constexpr int32_t kKind = 1;

    ControlPair(ForceControl* primary, ForceControl* secondary);
    ~ControlPair() override;
    ControlPair(const ControlPair&) = delete;
    ControlPair& operator=(const ControlPair&) = delete;

    int32_t GetKind() const override { return kKind; }
    int IsKind(const int32_t& kind) const override { return kind == kKind || kind == Control::kKind ? 1 : 0; }
    // The primary control, then the secondary, may stop the message (0); else every listener is
    // told of it and the answer is 1.
    int ProcessMessage(ForceMessage* message) override;
    int DispatchMessage(ForceMessage*) override { return 0; }
    // A name for a new child force that no child uses yet; empty for a plain pair.
    virtual String MakeChildName(const char* format, int32_t first);
    // The force's path name; empty for a plain pair.
    virtual String GetFullName();

    ForceControl* GetPrimaryControl() const { return m_primary; }
    ForceControl* GetSecondaryControl() const { return m_secondary; }
    const IndexedList<ObjectListener>& GetListeners() const { return m_listeners; }

protected:
    // Deletes both controls (primary first) and clears the pointers: a force going to the trash
    // lets its controls go before the pair itself goes.
    void DestroyControls();

private:
    friend class ObjectListener;

    ForceControl* m_primary;
    ForceControl* m_secondary;
    IndexedList<ObjectListener> m_listeners;
};

// A control a force owns. It lets every message pass; what it dispatches reaches its owning force
// first (ProcessMessage) and then the force's own dispatch.
class ForceControl : public Control
{
public:
    static constexpr int32_t kKind = 2;

    int32_t GetKind() const override { return kKind; }
    int IsKind(const int32_t& kind) const override { return kind == kKind || kind == Control::kKind ? 1 : 0; }
    int ProcessMessage(ForceMessage*) override { return 1; }
    // 0 without an owner; else the owner processes the message and the answer is the owner's
    // dispatch of it.
    int DispatchMessage(ForceMessage* message) override;
    ControlPair* GetOwner() const { return m_owner; }
    // Set by the force right after it made its controls.
    void SetOwner(ControlPair* owner) { m_owner = owner; }

private:
    ControlPair* m_owner = nullptr;
};

// The observer of a pair (the battle screen's flight bar and pilot menu are such).
class ObjectListener
{
public:
    ObjectListener() = default;
    ObjectListener(const ObjectListener&) = delete;
    ObjectListener& operator=(const ObjectListener&) = delete;
    // Detaches.
    virtual ~ObjectListener();

    // Each message the pair let through.
    virtual void OnMessage(ForceMessage* message) = 0;
    // The pair is being destroyed; the listener is already detached.
    virtual void OnPairDestroyed() = 0;

    // Appends the listener to the pair's list; a listener attached elsewhere (or already to this
    // pair) is detached first, so it is never in two lists. Null only detaches.
    void Attach(ControlPair* pair);
    ControlPair* GetPair() const { return m_pair; }

private:
    friend class ControlPair;
    void Detach();

    ControlPair* m_pair = nullptr;
};

// A listener attached to a force rather than to a bare pair.
class ForceListener : public ObjectListener
{
public:
    // Attach with the force's pair; a null force leaves the listener detached.
    template <class Force> void AttachToForce(Force* force)
    {
        Attach(force != nullptr ? static_cast<ControlPair*>(force) : nullptr);
    }
};
