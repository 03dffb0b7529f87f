/*
 * Turns one line of text into a list of lower-cased names with values. Parse walks the characters
 * once, cutting tokens at separators and quotes, and holds a name back until what follows shows
 * whether a value belongs to it; Set then stores the pair. Has, GetValue and Set all search
 * through IndexOf, which expects a key built from a lower-cased name, so Set and Find lower-case
 * first. The list owns its entries, and a repeated name overwrites the earlier value.
 */
#include "core/ParameterList.h"

#include <cstring>
#include <memory>

namespace
{
constexpr char kSeparators[] = " \"\t\r\n\f=:";

bool IsSeparator(char c)
{
    // strchr also finds the terminating NUL, so that character is excluded first.
    return c != '\0' && std::strchr(kSeparators, c) != nullptr;
}
} // namespace

void ParameterList::Parse(const String& text, bool keep)
{
    if (!keep)
        Clear();
    // The appended blank ends the last token.
    const String line = text + String(" ");
    const char* characters = line.c_str();
    const int length = line.GetLength();

    int tokenStart = 0;
    int tokenLength = 0;
    bool quoted = false;
    // The separators since the last token character; they stand before the next token.
    bool pendingRun = false;
    bool pendingAssigns = false;
    // Whether the separators before the current token hold "=" or ":".
    bool beforeAssigns = false;
    bool namePending = false;
    String name;

    for (int i = 0; i < length; ++i)
    {
        const char c = characters[i];
        const bool comment = !quoted && c == ';';
        // Inside quotes only the closing quote ends a token, so blanks, "=" and ";" can be part of
        // a value.
        const bool endsToken = comment || (quoted ? c == '"' : IsSeparator(c));
        if (!endsToken)
        {
            if (tokenLength == 0)
                tokenStart = i;
            ++tokenLength;
            if (pendingRun)
            {
                beforeAssigns = pendingAssigns;
                pendingRun = false;
                pendingAssigns = false;
            }
            continue;
        }

        const String token = line.Mid(tokenStart, tokenLength);
        if (!namePending)
        {
            if (!token.IsEmpty())
            {
                name = token;
                namePending = true;
            }
        }
        else if (!token.IsEmpty() || quoted)
        {
            if (beforeAssigns)
            {
                Set(name, token);
                namePending = false;
            }
            else
            {
                // No "=" or ":" stood between the two tokens, so the pending one was a bare name:
                // "fast size=2" stores fast with an empty value and goes on with size as the name.
                Set(name, String());
                name = token;
            }
        }
        else if (beforeAssigns)
        {
            Set(name, token);
            namePending = false;
        }
        tokenLength = 0;

        if (comment)
            break;
        if (!quoted)
        {
            pendingRun = true;
            // Accumulated over the whole run, so in "a = 1" the "=" still counts after the second
            // blank.
            pendingAssigns = pendingAssigns || c == '=' || c == ':';
        }
        quoted = c == '"' && !quoted;
        if (quoted)
        {
            // An opening quote starts the token, so the separators before it belong to this
            // token even when the quotes hold nothing: name="" assigns an empty value.
            beforeAssigns = pendingAssigns;
            pendingRun = false;
            pendingAssigns = false;
        }
    }
    // A name still pending, a bare name at the end of the text, is not stored.
}

void ParameterList::ParseText(const char* text)
{
    Parse(String(text), false);
}

bool ParameterList::Set(const String& name, const String& value)
{
    if (name.IsEmpty())
        return false;
    String lowerName = name;
    lowerName.ToLower();
    const HashString key(lowerName);
    const int index = IndexOf(key);
    if (index >= 0)
    {
        m_parameters.GetItem(index)->m_value = value;
        return true;
    }
    // The smart pointer keeps ownership until Append succeeds, so a failed append frees the
    // parameter; afterwards the list deletes it.
    auto parameter = std::make_unique<Parameter>(Parameter{key, value});
    if (!m_parameters.Append(parameter.get()))
        return false;
    parameter.release();
    return true;
}

ParameterList::Parameter* ParameterList::Find(const String& name) const
{
    if (name.IsEmpty())
        return nullptr;
    String lowerName = name;
    lowerName.ToLower();
    // Relies on GetItem answering null for the -1 of an absent name.
    return m_parameters.GetItem(IndexOf(HashString(lowerName)));
}

bool ParameterList::Has(const String& name) const
{
    return Find(name) != nullptr;
}

String ParameterList::GetValue(const String& name) const
{
    const Parameter* parameter = Find(name);
    return parameter != nullptr ? parameter->m_value : String();
}

int ParameterList::IndexOf(const HashString& name) const
{
    for (int i = 0; i < m_parameters.GetCount(); ++i)
    {
        if (m_parameters.GetItem(i)->m_name == name)
            return i;
    }
    return -1;
}
