#pragma once
// All AI behaviour is written as tasks: small state machines that work on the
// pilot's ship through PilotServices and are stepped once per game tick. A
// task's owner starts it with arguments of the task's own (Start is each
// class's), steps it with Process until IsOver, and Stops it; a task may own
// other tasks as members and run one of them at a time. A strategy is a task
// that the pilot AI can make current. Task objects live as long as their owner
// and are attached once; Stop keeps their fields for the next Start, and a load
// restores fields without starting anything.
//
// Records begin with the separator; a running member is written as its class
// id (-1 for none).

#include "core/ClassFactory.h"
#include "core/ClassRegistry.h"
#include "core/SerializableObject.h"
#include "core/String.h"
#include "core/UniqID.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class PilotServices;

class Task : public SerializableObject
{
public:
    static const ClassID& GetStaticClassID();
    // Task's own id only; each class answers for its own id first.
    bool IsKindOf(const ClassID& id) const override;

    // One step with the tick's game-time step.
    virtual void Process(float dt) = 0;
    // The task has reached its end; a strategy that never ends answers false.
    virtual bool IsOver() = 0;
    // The services are set (a task with members also asks them).
    virtual bool IsAttached() const { return m_services != nullptr; }
    // The name shown in the AI's debug line; a running member's name follows a backslash.
    virtual String GetName() = 0;
    // Stores the services; a task with members or devices passes them on.
    virtual void Attach(PilotServices* services)
    {
        m_services = services;
        ++s_attachments;
    }
    virtual void Stop() = 0;

    PilotServices* GetServices() const { return m_services; }
    // Grows with every attachment of any task (a task's services change only through Attach).
    static uint64_t GetAttachmentCount() { return s_attachments; }

private:
    static inline uint64_t s_attachments = 0;
    PilotServices* m_services = nullptr;
};

class Strategy : public Task
{
public:
    // The lines of 64 bytes from its start that hold what a strategy reads every tick: each keeps
    // those members first, and the pilot AI fetches them ahead.
    static constexpr size_t kTickLines = 5;

    static const ClassID& GetStaticClassID();
    bool IsKindOf(const ClassID& id) const override;
};

// Gives a task or strategy class its registered class id: IsKindOf answers for its own id, then
// as its base does.
template <int32_t Id, class Base = Task> class TaskKind : public Base
{
public:
    static constexpr ClassID kClassID{Id};
    static const ClassID& GetStaticClassID() { return kClassID; }
    const ClassID& GetClassID() const override { return kClassID; }
    bool IsKindOf(const ClassID& id) const override { return id == kClassID || Base::IsKindOf(id); }
};

// The registration of a task class that loads can create: its name under Task in the registry and
// its create function.
template <class Kind> class TaskRegistration
{
public:
    explicit TaskRegistration(const char* name)
        // Task's id as a number: registrations run before Task's own ClassID is made.
        : m_registrar(Kind::kClassID.GetID(), name, 108), m_creator(Kind::kClassID, &CreateNew<Kind>)
    {
    }

private:
    ClassRegistrar m_registrar;
    ClassFactoryRegistrar m_creator;
};

// Stops the running task (when one runs), makes next the running one and starts it: start(next)
// calls next's Start with its arguments.
template <class Base, class Next, class StartFn> Next& SwitchTask(Base*& current, Next& next, StartFn&& start)
{
    if (current != nullptr)
        current->Stop();
    current = &next;
    start(next);
    return next;
}

// The member tasks of a strategy or composite task, with the one that runs. The owner adds each
// member once, in its constructor, in the order the members are attached and named.
class Subtasks
{
public:
    void Add(Task& member)
    {
        m_members.push_back(&member);
        m_attachedAt = kNeverAttached;
    }
    void Attach(PilotServices* services);
    // Every member is attached. Asked at every step of every task, while tasks are attached only when
    // an AI is made or loaded: an answer found true is kept until any task is attached again.
    bool AreAttached() const;

    Task* GetCurrent() const { return m_current; }
    void ClearCurrent() { m_current = nullptr; }
    template <class Next, class StartFn> Next& Switch(Next& next, StartFn&& start)
    {
        return SwitchTask(m_current, next, start);
    }
    // Stops the running member, which stays the running one.
    void StopSubtask();

    // prefix followed by the running member's name; fallback when none runs.
    String GetName(const char* prefix, const char* fallback) const;

    // The running member's class id, or -1.
    bool SaveCurrent(StreamOut& out) const;
    // Reads a class id and makes the member of that class the running one; an id no member has
    // leaves none running. False when the id cannot be read.
    bool LoadCurrent(StreamIn& in);

private:
    static constexpr uint64_t kNeverAttached = ~uint64_t{0};

    std::vector<Task*> m_members;
    Task* m_current = nullptr;
    // The attachment count at which every member was last found attached.
    mutable uint64_t m_attachedAt = kNeverAttached;
};

// The duel hooks of the mission scripts: 1 when the second pilot id is "no object", else 0 when
// the first is, else the number the script's "Case_Attack" (or "Case_AttackFrontal") answers for
// the two pilots, truncated: NaN, a missing function or a script error read 0, numbers beyond the
// int range clamp to it.
int Case_Attack(const UniqID& first, const UniqID& second);
int Case_AttackFrontal(const UniqID& first, const UniqID& second);
