#pragma once
// The argument description of a console command or variable: one spec per
// argument, in order, and the number of leading arguments that are required.

#include "core/DynamicArray.h"
#include "core/String.h"

#include <cstdint>

// Value kinds of console arguments; the numbers appear in usage lines and are stable.
enum ConsoleArgKind : int32_t
{
    kConsoleUnassigned = 0,
    kConsoleInt = 1,
    kConsoleFloat = 2,
    kConsoleBool = 3,
    kConsoleString = 4,
};

// The printed name of a kind ("INT", "String" ...); null for a number that is no kind.
const char* ConsoleArgKindName(int32_t kind);

// The description of one argument.
class ConsoleArgSpec
{
public:
    ConsoleArgSpec() = default;
    ConsoleArgSpec(int32_t kind, const String& name, int32_t required);
    virtual ~ConsoleArgSpec() = default;
    ConsoleArgSpec(const ConsoleArgSpec&) = default;
    ConsoleArgSpec& operator=(const ConsoleArgSpec&) = default;

    // The value kind.
    int32_t GetKind() const { return m_kind; }
    // The argument's name; may be empty.
    const String& GetName() const { return m_name; }
    // Non-zero when the argument must be given.
    int32_t IsRequired() const { return m_required; }
    // Marks the argument as required.
    void SetRequired() { m_required = 1; }

protected:
    int32_t m_kind = kConsoleUnassigned;
    String m_name;
    int32_t m_required = 1;
};

class ConsoleArgList
{
public:
    // Appends a spec; a required one makes every earlier spec required too. Returns the list.
    ConsoleArgList& Add(int32_t kind, const char* name, int32_t required);

    // The number of specs, which is the most arguments accepted.
    int32_t GetCount() const;
    // The spec at an index in 0..GetCount()-1.
    const ConsoleArgSpec& GetSpec(int32_t index) const;
    // The position after the last required spec.
    int32_t GetRequiredCount() const { return m_requiredCount; }

private:
    DynamicArray<ConsoleArgSpec> m_specs;
    int32_t m_requiredCount = 0;
};
