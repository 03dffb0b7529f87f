/*
 * Moves the values of stored variables between memory, XML and streams. The codec overloads are
 * chosen by value type, which lets the StoredValue template save and load any kind with the same
 * three calls. Kinds held as element text go through ContentText, which tells an element without
 * content (the value is reset) from one whose children hold no text (the read fails and the value
 * stays); vectors and colours use attributes instead. Ids need one more step: wherever one is
 * taken over by plain copying, the UniqID counter is raised explicitly.
 */
#include "core/StoredVariables.h"

#include "core/Stream.h"
#include "core/XMLElement.h"

namespace
{
// Finds the text an element holds: true with text null for an element without content,
// true with the first text child's value, false for a null element or one whose children
// include no text (a comment alone, say).
bool ContentText(const XML::XMLElement* element, const String*& text)
{
    text = nullptr;
    if (element == nullptr)
        return false;
    // No content counts as success with a null text, so the callers can set their empty value
    // instead of keeping the old one.
    if (element->GetChildCount() == 0)
        return true;
    // Later text children are ignored: a comment followed by the text "5" gives "5".
    for (int i = 0; i < element->GetChildCount(); ++i)
    {
        const XML::XMLNode* child = element->GetChild(i);
        if (child->GetType() == XML::XMLNode::kTextNode)
        {
            text = &child->GetValue();
            return true;
        }
    }
    return false;
}

// The value of the attribute named exactly so; empty when there is none.
String AttributeText(const XML::XMLElement& element, const char* name)
{
    const XML::XMLAttribute* attribute = element.FindAttribute(name, true);
    return attribute != nullptr ? attribute->GetValue() : String();
}

// A missing attribute, an empty one and one without a number all give 0, so callers that must tell
// them apart have to look at the attribute itself.
float AttributeFloat(const XML::XMLElement& element, const char* name)
{
    return AttributeText(element, name).ToFloat();
}

// The leading hexadecimal number of the text as "%x" reads it: blanks, an optional sign, an
// optional "0x", then hex digits, wrapping at 32 bits; 0 when there is no number.
uint32_t ReadHex(const String& text)
{
    const char* p = text.c_str();
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r')
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    // The prefix is skipped only before a hex digit; p[2] is looked at only once p[1] has matched,
    // so the test stays within the terminated text.
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && HexDigitValue(p[2]) >= 0)
        p += 2;
    uint32_t value = 0;
    // Bits shifted past 32 are lost, so "1FF000000" gives 0xFF000000.
    for (; HexDigitValue(*p) >= 0; ++p)
        value = value * 16u + static_cast<uint32_t>(HexDigitValue(*p));
    // The subtraction is unsigned and wraps: "-1" gives 0xFFFFFFFF.
    return negative ? 0u - value : value;
}

struct StandardColor
{
    const char* name;
    Color color;
};

// Names must be in upper case, because ReadXML converts the attribute's text to upper case before
// it compares.
constexpr StandardColor kStandardColors[] = {
    {"BLACK", Color(0.0f, 0.0f, 0.0f, 1.0f)},  {"WHITE", Color(1.0f, 1.0f, 1.0f, 1.0f)},
    {"GRAY", Color(0.5f, 0.5f, 0.5f, 1.0f)},   {"RED", Color(1.0f, 0.0f, 0.0f, 1.0f)},
    {"GREEN", Color(0.0f, 1.0f, 0.0f, 1.0f)},  {"BLUE", Color(0.0f, 0.0f, 1.0f, 1.0f)},
    {"YELLOW", Color(1.0f, 1.0f, 0.0f, 1.0f)},
};

constexpr Color kWhite(1.0f, 1.0f, 1.0f, 1.0f);

} // namespace

namespace StoredValueCodec
{
bool Write(StreamOut& out, int32_t value)
{
    return out.WriteInt32(value);
}

bool Write(StreamOut& out, float value)
{
    return out.WriteFloat(value);
}

// Also carries the has-default flag that opens each record, since the template passes it as a
// bool.
bool Write(StreamOut& out, bool value)
{
    return out.WriteBool(value);
}

bool Write(StreamOut& out, const String& value)
{
    return out.WriteString(value);
}

// Stops at the first coordinate that fails, so a failed write can leave part of the vector in the
// stream.
bool Write(StreamOut& out, const Vector3& value)
{
    return out.WriteFloat(value.x) && out.WriteFloat(value.y) && out.WriteFloat(value.z);
}

bool Write(StreamOut& out, const Color& value)
{
    return out.WriteFloat(value.r) && out.WriteFloat(value.g) && out.WriteFloat(value.b) &&
           out.WriteFloat(value.a);
}

bool Write(StreamOut& out, const UniqID& value)
{
    return out.WriteUInt32(value.Get());
}

bool Write(StreamOut& out, const ClassID& value)
{
    return out.WriteInt32(value.GetID());
}

bool Read(StreamIn& in, int32_t& target)
{
    return in.ReadInt32(target);
}

bool Read(StreamIn& in, float& target)
{
    return in.ReadFloat(target);
}

bool Read(StreamIn& in, bool& target)
{
    return in.ReadBool(target);
}

// Read into a local, because ReadString may already have resized its String when the characters
// fail to arrive; the target must keep its old text then.
bool Read(StreamIn& in, String& target)
{
    String text;
    if (!in.ReadString(text))
        return false;
    target = text;
    return true;
}

// The local keeps a vector whole: if z cannot be read, the new x and y are dropped too.
bool Read(StreamIn& in, Vector3& target)
{
    Vector3 value;
    if (!(in.ReadFloat(value.x) && in.ReadFloat(value.y) && in.ReadFloat(value.z)))
        return false;
    target = value;
    return true;
}

bool Read(StreamIn& in, Color& target)
{
    Color value;
    if (!(in.ReadFloat(value.r) && in.ReadFloat(value.g) && in.ReadFloat(value.b) && in.ReadFloat(value.a)))
        return false;
    target = value;
    return true;
}

bool Read(StreamIn& in, UniqID& target)
{
    uint32_t id = 0;
    if (!in.ReadUInt32(id))
        return false;
    // A saved 0 is a successful read that does not clear an id the target already holds. Other ids
    // go through Set, which also moves the counter.
    if (id != 0)
        target.Set(id);
    return true;
}

bool Read(StreamIn& in, ClassID& target)
{
    int32_t id = 0;
    if (!in.ReadInt32(id))
        return false;
    target = ClassID(id);
    return true;
}
} // namespace StoredValueCodec

bool StoredInt::ReadXML(const XML::XMLElement* element)
{
    const String* text = nullptr;
    if (!ContentText(element, text))
        return false;
    // "0x10" gives 16, "010" gives 8 and "12abc" gives 12; text without a number gives 0 and still
    // counts as read.
    m_value = text != nullptr ? text->ToInt() : 0;
    return true;
}

bool StoredFloat::ReadXML(const XML::XMLElement* element)
{
    const String* text = nullptr;
    if (!ContentText(element, text))
        return false;
    m_value = text != nullptr ? text->ToFloat() : 0.0f;
    return true;
}

bool StoredBool::ReadXML(const XML::XMLElement* element)
{
    const String* text = nullptr;
    if (!ContentText(element, text))
        return false;
    // Only the first character decides: "10" is true, while "yes" and text with a leading blank
    // are false.
    const char first = text != nullptr ? text->c_str()[0] : '\0';
    m_value = first == 't' || first == 'T' || first == '1';
    return true;
}

bool StoredString::ReadXML(const XML::XMLElement* element)
{
    const String* text = nullptr;
    if (!ContentText(element, text))
        return false;
    m_value = text != nullptr ? *text : String();
    return true;
}

// Only a null element fails. The attribute test counts attributes without checking their names:
// with content and x="1", z="3" and an unrelated third attribute, the result is (1, 0, 3).
bool StoredVector3::ReadXML(const XML::XMLElement* element)
{
    if (element == nullptr)
        return false;
    // A missing coordinate reads as 0, as "%f" of an empty text does.
    if (element->GetChildCount() > 0 && element->GetAttributeCount() >= 3)
        m_value = Vector3(AttributeFloat(*element, "x"), AttributeFloat(*element, "y"),
                          AttributeFloat(*element, "z"));
    else
        m_value = Vector3();
    return true;
}
bool StoredColor::ReadXML(const XML::XMLElement* element)
{
    if (element == nullptr)
        return false;
    // Tested before any name is looked up, so an element whose single attribute is "std" becomes
    // white whatever colour it names.
    if (element->GetAttributeCount() < 4)
    {
        m_value = kWhite;
        return true;
    }
    if (element->FindAttribute("std", true) != nullptr)
    {
        String name = AttributeText(*element, "std");
        name.TrimChar(' ');
        name.ToUpper();
        // An unknown name matches nothing and leaves the current colour in place, with the read
        // still reported as done.
        for (const StandardColor& standard : kStandardColors)
        {
            if (name == standard.name)
                m_value = standard.color;
        }
        return true;
    }
    if (element->FindAttribute("hex", true) != nullptr)
    {
        // "FFFF0000" is opaque red; the six digits "FF0000" leave the top byte 0 and so give red
        // with alpha 0.
        m_value.FromARGB(ReadHex(AttributeText(*element, "hex")));
        return true;
    }
    // An empty "a" makes the whole colour white, but a missing one passes this test and is read as
    // alpha 0 below.
    const XML::XMLAttribute* alpha = element->FindAttribute("a", true);
    if (alpha != nullptr && alpha->GetValue().IsEmpty())
    {
        m_value = kWhite;
        return true;
    }
    m_value = Color(AttributeFloat(*element, "r"), AttributeFloat(*element, "g"),
                    AttributeFloat(*element, "b"), AttributeFloat(*element, "a"));
    return true;
}

bool StoredUniqID::ReadXML(const XML::XMLElement* element)
{
    const String* text = nullptr;
    if (!ContentText(element, text))
        return false;
    // The two zero cases differ: an empty element replaces the id with 0, while the text "0"
    // leaves the current id alone.
    if (text == nullptr)
        m_value = UniqID();
    else if (const auto id = static_cast<uint32_t>(text->ToInt()); id != 0)
        m_value.Set(id);
    return true;
}

void StoredUniqID::StoreDefault()
{
    StoredValue::StoreDefault();
    // The base method copies the id by assignment, so the counter is raised here, after the
    // default has its new id.
    UniqID::RaiseCounter(m_default.Get());
}

void StoredUniqID::RestoreDefault()
{
    StoredValue::RestoreDefault();
    UniqID::RaiseCounter(m_value.Get());
}

void StoredUniqID::AssignFrom(const StoredVariable& other)
{
    // When the base method refuses the assignment it copies nothing, and the calls below then use
    // the ids this variable already held.
    StoredValue::AssignFrom(other);
    UniqID::RaiseCounter(m_value.Get());
    UniqID::RaiseCounter(m_default.Get());
}

bool StoredClassID::ReadXML(const XML::XMLElement* element)
{
    const String* text = nullptr;
    if (!ContentText(element, text))
        return false;
    m_value = ClassID(text != nullptr ? text->ToInt() : 0);
    return true;
}
