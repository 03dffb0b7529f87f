#pragma once
// Localised texts that are formats. A translation with a wrong, a missing or an
// extra conversion must not read what the caller did not pass, so a text is used
// as a format only when its conversions take exactly the given arguments, in
// their order and kinds; otherwise the key is logged once and the text is shown
// followed by the arguments.

#include "core/String.h"

#include <cstdint>
#include <initializer_list>

class FormatArg
{
public:
    enum Kind
    {
        // "%d", "%i", "%u", "%x", "%X"
        kInteger,
        // "%f", "%F", "%e", "%E", "%g", "%G"
        kReal,
        // "%s"
        kText,
    };

    FormatArg(int32_t value) : m_kind(kInteger), m_integer(value) {}
    FormatArg(double value) : m_kind(kReal), m_real(value) {}
    // The text is not copied: the argument lives for the call.
    FormatArg(const char* value) : m_kind(kText), m_text(value != nullptr ? value : "") {}
    FormatArg(const String& value) : m_kind(kText), m_text(value.c_str()) {}

    Kind GetKind() const { return m_kind; }
    int32_t GetInteger() const { return m_integer; }
    double GetReal() const { return m_real; }
    const char* GetText() const { return m_text; }

private:
    Kind m_kind;
    int32_t m_integer = 0;
    double m_real = 0.0;
    const char* m_text = "";
};

// The format filled with the arguments when its conversions take exactly these ("%%" is a per
// cent sign; flags, and a width and a precision of at most two digits, are allowed; a length,
// "*", "$", "%n" and "%p" are not). Otherwise the format, a blank and the arguments between
// blanks, and the key logged the first time it fails.
String FormatLocalised(const char* key, const String& format, std::initializer_list<FormatArg> args);
