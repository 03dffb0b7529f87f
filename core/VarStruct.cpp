/*
 * Keeps an ordered list of pointers to an object's stored variables and passes each operation on
 * to them one by one. Saving, loading and reading XML stop at the first variable that fails, when
 * the earlier ones have already been handled. The variables must stay alive while listed, and
 * assignment changes their values, not the pointers.
 */
#include "core/VarStruct.h"

#include "core/Log.h"
#include "core/XMLElement.h"

VarStruct& VarStruct::operator=(const VarStruct& other)
{
    AssignFrom(other);
    return *this;
}

bool VarStruct::Save(StreamOut& out)
{
    for (int i = 0; i < m_variables.GetSize(); ++i)
    {
        if (!m_variables[i]->Save(out))
            return false;
    }
    return true;
}

bool VarStruct::Load(StreamIn& in)
{
    // The list itself is not in the stream, so the same variables must have been added in the same
    // order as when saving.
    for (int i = 0; i < m_variables.GetSize(); ++i)
    {
        if (!m_variables[i]->Load(in))
            return false;
    }
    return true;
}

bool VarStruct::ReadXML(const XML::XMLElement* element)
{
    return LoadFromXML(element);
}

void VarStruct::StoreDefault()
{
    m_hasDefault = true;
    for (int i = 0; i < m_variables.GetSize(); ++i)
        m_variables[i]->StoreDefault();
}

void VarStruct::RestoreDefault()
{
    for (int i = 0; i < m_variables.GetSize(); ++i)
        m_variables[i]->RestoreDefault();
}

void VarStruct::AssignFrom(const StoredVariable& other)
{
    if (!CanAssignFrom(other))
        return;
    const auto& source = static_cast<const VarStruct&>(other);
    m_hasDefault = source.m_hasDefault;
    if (source.m_variables.GetSize() != m_variables.GetSize())
    {
        LogError("VarStruct::operator=(): cannot assign - different variables count!\n");
        return;
    }
    // Pairs by place, not by name: the third variable takes the value of the source's third.
    for (int i = 0; i < m_variables.GetSize(); ++i)
        m_variables[i]->AssignFrom(*source.m_variables[i]);
}

bool VarStruct::OnLoaded(const XML::XMLElement& element)
{
    static_cast<void>(element);
    return true;
}

void VarStruct::AddVariable(StoredVariable& variable, const char* name)
{
    if (name != nullptr)
        variable.SetVariableName(name);
    const int count = m_variables.GetSize();
    m_variables.SetSize(count + 1);
    m_variables[count] = &variable;
}

void VarStruct::RemoveVariable(const StoredVariable& variable)
{
    int kept = 0;
    for (int i = 0; i < m_variables.GetSize(); ++i)
    {
        // Closes the gap in place: taking B out of A, B, C moves C from place 2 to 1 and leaves a
        // size of 2. kept never passes i, so no pointer is overwritten before it is read.
        if (m_variables[i] != &variable)
            m_variables[kept++] = m_variables[i];
    }
    m_variables.SetSize(kept);
}

bool VarStruct::LoadFromXML(const XML::XMLElement* element)
{
    if (element == nullptr)
        return false;
    for (int i = 0; i < m_variables.GetSize(); ++i)
    {
        if (!m_variables[i]->LoadFromXML(element))
            return false;
    }
    // Reached only when every variable was read, so an override can rely on all the values.
    return OnLoaded(*element);
}
