#include "core/ConsoleVariable.h"

#include "core/ConsoleArg.h"
#include "core/ConsoleArgList.h"

#include <algorithm>

namespace
{
// The reader knows no escapes: a double quote inside a value would end it early and
// shift every later value, so it is written as a single quote.
void AppendQuoted(String& line, const ConsoleArg& value)
{
    String text = value.ToString();
    text.Replace('"', '\'');
    line.Append(" \"");
    line.Append(text);
    line.Append("\"");
}

// A name read from a quoted word may hold what ends an unquoted one (a ".cfg" line waiting for
// its variable keeps such a name); written bare it would read back as another line or a comment.
void AppendName(String& line, const String& name)
{
    const char* chars = name.c_str();
    const bool needsQuotes = std::any_of(chars, chars + name.GetLength(),
                                         [](char c) { return c == ';' || IsConsoleSeparator(c); });
    if (needsQuotes)
        line.Append("\"");
    line.Append(name);
    if (needsQuotes)
        line.Append("\"");
}
} // namespace

ConsoleVariable::ConsoleVariable(const HashString& name) : m_name(name) {}

ConsoleVariable::~ConsoleVariable()
{
    m_values.DeleteAll();
}

void ConsoleVariable::FitTo(const ConsoleArgList& specs)
{
    while (m_values.GetCount() > specs.GetCount())
        delete m_values.RemoveAt(m_values.GetCount() - 1);
    // A record read from a ".cfg" line may hold fewer values than the variable has
    // arguments; its callback reads one value per argument.
    while (m_values.GetCount() < specs.GetCount())
        m_values.Append(new ConsoleArg(specs.GetSpec(m_values.GetCount())));

    for (int32_t i = 0; i < m_values.GetCount(); ++i)
    {
        ConsoleArg* value = m_values.GetItem(i);
        const int32_t kind = specs.GetSpec(i).GetKind();
        if (!value->FitsKind(kind))
            value->ResetToKind(kind);
    }
}

void ConsoleVariable::SetValues(const IndexedList<ConsoleArg>& source, int32_t max)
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
    m_sourceLine = String();
}

bool ConsoleVariable::LineFitsWith(const IndexedList<ConsoleArg>& source, int32_t max) const
{
    int32_t count = source.GetCount();
    if (max != 0 && count > max)
        count = max;
    return LineWith(source, count).GetLength() <= kConsoleLineLimit;
}

String ConsoleVariable::ToConfigLine() const
{
    if (m_hasValues == 0)
        return String();
    String line = LineWith(m_values, m_values.GetCount());
    if (line.GetLength() <= kConsoleLineLimit)
        return line;
    return m_sourceLine.GetLength() <= kConsoleLineLimit ? m_sourceLine : String();
}

String ConsoleVariable::LineWith(const IndexedList<ConsoleArg>& source, int32_t count) const
{
    String line;
    AppendName(line, m_name.GetString());
    for (int32_t i = 0; i < count || i < m_values.GetCount(); ++i)
        AppendQuoted(line, i < count ? *source.GetItem(i) : *m_values.GetItem(i));
    return line;
}
