/*
 * Supplies what the command kinds share: the last links of their class id check, the stream form
 * of a pilot id, and the two forms made of a separator and one reference.
 */
#include "ai/Command.h"

#include "core/ClassRegistry.h"
#include "core/Stream.h"

namespace
{
// Command is abstract: registered and named, but never created from its id.
const ClassRegistrar kCommandRegistrar(81, "Command", -1);
} // namespace

const ClassID CLSID_Command(81);

bool Command::IsKindOf(const ClassID& id) const
{
    return id == CLSID_Command || SerializableObject::IsKindOf(id);
}

bool Command::WritePilotID(StreamOut& out, const UniqID& pilot)
{
    return out.WriteUInt32(pilot.Get());
}

bool Command::ReadPilotID(StreamIn& in, UniqID& pilot)
{
    // Read into a local first, so a failed read returns before the caller's id is touched.
    uint32_t id = 0;
    if (!in.ReadUInt32(id))
        return false;
    pilot.Set(id);
    return true;
}

bool TargetCommand::Save(StreamOut& out)
{
    return WriteSeparator(out) && m_target.Save(out);
}

bool TargetCommand::Load(StreamIn& in)
{
    return ReadSeparator(in) && m_target.Load(in);
}

bool PilotCommand::Save(StreamOut& out)
{
    return WriteSeparator(out) && WritePilotID(out, m_pilot);
}

bool PilotCommand::Load(StreamIn& in)
{
    return ReadSeparator(in) && ReadPilotID(in, m_pilot);
}
