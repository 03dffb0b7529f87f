#include "core/ConsoleArg.h"

#include <cmath>

namespace
{
// A float truncated toward zero; values beyond the int range are clamped and NaN is 0,
// since the bare conversion is undefined for them.
int32_t TruncateToInt(float value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}
} // namespace

bool ConsoleIsTrueText(const String& text)
{
    return text == "1" || text == "TRUE" || text == "true" || text == "T" || text == "t";
}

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
