#pragma once
// The messages a pilot's AI keeps for its strategies: copies of AI command
// messages in arrival order, looked up or taken out by type during the next AI
// step and cleared after it. The queue goes into saves as one block with its
// length in front, so a damaged entry cannot move the owner's next field.

#include "ai/Command.h"
#include "core/Serializable.h"

#include <memory>
#include <vector>

// How strategies and tasks use the queue.
class CommandQueueBase
{
public:
    virtual ~CommandQueueBase() = default;

    // The oldest message whose type equals type (the whole value, not a mask); it stays queued
    // and owned by the queue. Null when there is none.
    virtual Command* Find(const int& type) = 0;
    // The same message, unlinked: the caller owns it from now on. Null when there is none.
    virtual std::unique_ptr<Command> Take(const int& type) = 0;
    // Deletes every queued message.
    virtual void Clear() = 0;
};

class CommandQueue final : public CommandQueueBase, public Serializable
{
public:
    CommandQueue() = default;
    CommandQueue(const CommandQueue&) = delete;
    CommandQueue& operator=(const CommandQueue&) = delete;

    // Appends the message at the back; the queue owns it. Null is ignored.
    void Push(std::unique_ptr<Command> command);
    Command* Find(const int& type) override;
    std::unique_ptr<Command> Take(const int& type) override;
    void Clear() override;

    // The number of queued messages.
    int GetCount() const { return int(m_commands.size()); }

    // Writes the block: int32 length, then the message count and each message with its class
    // id, oldest first. Every step is tried; true when all succeeded.
    bool SaveState(StreamOut& out) override;
    // Empties the queue and reads a block written by SaveState; the outer stream always advances
    // past the whole block. False (logged) when the block or its count cannot be read, a message
    // cannot be created or loaded (the messages before it stay queued) or an object is not a
    // message (it is dropped, the others are read). Bytes left after the last message are logged
    // and the result stays true.
    bool LoadState(StreamIn& in) override;

private:
    using Commands = std::vector<std::unique_ptr<Command>>;

    // The first queued message of the type.
    Commands::iterator FindFirst(int type);

    // Oldest first. The queue is emptied after every AI step and keeps its room, so the messages of
    // the next steps are queued without an allocation of their own.
    Commands m_commands;
};
