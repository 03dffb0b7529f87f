#pragma once
// The kinds of stored variable: a value of one type with its default, saved as
// the has-default flag (int32), the value and the default.
//
// | kind | class          | value, as saved                          | initial default |
// |    1 | StoredInt      | int32                                    | 0               |
// |    2 | StoredFloat    | IEEE single                              | 0.0             |
// |    3 | StoredBool     | int32 0 or 1                             | false           |
// |    4 | StoredString   | String record (int32 length, characters) | empty           |
// |    6 | StoredVector3  | x, y, z singles                          | (0, 0, 0)       |
// |   10 | StoredColor    | r, g, b, a singles                       | white           |
// |   11 | StoredUniqID   | uint32                                   | 0               |
// |   12 | StoredClassID  | int32                                    | class id 0      |

#include "core/ClassID.h"
#include "core/Color.h"
#include "core/StoredVariable.h"
#include "core/String.h"
#include "core/UniqID.h"
#include "core/Vector3.h"

#include <cstdint>

// How each value type goes through a stream. A failed read leaves the target as it was;
// a UniqID of 0 read from a stream keeps the current id, any other id raises the counter.
namespace StoredValueCodec
{
bool Write(StreamOut& out, int32_t value);
bool Write(StreamOut& out, float value);
bool Write(StreamOut& out, bool value);
bool Write(StreamOut& out, const String& value);
bool Write(StreamOut& out, const Vector3& value);
bool Write(StreamOut& out, const Color& value);
bool Write(StreamOut& out, const UniqID& value);
bool Write(StreamOut& out, const ClassID& value);
bool Read(StreamIn& in, int32_t& target);
bool Read(StreamIn& in, float& target);
bool Read(StreamIn& in, bool& target);
bool Read(StreamIn& in, String& target);
bool Read(StreamIn& in, Vector3& target);
bool Read(StreamIn& in, Color& target);
bool Read(StreamIn& in, UniqID& target);
bool Read(StreamIn& in, ClassID& target);
} // namespace StoredValueCodec

// What every kind but VarStruct shares: the value, the default and their record.
template <class T, StoredVariable::Kind K> class StoredValue : public StoredVariable
{
public:
    int GetType() const override { return K; }

    // The value.
    const T& Get() const { return m_value; }
    // Replaces the value.
    void Set(const T& value) { m_value = value; }
    // The default (the initial default until one is stored).
    const T& GetDefault() const { return m_default; }

    bool Save(StreamOut& out) override
    {
        return StoredValueCodec::Write(out, m_hasDefault) && StoredValueCodec::Write(out, m_value) &&
               StoredValueCodec::Write(out, m_default);
    }

    bool Load(StreamIn& in) override
    {
        SetXMLElement(nullptr);
        // All three are attempted, so that a record keeps its length even when one field fails.
        const bool flagRead = StoredValueCodec::Read(in, m_hasDefault);
        const bool valueRead = StoredValueCodec::Read(in, m_value);
        const bool defaultRead = StoredValueCodec::Read(in, m_default);
        return flagRead && valueRead && defaultRead;
    }

    void StoreDefault() override
    {
        m_hasDefault = true;
        m_default = m_value;
    }

    void RestoreDefault() override { m_value = m_default; }

    void AssignFrom(const StoredVariable& other) override
    {
        if (!CanAssignFrom(other))
            return;
        // Each kind number belongs to exactly one of these classes.
        const auto& source = static_cast<const StoredValue&>(other);
        m_hasDefault = source.m_hasDefault;
        m_value = source.m_value;
        m_default = source.m_default;
    }

protected:
    StoredValue(const T& value, const T& initialDefault) : m_value(value), m_default(initialDefault) {}

    T m_value;
    T m_default;
};

// Read from its element's text with "%i": decimal, 0x hexadecimal or 0 octal; 0 for an empty
// element or text that is no number.
class StoredInt final : public StoredValue<int32_t, StoredVariable::kInt>
{
public:
    explicit StoredInt(int32_t value) : StoredValue(value, 0) {}
    bool ReadXML(const XML::XMLElement* element) override;
};

// Read from its element's text as a decimal number; 0 for an empty element.
class StoredFloat final : public StoredValue<float, StoredVariable::kFloat>
{
public:
    explicit StoredFloat(float value) : StoredValue(value, 0.0f) {}
    bool ReadXML(const XML::XMLElement* element) override;
};

// Read from its element's text: true when it begins with 't', 'T' or '1'; false for an
// empty element.
class StoredBool final : public StoredValue<bool, StoredVariable::kBool>
{
public:
    explicit StoredBool(bool value) : StoredValue(value, false) {}
    bool ReadXML(const XML::XMLElement* element) override;
};

// Read from its element's text unchanged; empty for an empty element.
class StoredString final : public StoredValue<String, StoredVariable::kString>
{
public:
    explicit StoredString(const String& value) : StoredValue(value, String()) {}
    bool ReadXML(const XML::XMLElement* element) override;
};

// Read from the attributes "x", "y" and "z" of an element that has content and at least three
// attributes; (0, 0, 0) for any other element.
class StoredVector3 final : public StoredValue<Vector3, StoredVariable::kVector3>
{
public:
    explicit StoredVector3(const Vector3& value) : StoredValue(value, Vector3()) {}
    bool ReadXML(const XML::XMLElement* element) override;
};

// Read from the attributes of an element with at least four: "std" names a standard colour,
// else "hex" holds 0xAARRGGBB, else "r", "g", "b" and "a" (white when "a" is empty); white for
// an element with fewer attributes.
class StoredColor final : public StoredValue<Color, StoredVariable::kColor>
{
public:
    explicit StoredColor(const Color& value) : StoredValue(value, Color(1.0f, 1.0f, 1.0f, 1.0f)) {}
    bool ReadXML(const XML::XMLElement* element) override;
};

// Read from its element's text with "%i"; 0 in the text keeps the current id, an empty
// element gives 0 (no object). Every id taken in raises the UniqID counter past it.
class StoredUniqID final : public StoredValue<UniqID, StoredVariable::kUniqID>
{
public:
    explicit StoredUniqID(const UniqID& value) : StoredValue(value, UniqID()) {}
    bool ReadXML(const XML::XMLElement* element) override;
    // As for every kind, and each id copied raises the counter past it.
    void StoreDefault() override;
    void RestoreDefault() override;
    void AssignFrom(const StoredVariable& other) override;
};

// Read from its element's text as a number with "%i" (not a class name); class id 0 for an
// empty element. Some records keep a plain bit set in it.
class StoredClassID final : public StoredValue<ClassID, StoredVariable::kClassID>
{
public:
    explicit StoredClassID(const ClassID& value) : StoredValue(value, ClassID(0)) {}
    bool ReadXML(const XML::XMLElement* element) override;
};
