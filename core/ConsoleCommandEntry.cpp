/*
 * Runs a registered name either as a command, through its callback, or as a variable, once Bind
 * has attached a stored-value record. That pointer decides which: CheckArgs and Run both branch on
 * it. A variable's callback is told through NotifyChanged after a new binding or a successful set.
 */
#include "core/ConsoleCommandEntry.h"

#include "core/Console.h"
#include "core/ConsoleArg.h"
#include "core/ConsoleVariable.h"

ConsoleCommandEntry::ConsoleCommandEntry(const HashString& name, ConsoleCallback callback,
                                         const ConsoleArgList& args, int32_t profileFlag)
    : m_name(name), m_callback(callback), m_args(args), m_profileFlag(profileFlag)
{
}

void ConsoleCommandEntry::Bind(Console& console, ConsoleVariable& variable)
{
    if (m_variable == &variable)
        return;
    variable.SetHasValues(1);
    // Fitting comes before the callback runs, so the callback sees values already fitted to the
    // specs.
    variable.FitTo(m_args);
    m_variable = &variable;
    NotifyChanged(console);
}

// Needs a bound variable; Run calls it only past its own null test.
bool ConsoleCommandEntry::SetValues(Console& console, IndexedList<ConsoleArg>& values)
{
    // A line cut at the limit would lose its closing quote and read back wrong at the next start.
    if (!m_variable->LineFitsWith(values, m_args.GetCount()))
    {
        console.PrintValueTooLong(m_name.GetString());
        return false;
    }
    m_variable->SetValues(values, m_args.GetCount());
    NotifyChanged(console);
    return true;
}

void ConsoleCommandEntry::NotifyChanged(Console& console) const
{
    if (m_callback != nullptr && m_variable != nullptr)
        m_callback(console, m_variable->GetValues());
}

bool ConsoleCommandEntry::CheckArgs(IndexedList<ConsoleArg>& args) const
{
    const int32_t count = args.GetCount();
    if (count > m_args.GetCount())
        return false;
    // A variable named without all its values only shows them, so only a command needs them.
    if (m_variable == nullptr && count < m_args.GetRequiredCount())
        return false;
    // Kinds must match exactly, as nothing is converted here: an INT given for a FLOAT fails.
    for (int32_t i = 0; i < count; ++i)
    {
        if (args.GetItem(i)->GetKind() != m_args.GetSpec(i).GetKind())
            return false;
    }
    return true;
}

int ConsoleCommandEntry::Run(Console& console, IndexedList<ConsoleArg>& args)
{
    if (m_variable == nullptr)
        return m_callback != nullptr ? m_callback(console, args) : 0;

    const int32_t count = args.GetCount();
    // With two required values, giving none shows the variable, one prints the usage, two set it.
    if (count > 0 && count < m_args.GetRequiredCount())
    {
        console.PrintIllegalCount(*this, count);
        console.PrintUsage(*this);
        return 1;
    }
    if (count > 0)
        SetValues(console, args);
    console.PrintValueLine(*this);
    return 1;
}
