// Loads arbitrary bytes the way saved objects are read back: first as the
// stored variables of a record with one variable of every kind, then as a
// sequence of objects written with their class ids.

#include "core/ClassFactory.h"
#include "core/ClassRegistry.h"
#include "core/MemoryStream.h"
#include "core/SerializableObject.h"
#include "core/StoredVariables.h"
#include "core/VarStruct.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace
{
// One variable of every kind, with a nested record.
class Record final : public SerializableObject, public VarStruct
{
public:
    Record()
    {
        AddVariable(m_number, nullptr);
        AddVariable(m_real, nullptr);
        AddVariable(m_flag, nullptr);
        AddVariable(m_text, nullptr);
        AddVariable(m_position, nullptr);
        AddVariable(m_color, nullptr);
        AddVariable(m_id, nullptr);
        AddVariable(m_classId, nullptr);
        m_inner.AddVariable(m_innerText, nullptr);
        AddVariable(m_inner, nullptr);
    }

    static const ClassID& GetStaticClassID();
    const ClassID& GetClassID() const override { return GetStaticClassID(); }
    bool IsKindOf(const ClassID& id) const override
    {
        return id == GetStaticClassID() || SerializableObject::IsKindOf(id);
    }
    bool SaveState(StreamOut& out) override { return WriteSeparator(out) && Save(out); }
    bool LoadState(StreamIn& in) override { return ReadSeparator(in) && Load(in); }

private:
    StoredInt m_number{0};
    StoredFloat m_real{0.0f};
    StoredBool m_flag{false};
    StoredString m_text{""};
    StoredVector3 m_position{Vector3()};
    StoredColor m_color{Color()};
    StoredUniqID m_id{UniqID()};
    StoredClassID m_classId{ClassID(0)};
    VarStruct m_inner;
    StoredString m_innerText{""};
};

const ClassRegistrar kRecordRegistrar(9900, "FuzzRecord", -1);
const ClassID CLSID_FuzzRecord(9900);
const ClassFactoryRegistrar kRecordCreator(CLSID_FuzzRecord, &CreateNew<Record>);

const ClassID& Record::GetStaticClassID()
{
    return CLSID_FuzzRecord;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        MemoryStream stream(0);
        stream.Write(data, static_cast<unsigned>(size));
        Record record;
        record.Load(stream);
    }

    MemoryStream stream(0);
    stream.Write(data, static_cast<unsigned>(size));
    while (Serializable::CreateAndLoad(stream) != nullptr)
    {
    }
    return 0;
}
