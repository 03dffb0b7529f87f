#pragma once
// An AI command message: one order or one notification for the AI of a ship.
// Senders build a message as a temporary and hand it to a receiver's
// OnCommand; a receiver that keeps it keeps a Clone. Every kind has exactly
// one type bit, by which receivers tell what they got and whether they take
// it, and is a registered class, so queued messages go into saves with their
// class id and come back from it.
//
// The kinds share a few stream forms; the form bases here hold the data of
// those forms, and CommandKind gives a kind its class, type bit and copy.

#include "core/ClassFactory.h"
#include "core/GameObjectRef.h"
#include "core/SerializableObject.h"

#include <cstdint>
#include <memory>

class GameObject;

// The class id of Command itself (81); every kind's parent.
extern const ClassID CLSID_Command;

class Command : public SerializableObject
{
public:
    static const ClassID& GetStaticClassID() { return CLSID_Command; }
    // True for Command's own id only; each kind answers for its own id first.
    bool IsKindOf(const ClassID& id) const override;

    // Writes the kind's stream form (without the class id); true when every write succeeded.
    virtual bool Save(StreamOut& out) = 0;
    // Reads the kind's stream form into this message; true when every read succeeded.
    virtual bool Load(StreamIn& in) = 0;
    // A new message of the same kind and contents; the caller owns it.
    virtual std::unique_ptr<Command> Clone() const = 0;
    // The kind's type bit (exactly one bit set).
    virtual int GetCommandType() const = 0;

    // The saved form of a message is its kind's own.
    bool SaveState(StreamOut& out) final { return Save(out); }
    bool LoadState(StreamIn& in) final { return Load(in); }

protected:
    // Writes a pilot's UniqID as a 32-bit word; the result of the write.
    static bool WritePilotID(StreamOut& out, const UniqID& pilot);
    // Reads a pilot's UniqID (raising the id counter past it); false, id untouched, when the
    // read fails.
    static bool ReadPilotID(StreamIn& in, UniqID& pilot);
};

// The form of the kinds without data: nothing is written or read.
class EmptyCommand : public Command
{
public:
    bool Save(StreamOut&) override { return true; }
    bool Load(StreamIn&) override { return true; }
};

// The form of the kinds that name a game object: the separator, then the object's UniqID
// (0 for none). The message counts the object while it holds it.
class TargetCommand : public Command
{
public:
    // No target.
    TargetCommand() = default;
    // Holds the object (null allowed) and counts it.
    explicit TargetCommand(GameObject* target) : m_target(target) {}

    // The target; a dead target is let go first and null answered.
    GameObject* GetTarget() { return m_target.Get(); }

    // Stepwise: false at the first failed write or read.
    bool Save(StreamOut& out) override;
    bool Load(StreamIn& in) override;

private:
    GameObjectRef m_target;
};

// The form of the kinds that name a pilot: the separator, then the pilot's UniqID.
class PilotCommand : public Command
{
public:
    // Pilot id 0.
    PilotCommand() = default;
    explicit PilotCommand(const UniqID& pilot) : m_pilot(pilot) {}

    UniqID GetPilotID() const { return m_pilot; }

    // Stepwise: false at the first failed write or read.
    bool Save(StreamOut& out) override;
    bool Load(StreamIn& in) override;

private:
    UniqID m_pilot;
};

// Gives a kind built on a form its registered class, its type bit and its copy.
template <class Kind, class Form, int32_t KindClassID, int TypeBit> class CommandKind : public Form
{
public:
    using Form::Form;

    static const ClassID& GetStaticClassID() { return kClassID; }
    const ClassID& GetClassID() const override { return kClassID; }
    // The kind's own id, then Command's; every kind's parent is Command.
    bool IsKindOf(const ClassID& id) const override { return id == kClassID || Command::IsKindOf(id); }
    std::unique_ptr<Command> Clone() const override
    {
        return std::make_unique<Kind>(static_cast<const Kind&>(*this));
    }
    int GetCommandType() const override { return TypeBit; }

    static constexpr ClassID kClassID{KindClassID};
    // The type bit, for looking the kind up in a queue.
    static constexpr int kTypeBit = TypeBit;
};
