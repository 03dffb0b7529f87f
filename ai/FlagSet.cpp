/*
 * Streams the accepted command bits as one bare 32-bit word.
 */
#include "ai/FlagSet.h"

#include "core/Stream.h"

bool FlagSet::Save(StreamOut& out)
{
    return out.WriteUInt32(m_flags);
}

bool FlagSet::Load(StreamIn& in)
{
    return in.ReadUInt32(m_flags);
}
