#pragma once
// Completion of console names for the console window: the registered names that
// begin with the typed prefix, cycled through on repeated requests.

#include "core/IndexedList.h"
#include "core/String.h"

#include <cstdint>

class Console;

class ConsoleCompleter
{
public:
    ConsoleCompleter() = default;
    ~ConsoleCompleter();
    ConsoleCompleter(const ConsoleCompleter&) = delete;
    ConsoleCompleter& operator=(const ConsoleCompleter&) = delete;

    // Sets out to the completion of prefix: the one match, or with list set the prefix after
    // listing the matches, or else the next match in turn; a match is followed by a blank.
    // Without a match out is the prefix; backward cycles the other way. Returns out.
    String& Complete(String& out, const String& prefix, Console* printTo, int32_t list,
                     bool backward = false);
    // Prints the names that begin with prefix, or the last matches while they are current.
    void ListMatches(const String& prefix, Console* printTo);
    // Makes the next completion start from a newly typed prefix.
    void Invalidate() { m_rebuild = 1; }

private:
    void Rebuild(const String& prefix, Console& console);

    IndexedList<String> m_matches;
    int32_t m_cycleIndex = -1;
    int32_t m_rebuild = 1;
};
