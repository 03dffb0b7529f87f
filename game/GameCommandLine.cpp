#include "game/GameCommandLine.h"

#include <cstring>

namespace
{
bool IsOption(const char* argument)
{
    return argument[0] == '-';
}

// An option that carries no value of its own, so the next argument may be its value.
bool IsBareOption(const char* argument)
{
    return IsOption(argument) && std::strpbrk(argument, "=:") == nullptr;
}

// The argument as one token: quotes around text with blanks; quotes inside cannot be kept.
String Token(const char* argument)
{
    String text;
    for (const char* c = argument; *c; ++c)
        if (*c != '"')
            text += String(*c);
    if (std::strpbrk(argument, " \t") != nullptr)
        return String("\"") + text + String("\"");
    return text;
}
} // namespace

String BuildCommandLine(int argc, const char* const* argv)
{
    String line;
    for (int i = 1; i < argc; ++i)
    {
        if (!line.IsEmpty())
            line += String(" ");
        line += Token(argv[i]);
        if (IsBareOption(argv[i]) && i + 1 < argc && !IsOption(argv[i + 1]))
        {
            line += String(":") + Token(argv[i + 1]);
            ++i;
        }
    }
    return line;
}
