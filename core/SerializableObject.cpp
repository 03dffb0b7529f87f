/*
 * Supplies the base answer for class checks and the separator test that shows when a load has lost
 * step with the save.
 */
#include "core/SerializableObject.h"

#include "core/ClassFactory.h"
#include "core/Log.h"
#include "core/Stream.h"
#include "core/String.h"

bool SerializableObject::IsKindOf(const ClassID& id) const
{
    static_cast<void>(id);
    return false;
}

bool SerializableObject::ReadSeparator(StreamIn& in) const
{
    uint32_t word = 0;
    if (!in.ReadUInt32(word))
        return false;
    // The word is consumed even on a mismatch, so the stream is not put back for another try.
    if (word == kSeparator)
        return true;
    const String className = ClassFactory::Instance().GetClassName(GetClassID().GetID());
    LogError(
        "Serializable(classid=%s)::ReadSeparator(): (save/load error) считано (%X) вместо (%X) - выход за "
        "диапазон\n",
        className.c_str(), word, kSeparator);
    return false;
}
