#pragma once
// The stored values of one console variable. The console keeps them apart from
// the registered entry, so values read from a ".cfg" file can wait for a variable
// that registers later, and survive its removal. The record only holds values:
// the entry it is bound to sets them and tells its callback.

#include "core/HashString.h"
#include "core/IndexedList.h"
#include "core/String.h"

#include <cstdint>

class ConsoleArg;
class ConsoleArgList;

// The longest line the console formats, prints or writes to a ".cfg" file.
inline constexpr int32_t kConsoleLineLimit = 1023;

class ConsoleVariable
{
public:
    // An empty record under a (lower-cased) name.
    explicit ConsoleVariable(const HashString& name);
    ~ConsoleVariable();
    ConsoleVariable(const ConsoleVariable&) = delete;
    ConsoleVariable& operator=(const ConsoleVariable&) = delete;

    // The stored values (owned by the record).
    IndexedList<ConsoleArg>& GetValues() { return m_values; }
    // The record's name (lower case).
    const HashString& GetName() const { return m_name; }
    // Non-zero when the record's values are worth writing to a ".cfg" file.
    int32_t GetHasValues() const { return m_hasValues; }
    // Sets the has-values flag.
    void SetHasValues(int32_t hasValues) { m_hasValues = hasValues; }

    // Fits the values to an argument description: drops those beyond the last spec, makes
    // the missing ones as in a new record, and resets to the zero of its spec's kind every
    // value that cannot stand for that kind (a fitting value keeps its own kind).
    void FitTo(const ConsoleArgList& specs);
    // Assigns source value i to stored value i (at most max values when max is non-zero),
    // appending where the record has fewer and keeping any further ones; forgets the source line.
    void SetValues(const IndexedList<ConsoleArg>& source, int32_t max);
    // True when the ".cfg" line of the values SetValues(source, max) would leave is within
    // the line limit.
    bool LineFitsWith(const IndexedList<ConsoleArg>& source, int32_t max) const;
    // Remembers the ".cfg" line the values came from, for ToConfigLine.
    void SetSourceLine(const String& line) { m_sourceLine = line; }
    // The ".cfg" line: the name and each value quoted; empty unless the has-values flag is set.
    // Values whose line would pass the line limit give the line they came from instead, or
    // an empty line, so that no line is ever written cut.
    String ToConfigLine() const;

private:
    // The line of the first count source values followed by the record's further values.
    String LineWith(const IndexedList<ConsoleArg>& source, int32_t count) const;

    IndexedList<ConsoleArg> m_values;
    HashString m_name;
    int32_t m_hasValues = 0;
    String m_sourceLine;
};
