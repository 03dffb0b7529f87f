#pragma once
// One registered console name: a command with its callback, or a variable bound
// to the stored values the console keeps for it.

#include "core/ConsoleArgList.h"
#include "core/HashString.h"
#include "core/IndexedList.h"

#include <cstdint>

class Console;
class ConsoleArg;
class ConsoleVariable;

// A command gets the arguments of its line and returns its result; a variable gets
// its stored values whenever they are bound or set, and its result is ignored.
using ConsoleCallback = int (*)(Console& console, IndexedList<ConsoleArg>& args);

class ConsoleCommandEntry
{
public:
    // An entry under a name that is already lower-cased; a variable gets its record later.
    ConsoleCommandEntry(const HashString& name, ConsoleCallback callback, const ConsoleArgList& args,
                        int32_t profileFlag);

    // The lower-cased name.
    const HashString& GetName() const { return m_name; }
    // The callback; may be null for a variable.
    ConsoleCallback GetCallback() const { return m_callback; }
    // The argument description given at registration.
    const ConsoleArgList& GetArgs() const { return m_args; }
    // The bound stored values; null for a command.
    ConsoleVariable* GetVariable() const { return m_variable; }
    // 1 when the values also go into the user profile's ".cfg" file.
    int32_t GetProfileFlag() const { return m_profileFlag; }

    // Makes a variable of the entry: unless they are bound already, fits the stored values
    // to the specs, marks them worth saving, binds them and tells the callback.
    void Bind(Console& console, ConsoleVariable& variable);
    // Stores values in the bound variable (at most one per described argument) and tells the callback;
    // values whose ".cfg" line would pass the line limit are refused with a message (false).
    bool SetValues(Console& console, IndexedList<ConsoleArg>& values);
    // Calls the callback with the stored values when there are both.
    void NotifyChanged(Console& console) const;
    // True when the arguments fit the specs: no more than the specs, for a command no fewer
    // than the required count, and every kind equal to its spec's kind.
    bool CheckArgs(IndexedList<ConsoleArg>& args) const;
    // Runs a command (its callback's result, 0 without one) or sets and shows a variable (1).
    int Run(Console& console, IndexedList<ConsoleArg>& args);

private:
    HashString m_name;
    ConsoleCallback m_callback = nullptr;
    ConsoleArgList m_args;
    ConsoleVariable* m_variable = nullptr;
    int32_t m_profileFlag = 1;
};
