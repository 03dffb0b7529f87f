#include "core/ConsoleVariable.h"

#include "core/Console.h"
#include "core/ConsoleArg.h"
#include "core/ConsoleCommandEntry.h"

namespace
{
bool BeginsWithZeroOrPoint(const String& text)
{
    return text.GetLength() > 0 && (text.c_str()[0] == '0' || text.c_str()[0] == '.');
}

// Whether a stored value can stand for a spec's kind; a value that reads as 0 only
// fits a number when it is written as one.
bool FitsKind(const ConsoleArg& value, int32_t kind)
{
    switch (kind)
    {
    case kConsoleInt:
        return value.GetInt() != 0 || BeginsWithZeroOrPoint(value.ToString());
    case kConsoleFloat:
        return value.GetFloat() != 0.0f || BeginsWithZeroOrPoint(value.ToString());
    case kConsoleBool:
    case kConsoleString:
        return true;
    default:
        return false;
    }
}
} // namespace

ConsoleVariable::ConsoleVariable(Console& console) : m_console(console) {}

ConsoleVariable::~ConsoleVariable()
{
    m_values.DeleteAll();
}

void ConsoleVariable::Bind(const HashString& name)
{
    m_name = name;
    ConsoleCommandEntry* entry = m_console.FindEntry(name.c_str());
    if (entry == nullptr || entry->GetVariable() == this)
        return;
    m_hasValues = 1;

    const ConsoleArgList& specs = entry->GetArgs();
    while (m_values.GetCount() > specs.GetCount())
        delete m_values.RemoveAt(m_values.GetCount() - 1);
    // A record read from a ".cfg" line may hold fewer values than the variable has
    // arguments; its callback reads one value per argument, so the missing ones are
    // made as in a new record.
    while (m_values.GetCount() < specs.GetCount())
        m_values.Append(new ConsoleArg(specs.GetSpec(m_values.GetCount())));

    for (int32_t i = 0; i < m_values.GetCount(); ++i)
    {
        ConsoleArg* value = m_values.GetItem(i);
        const int32_t kind = specs.GetSpec(i).GetKind();
        if (!FitsKind(*value, kind))
            value->ResetToKind(kind);
    }

    entry->SetVariable(this);
    entry->NotifyChanged(m_console);
}

void ConsoleVariable::SetValues(IndexedList<ConsoleArg>& source, int32_t max)
{
    int32_t count = source.GetCount();
    if (max != 0 && count > max)
        count = max;
    for (int32_t i = 0; i < count; ++i)
    {
        const ConsoleArg* from = source.GetItem(i);
        if (i < m_values.GetCount())
            m_values.GetItem(i)->Assign(*from);
        else
            m_values.Append(new ConsoleArg(*from));
    }

    const ConsoleCommandEntry* entry = m_console.FindEntry(m_name.c_str());
    if (entry != nullptr && entry->GetCallback() != nullptr)
        entry->GetCallback()(m_console, m_values);
}

String ConsoleVariable::ToConfigLine()
{
    String line;
    if (m_hasValues == 0)
        return line;
    line = m_name.GetString();
    for (int32_t i = 0; i < m_values.GetCount(); ++i)
    {
        // The reader knows no escapes: a double quote inside a value would end it early
        // and shift every later value, so it is written as a single quote.
        String text = m_values.GetItem(i)->ToString();
        text.Replace('"', '\'');
        line.Append(" \"");
        line.Append(text);
        line.Append("\"");
    }
    return line;
}
