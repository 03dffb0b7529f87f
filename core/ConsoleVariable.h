#pragma once
// The stored values of one console variable. The console keeps them apart from
// the registered entry, so values read from a ".cfg" file can wait for a variable
// that registers later, and survive its removal.

#include "core/HashString.h"
#include "core/IndexedList.h"
#include "core/String.h"

#include <cstdint>

class Console;
class ConsoleArg;

class ConsoleVariable
{
public:
    // An empty record of the console; it has no name and no values yet.
    explicit ConsoleVariable(Console& console);
    ~ConsoleVariable();
    ConsoleVariable(const ConsoleVariable&) = delete;
    ConsoleVariable& operator=(const ConsoleVariable&) = delete;

    // The stored values (owned by the record).
    IndexedList<ConsoleArg>& GetValues() { return m_values; }
    // The record's name (lower case for registered variables).
    const HashString& GetName() const { return m_name; }
    // Non-zero when the record's values are worth writing to a ".cfg" file.
    int32_t GetHasValues() const { return m_hasValues; }
    // Sets the has-values flag.
    void SetHasValues(int32_t hasValues) { m_hasValues = hasValues; }

    // Names the record and, when a registered entry of that name does not point to it yet,
    // fits the values to the entry's specs, binds them and tells the entry's callback.
    void Bind(const HashString& name);
    // Assigns source value i to stored value i (at most max values when max is non-zero),
    // appending where the record has fewer, then tells the entry's callback when one exists.
    void SetValues(IndexedList<ConsoleArg>& source, int32_t max);
    // The ".cfg" line: the name and each value quoted; empty unless the has-values flag is set.
    String ToConfigLine();

private:
    IndexedList<ConsoleArg> m_values;
    HashString m_name;
    int32_t m_hasValues = 0;
    Console& m_console;
};
