#pragma once
// Reads a line of named parameters: a name, then "=" or ":" and a value, or a bare
// name, with double quotes and ";" comments. Names are kept lower-cased; the game's
// command line and the parameter texts of mesh reference points are read this way.

#include "core/HashString.h"
#include "core/IndexedList.h"
#include "core/String.h"

class ParameterList
{
public:
    ParameterList() = default;
    ~ParameterList() { Clear(); }

    // Reads the parameters of the text, after clearing the list unless keep is set.
    void Parse(const String& text, bool keep);
    // Clears the list and reads the parameters of the NUL-terminated text (null reads nothing).
    void ParseText(const char* text);

    // Gives the lower-cased name the value, appending a parameter when there is none of that name;
    // false for an empty name.
    bool Set(const String& name, const String& value);
    // True when a parameter of the lower-cased name exists; false for an empty name.
    bool Has(const String& name) const;
    // A copy of the value of the lower-cased name; the empty String when absent or for an empty name.
    String GetValue(const String& name) const;
    // The index of the parameter of that (already lower-cased) name; -1 when absent.
    int IndexOf(const HashString& name) const;
    // The number of parameters.
    int GetCount() const { return m_parameters.GetCount(); }
    // Deletes all parameters.
    void Clear() { m_parameters.DeleteAll(); }

private:
    struct Parameter
    {
        HashString m_name;
        String m_value;
    };

    // The parameter of the name, lower-cased first; null when absent or for an empty name.
    Parameter* Find(const String& name) const;

    IndexedList<Parameter> m_parameters;
};
