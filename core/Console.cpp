/*
 * Keeps the registry of commands and variables and writes console output. Names are lower-cased
 * before they are stored or looked up. Entries and stored-value records each have a list that owns
 * the objects and gives their order, and a map that only points at them, so list and map must
 * change together. Registering a variable creates its entry, then binds it to the record of the
 * same name, which may already hold values and which outlives the entry. Printed text goes to the
 * output file, the window, or both.
 */
#include "core/Console.h"

#include "core/VFS.h"
#include "game/Root.h"

#include <cstdarg>
#include <cstdio>
#include <memory>

namespace
{
// Console names ignore case: every name is kept and looked up lower-cased.
HashString LowerName(const char* name)
{
    String lower(name);
    lower.ToLower();
    return HashString(lower);
}

bool SameKinds(const ConsoleArgList& a, const ConsoleArgList& b)
{
    if (a.GetCount() != b.GetCount())
        return false;
    for (int32_t i = 0; i < a.GetCount(); ++i)
    {
        if (a.GetSpec(i).GetKind() != b.GetSpec(i).GetKind())
            return false;
    }
    return true;
}
} // namespace

Console::Console() = default;

Console::~Console()
{
    m_entries.DeleteAll();
    m_variables.DeleteAll();
}

int32_t Console::RegisterCommand(const char* name, ConsoleCallback callback, const ConsoleArgList& args)
{
    const HashString lower = LowerName(name);
    if (callback == nullptr || FindLowerEntry(lower) != nullptr)
        return -1;
    AddEntry(new ConsoleCommandEntry(lower, callback, args, 1));
    return m_entries.GetCount() - 1;
}

int32_t Console::RegisterVariable(const char* name, ConsoleCallback callback, const ConsoleArgList& args,
                                  int32_t profileFlag)
{
    const HashString lower = LowerName(name);
    if (args.GetCount() == 0 || FindLowerEntry(lower) != nullptr)
        return -1;
    auto* entry = new ConsoleCommandEntry(lower, callback, args, profileFlag);
    AddEntry(entry);
    // Bind runs the callback, which gets this console and may register further entries, so the
    // index is taken before it. With five entries already present, the new one reports index 5
    // whatever the callback adds.
    const int32_t index = m_entries.GetCount() - 1;
    entry->Bind(*this, *GetOrCreateVariable(lower.c_str()));
    return index;
}

bool Console::Unregister(const char* name)
{
    const int32_t index = IndexOf(name);
    if (index < 0)
        return false;
    ConsoleCommandEntry* entry = m_entries.RemoveAt(index);
    // The name is read from the entry, so the erase must come before the delete; left in the map,
    // the pointer would dangle and the name would stay taken.
    m_entryByName.erase(entry->GetName());
    delete entry;
    return true;
}

bool Console::UnregisterCommand(const char* name)
{
    return Unregister(name);
}

ConsoleCommandEntry* Console::FindEntry(const char* name)
{
    return FindLowerEntry(LowerName(name));
}

// Expects a name already lower-cased; a mixed-case one would miss its entry and let a duplicate be
// registered.
ConsoleCommandEntry* Console::FindLowerEntry(const HashString& lower)
{
    // No lookup finds an empty name, though one can be registered.
    if (lower.IsEmpty())
        return nullptr;
    const auto found = m_entryByName.find(lower);
    return found != m_entryByName.end() ? found->second : nullptr;
}

void Console::AddEntry(ConsoleCommandEntry* entry)
{
    m_entries.Append(entry);
    if (!entry->GetName().IsEmpty())
        m_entryByName.emplace(entry->GetName(), entry);
}

bool Console::Contains(const char* name)
{
    return FindEntry(name) != nullptr;
}

int32_t Console::IndexOf(const char* name, const ConsoleArgList* args)
{
    const ConsoleCommandEntry* entry = FindEntry(name);
    if (entry == nullptr || (args != nullptr && !SameKinds(entry->GetArgs(), *args)))
        return -1;
    // Only the position needs the walk; lines and ".cfg" files find names through the map.
    for (int32_t i = 0; i < m_entries.GetCount(); ++i)
    {
        if (m_entries.GetItem(i) == entry)
            return i;
    }
    return -1;
}

String Console::NextName(const String& name)
{
    if (m_entries.GetCount() == 0)
        return name;
    const int32_t index = IndexOf(name.c_str());
    if (index < 0)
        return m_entries.GetItem(0)->GetName().GetString();
    // Here the caller's own spelling comes back, whereas a neighbour's name comes lower-cased as
    // registered.
    if (index == m_entries.GetCount() - 1)
        return name;
    return m_entries.GetItem(index + 1)->GetName().GetString();
}

String Console::PrevName(const String& name)
{
    if (m_entries.GetCount() == 0)
        return name;
    const int32_t index = IndexOf(name.c_str());
    // Position 0 and the -1 of an unknown name share this branch. With a, b, c registered, c gives
    // b, while a and an unknown x both give a.
    if (index <= 0)
        return m_entries.GetItem(0)->GetName().GetString();
    return m_entries.GetItem(index - 1)->GetName().GetString();
}

ConsoleVariable* Console::GetOrCreateVariable(const char* name)
{
    const HashString lower = LowerName(name);
    const auto found = m_variableByName.find(lower);
    if (found != m_variableByName.end())
        return found->second;
    auto* variable = new ConsoleVariable(lower);
    // The list owns the new record; the map lets the next call for this name, in any case, return
    // the same object.
    m_variables.Append(variable);
    m_variableByName.emplace(lower, variable);
    return variable;
}

bool Console::GetVariableValues(const char* name, IndexedList<ConsoleArg>& out)
{
    const ConsoleCommandEntry* entry = FindEntry(name);
    if (entry == nullptr || entry->GetVariable() == nullptr)
        return false;
    IndexedList<ConsoleArg>& values = entry->GetVariable()->GetValues();
    // Pointers are added after whatever out already holds; on a false return out is left
    // untouched.
    for (int32_t i = 0; i < values.GetCount(); ++i)
        out.Append(values.GetItem(i));
    return true;
}

bool Console::HasStoredValues(const char* name) const
{
    // Looks the name up without creating a record, unlike GetOrCreateVariable; a record that holds
    // no values yet answers false.
    const auto found = m_variableByName.find(LowerName(name));
    return found != m_variableByName.end() && found->second->GetValues().GetCount() > 0;
}

void Console::Print(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // vsnprintf cuts a longer text to the buffer's size less the terminator.
    std::vsnprintf(m_buffer, sizeof(m_buffer), format, args);
    va_end(args);
    PrintText(m_buffer);
}

// The two outputs are independent: the file gets the stripped text plus a line end even while
// muted, and the window gets the text unchanged.
void Console::PrintText(const char* text)
{
    if (!m_outputFileName.IsEmpty())
    {
        String plain(text);
        if (m_markupStripper != nullptr)
            plain = m_markupStripper(plain);
        plain.Append("\r\n");
        // A file that cannot be opened only loses the file output.
        if (VFS* vfs = Root::GetVFS())
        {
            if (const std::unique_ptr<VFSFile> file = vfs->OpenAppend(m_outputFileName.c_str()))
                file->Write(plain.c_str(), plain.GetLength(), nullptr);
        }
    }
    if (m_mute == 0 && m_window != nullptr)
        m_window->AddText(String(text));
}
