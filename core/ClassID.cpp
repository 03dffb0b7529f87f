#include "core/ClassID.h"

#include "core/ClassRegistry.h"
#include "core/Stream.h"

const ClassID CLSID_GameObject(0);

ClassID::ClassID(const String& name) : m_id(ClassRegistry::Instance().FindIDByName(name)) {}

const String& ClassID::GetName() const
{
    return ClassRegistry::Instance().GetMeta(m_id).name;
}

StreamIn& ReadClassID(StreamIn& in, ClassID& out)
{
    int32_t id = 0;
    // A failed read must not leave an id that could name a real class.
    out = in.ReadInt32(id) ? ClassID(id) : ClassID(-1);
    return in;
}

StreamOut& WriteClassID(StreamOut& out, const ClassID& id)
{
    out.WriteInt32(id.GetID());
    return out;
}
