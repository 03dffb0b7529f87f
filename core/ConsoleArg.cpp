/*
 * Holds one console value as a kind number and a variant that must agree: each setter writes both,
 * and a getter acting on a stale kind would make std::get throw. Getters convert from the held
 * kind without changing it, and ConvertTo stores a getter's result through the matching setter.
 * FitsKind is the separate test of whether a value can stand for a kind; ConvertTo does not call
 * it.
 */
#include "core/ConsoleArg.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace
{
// A float truncated toward zero; values beyond the int range are clamped and NaN is 0,
// since the bare conversion is undefined for them.
int32_t TruncateToInt(float value)
{
    // NaN must go first, since it fails both comparisons below.
    if (std::isnan(value))
        return 0;
    // The constant rounds to 2147483648.0f, one past INT32_MAX; the largest float below it,
    // 2147483520, converts exactly.
    if (value >= 2147483647.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}
// Tells a written zero from text that merely reads as 0: "0" and ".0" pass, "abc" and empty text
// do not.
bool BeginsWithZeroOrPoint(const String& text)
{
    return text.GetLength() > 0 && (text.c_str()[0] == '0' || text.c_str()[0] == '.');
}

// Whether the leading integer of a text ("%i": decimal, "0x" hexadecimal, leading-0 octal)
// is one that 32 bits hold, signed or unsigned; a longer one would wrap to an unrelated value.
bool LeadingIntFits32Bits(const String& text)
{
    // strtoll sets errno on overflow but never clears it, so an old ERANGE would reject a good
    // number.
    errno = 0;
    const long long value = std::strtoll(text.c_str(), nullptr, 0);
    // 4294967295 passes as an unsigned 32-bit value and 4294967296 does not. Text without digits
    // reads as 0 and passes, leaving its refusal to FitsKind.
    return errno != ERANGE && value >= INT32_MIN && value <= static_cast<long long>(UINT32_MAX);
}
} // namespace

bool ConsoleIsTrueText(const String& text)
{
    return text == "1" || text == "TRUE" || text == "true" || text == "T" || text == "t";
}

// The spec's own kind is not taken over: the value starts UNASSIGNED, matching the variant's empty
// first alternative.
ConsoleArg::ConsoleArg(const ConsoleArgSpec& spec)
    : ConsoleArgSpec(kConsoleUnassigned, spec.GetName(), spec.IsRequired())
{
}

void ConsoleArg::SetInt(int32_t value)
{
    m_kind = kConsoleInt;
    m_value = value;
}

void ConsoleArg::SetFloat(float value)
{
    m_kind = kConsoleFloat;
    m_value = value;
}

void ConsoleArg::SetBool(bool value)
{
    m_kind = kConsoleBool;
    m_value = value;
}

void ConsoleArg::SetString(const String& value)
{
    m_kind = kConsoleString;
    m_value = value;
}

void ConsoleArg::ResetToKind(int32_t kind)
{
    switch (kind)
    {
    case kConsoleInt:
        SetInt(0);
        break;
    case kConsoleFloat:
        SetFloat(0.0f);
        break;
    case kConsoleBool:
        SetBool(false);
        break;
    case kConsoleString:
        SetString(String());
        break;
    default:
        m_kind = kConsoleUnassigned;
        m_value = std::monostate();
        break;
    }
}

void ConsoleArg::Assign(const ConsoleArg& source)
{
    if (&source != this)
        *this = source;
}

bool ConsoleArg::FitsKind(int32_t kind) const
{
    switch (kind)
    {
    case kConsoleInt:
        if (m_kind == kConsoleString && !LeadingIntFits32Bits(std::get<String>(m_value)))
            return false;
        // "0x10" fits because it reads as 16; "0.5" reads as 0 but begins with '0', so it fits
        // too; "abc" fails both tests.
        return GetInt() != 0 || BeginsWithZeroOrPoint(ToString());
    case kConsoleFloat:
        return GetFloat() != 0.0f || BeginsWithZeroOrPoint(ToString());
    case kConsoleBool:
    case kConsoleString:
        return true;
    default:
        return false;
    }
}

void ConsoleArg::ConvertTo(int32_t kind)
{
    switch (kind)
    {
    case kConsoleInt:
        // The getter runs before the setter replaces value and kind, so the old value is read
        // under its old kind. A FLOAT 2.75 becomes INT 2.
        SetInt(GetInt());
        break;
    case kConsoleFloat:
        SetFloat(GetFloat());
        break;
    case kConsoleBool:
        SetBool(GetBool());
        break;
    case kConsoleString:
        SetString(ToString());
        break;
    default:
        break;
    }
}

int32_t ConsoleArg::GetInt() const
{
    switch (m_kind)
    {
    case kConsoleInt:
        return std::get<int32_t>(m_value);
    case kConsoleFloat:
        return TruncateToInt(std::get<float>(m_value));
    case kConsoleBool:
        return std::get<bool>(m_value) ? 1 : 0;
    case kConsoleString:
        return std::get<String>(m_value).ToInt();
    default:
        return 0;
    }
}

float ConsoleArg::GetFloat() const
{
    switch (m_kind)
    {
    case kConsoleInt:
        return static_cast<float>(std::get<int32_t>(m_value));
    case kConsoleFloat:
        return std::get<float>(m_value);
    case kConsoleBool:
        return std::get<bool>(m_value) ? 1.0f : 0.0f;
    case kConsoleString:
        return std::get<String>(m_value).ToFloat();
    default:
        return 0.0f;
    }
}

bool ConsoleArg::GetBool() const
{
    switch (m_kind)
    {
    case kConsoleInt:
        return std::get<int32_t>(m_value) != 0;
    case kConsoleFloat:
        return std::get<float>(m_value) != 0.0f;
    case kConsoleBool:
        return std::get<bool>(m_value);
    case kConsoleString:
        return ConsoleIsTrueText(std::get<String>(m_value));
    default:
        return false;
    }
}

String ConsoleArg::ToString() const
{
    String text;
    switch (m_kind)
    {
    case kConsoleInt:
        text.Format("%d", std::get<int32_t>(m_value));
        break;
    case kConsoleFloat:
        // Four decimals are kept, so 0.123456 becomes "0.1235" and a FLOAT turned into text and
        // back may change.
        text.Format("%.4f", static_cast<double>(std::get<float>(m_value)));
        break;
    case kConsoleBool:
        text = std::get<bool>(m_value) ? "TRUE" : "FALSE";
        break;
    case kConsoleString:
        text = std::get<String>(m_value);
        break;
    default:
        break;
    }
    return text;
}

bool IsConsoleSeparator(char c)
{
    return c == ' ' || c == '"' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}
