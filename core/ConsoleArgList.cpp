#include "core/ConsoleArgList.h"

#include <iterator>

namespace
{
// Printed names of the value kinds, indexed by kind.
constexpr const char* kKindNames[] = {"UNASSIGNED", "INT", "FLOAT", "BOOL", "String"};
} // namespace

const char* ConsoleArgKindName(int32_t kind)
{
    if (kind < 0 || kind >= static_cast<int32_t>(std::size(kKindNames)))
        return nullptr;
    return kKindNames[kind];
}

ConsoleArgSpec::ConsoleArgSpec(int32_t kind, const String& name, int32_t required)
    : m_kind(kind), m_name(name), m_required(required)
{
}

ConsoleArgList& ConsoleArgList::Add(int32_t kind, const char* name, int32_t required)
{
    const int32_t count = GetCount();
    m_specs.SetSize(count + 1);
    m_specs[count] = ConsoleArgSpec(kind, String(name), required != 0 ? 1 : 0);
    if (required != 0)
    {
        // Arguments are given in order, so everything before a required one is required too.
        for (int32_t i = 0; i < count; ++i)
            m_specs[i].SetRequired();
        m_requiredCount = count + 1;
    }
    return *this;
}

int32_t ConsoleArgList::GetCount() const
{
    return m_specs.GetSize();
}

const ConsoleArgSpec& ConsoleArgList::GetSpec(int32_t index) const
{
    return m_specs[index];
}
