/*
 * Collects copies of the registered names that begin with a typed prefix and hands them out one
 * per request. The list is built lazily: after Invalidate, the next Complete or ListMatches that
 * has a console scans the entries again. Until then both work from the stored matches and ignore a
 * changed prefix, so Invalidate must follow each edit.
 */
#include "core/ConsoleCompleter.h"

#include "core/Console.h"

ConsoleCompleter::~ConsoleCompleter()
{
    m_matches.DeleteAll();
}

void ConsoleCompleter::Rebuild(const String& prefix, Console& console)
{
    m_matches.DeleteAll();
    // Before the first step, -1 makes forward cycling begin at match 0 and backward cycling at the
    // last one.
    m_cycleIndex = -1;
    String lower(prefix);
    lower.TrimChar(' ');
    lower.ToLower();
    for (int32_t i = 0; i < console.GetEntryCount(); ++i)
    {
        const String& name = console.GetEntry(i)->GetName().GetString();
        if (name.Left(lower.GetLength()) == lower)
            m_matches.Append(new String(name));
    }
    m_rebuild = 0;
}

void ConsoleCompleter::ListMatches(const String& prefix, Console* printTo)
{
    if (printTo == nullptr)
        return;
    if (m_rebuild != 0)
        Rebuild(prefix, *printTo);
    printTo->Print("</color:1 1 .1/>Command list:");
    for (int32_t i = 0; i < m_matches.GetCount(); ++i)
        printTo->Print("@tab@%s", m_matches.GetItem(i)->c_str());
    printTo->Print("%d command(s)||", m_matches.GetCount());
}

String& ConsoleCompleter::Complete(String& out, const String& prefix, Console* printTo, int32_t list,
                                   bool backward)
{
    if (printTo == nullptr)
    {
        out = prefix;
        return out;
    }
    if (m_rebuild != 0)
        Rebuild(prefix, *printTo);

    const int32_t count = m_matches.GetCount();
    // A sole match is completed even when a listing was asked for.
    if (count == 1)
    {
        out = *m_matches.GetItem(0);
        out.Append(" ");
    }
    else if (list != 0)
    {
        ListMatches(prefix, printTo);
        out = prefix;
    }
    else if (count > 1)
    {
        // With three matches, forward requests give 0, 1, 2, 0 and backward ones 2, 1, 0, 2.
        if (backward)
            m_cycleIndex = m_cycleIndex > 0 ? m_cycleIndex - 1 : count - 1;
        else
            m_cycleIndex = m_cycleIndex + 1 < count ? m_cycleIndex + 1 : 0;
        out = *m_matches.GetItem(m_cycleIndex);
        out.Append(" ");
    }
    else
    {
        out = prefix;
    }
    return out;
}
