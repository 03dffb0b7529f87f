#pragma once
// A typed console value: an argument given on a line or a stored value of a
// variable. Its getters convert from whatever kind it holds, so callbacks read
// values without caring how they arrived (a ".cfg" file stores text).

#include "core/ConsoleArgList.h"
#include "core/String.h"

#include <cstdint>
#include <variant>

class ConsoleArg : public ConsoleArgSpec
{
public:
    // An UNASSIGNED value with the name and required flag of the spec.
    explicit ConsoleArg(const ConsoleArgSpec& spec);
    ConsoleArg(const ConsoleArg&) = default;
    ConsoleArg& operator=(const ConsoleArg&) = default;
    ~ConsoleArg() override = default;

    // Stores an INT.
    void SetInt(int32_t value);
    // Stores a FLOAT.
    void SetFloat(float value);
    // Stores a BOOL.
    void SetBool(bool value);
    // Stores a String.
    void SetString(const String& value);
    // Stores the zero of a kind; any other number leaves the value UNASSIGNED.
    void ResetToKind(int32_t kind);
    // Takes the spec part, the kind and a copy of the value of another value.
    void Assign(const ConsoleArg& source);
    // True when the value can stand for a kind: an INT or FLOAT must read as a number other
    // than 0 or be written as one (beginning with '0' or '.'), and a text read as an INT must
    // fit 32 bits; BOOL and String take every value, no other number takes any.
    bool FitsKind(int32_t kind) const;
    // Stores the value read through the getter of a kind; any other number leaves it unchanged.
    void ConvertTo(int32_t kind);

    // The value as an int: floats truncated toward zero, text read as "%i"; 0 when unassigned.
    int32_t GetInt() const;
    // The value as a float: text read as "%f"; 0.0 when unassigned.
    float GetFloat() const;
    // The value as a bool: text must be exactly "1", "TRUE", "true", "T" or "t"; false when unassigned.
    bool GetBool() const;
    // The value as text: "%d", "%.4f", "TRUE"/"FALSE" or the text; empty when unassigned.
    String ToString() const;

private:
    // One alternative per kind: UNASSIGNED, INT, FLOAT, BOOL, String.
    std::variant<std::monostate, int32_t, float, bool, String> m_value;
};

// True for the five texts that count as a true BOOL.
bool ConsoleIsTrueText(const String& text);
// Characters that end an unquoted word of a console line (';' also ends the command).
bool IsConsoleSeparator(char c);
