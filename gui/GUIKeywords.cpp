/*
 * Turns keyword text from GUI descriptions into numbers through a table, either combining every
 * match as flags or taking the first match as a choice.
 */
#include "gui/GUIKeywords.h"

#include "core/String.h"

int32_t ParseGUIFlags(const char* text, const GUIKeyword* table, size_t count)
{
    if (text == nullptr || text[0] == '\0')
        return 0;
    String upper(text);
    upper.ToUpper();
    int32_t flags = 0;
    for (size_t i = 0; i < count; ++i)
    {
        if (upper.Find(table[i].text) >= 0)
            flags |= table[i].value;
    }
    return flags;
}

int32_t ParseGUIChoice(const char* text, const GUIKeyword* table, size_t count, int32_t defaultValue)
{
    if (text == nullptr || text[0] == '\0')
        return defaultValue;
    String upper(text);
    upper.ToUpper();
    for (size_t i = 0; i < count; ++i)
    {
        // Table order decides: a keyword contained in a longer one hides it when listed first.
        if (upper.Find(table[i].text) >= 0)
            return table[i].value;
    }
    return defaultValue;
}
