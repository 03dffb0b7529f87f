/*
 * Saves and restores objects whose class the reader learns from the stream. SaveWithClassID puts
 * the class id before the state; CreateAndLoad reads them in that order, asks the factory for an
 * instance and lets it load itself. The last whole load is remembered at file level, so a later
 * failure can name the object before it.
 */
#include "core/Serializable.h"

#include "core/ClassFactory.h"
#include "core/Log.h"
#include "core/SerializableObject.h"
#include "core/Stream.h"
#include "core/String.h"

namespace
{
// The last object CreateAndLoad loaded whole: when a stream loses step, the
// fault is usually right after it. Touched only from the main thread.
ClassID g_lastLoadedClass(0);
UniqID g_lastLoadedUniqID;

void LogPreviousLoaded()
{
    LogInfo("Serializable: previous loaded info: ClassID = %s, UniqID = %i\n",
            g_lastLoadedClass.GetName().c_str(), static_cast<int>(g_lastLoadedUniqID.Get()));
}
} // namespace

bool Serializable::WriteSeparator(StreamOut& out)
{
    return out.WriteUInt32(kSeparator);
}

bool Serializable::SaveWithClassID(SerializableObject& object, StreamOut& out)
{
    WriteClassID(out, object.GetClassID());
    return object.SaveState(out);
}

std::unique_ptr<SerializableObject> Serializable::CreateAndLoad(StreamIn& in)
{
    ClassID id;
    ReadClassID(in, id);
    std::unique_ptr<SerializableObject> object = ClassFactory::Instance().CreateInstance(id);
    if (!object)
    {
        LogInfo("Serializable: cannot create instance for ClassID %s\n", id.GetName().c_str());
        LogPreviousLoaded();
        return nullptr;
    }
    if (!object->LoadState(in))
    {
        LogInfo("Serializable: cannot load object (ClassID %s)\n", id.GetName().c_str());
        LogPreviousLoaded();
        return nullptr;
    }
    // Reached only after a complete load, so a failed object does not replace the remembered one.
    g_lastLoadedClass = id;
    g_lastLoadedUniqID = object->IsKindOf(CLSID_GameObject) ? object->GetUniqID() : UniqID();
    return object;
}
