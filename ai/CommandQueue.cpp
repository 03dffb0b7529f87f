/*
 * Keeps a pilot's command messages in arrival order and moves them to and from saves. Searches run
 * from the front, so the oldest message of a type is found first. Saving gathers the whole queue
 * in a memory block before it reaches the outer stream, and loading works on such a block alone.
 */
#include "ai/CommandQueue.h"

#include "ai/Command.h"
#include "core/Log.h"
#include "core/MemoryStream.h"

#include <algorithm>

namespace
{
// The size a queue's block starts with; it grows as messages are written.
constexpr int kQueueBlockSize = 256;
} // namespace

void CommandQueue::Push(std::unique_ptr<Command> command)
{
    // Dropping null here lets the search and the save dereference every entry unchecked.
    if (command)
        m_commands.push_back(std::move(command));
}

CommandQueue::Commands::iterator CommandQueue::FindFirst(int type)
{
    return std::find_if(m_commands.begin(), m_commands.end(),
                        [type](const std::unique_ptr<Command>& command)
                        { return command->GetCommandType() == type; });
}

Command* CommandQueue::Find(const int& type)
{
    const auto found = FindFirst(type);
    return found != m_commands.end() ? found->get() : nullptr;
}

std::unique_ptr<Command> CommandQueue::Take(const int& type)
{
    const auto found = FindFirst(type);
    if (found == m_commands.end())
        return nullptr;
    // The message is moved out before erase destroys its slot; the order of the rest is kept.
    std::unique_ptr<Command> command = std::move(*found);
    m_commands.erase(found);
    return command;
}

void CommandQueue::Clear()
{
    m_commands.clear();
}

bool CommandQueue::SaveState(StreamOut& out)
{
    MemoryStream block(kQueueBlockSize);
    bool ok = block.WriteInt32(GetCount());
    for (const std::unique_ptr<Command>& command : m_commands)
        ok = Serializable::SaveWithClassID(*command, block) && ok;
    // SaveTo runs even after a message failed, so the outer stream still gets its block.
    return block.SaveTo(out) && ok;
}

bool CommandQueue::LoadState(StreamIn& in)
{
    Clear();
    MemoryStream block(kQueueBlockSize);
    bool ok = block.LoadFrom(in);
    int32_t count = 0;
    ok = block.ReadInt32(count) && ok;
    for (int32_t i = 0; i < count; ++i)
    {
        std::unique_ptr<SerializableObject> object = Serializable::CreateAndLoad(block);
        if (!object)
        {
            // The block lost step with its writer: nothing after this can be trusted.
            ok = false;
            break;
        }
        if (Command* command = RTTI_cast<Command>(object.get()))
        {
            // Ownership passes to the queue only after the cast succeeded; otherwise the object is
            // deleted at the end of this pass.
            object.release();
            Push(std::unique_ptr<Command>(command));
        }
        else
        {
            ok = false;
        }
    }
    if (!ok || block.BytesLeft() > 0)
        LogError("Ошибка сериализации в BOOL CommandQueue::LoadState(StreamIn& stream)\n");
    return ok;
}
