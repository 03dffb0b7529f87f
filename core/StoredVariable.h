#pragma once
// A declared field of an object or record that comes from the object's XML
// description and goes into its saves. Each variable knows its XML name, how to
// read itself from its element, how to save and load itself, and a default
// value. The kinds are in StoredVariables.h; VarStruct gathers them.
//
// Stream record of every kind but VarStruct: the has-default flag (int32), the
// value, the default, each value field by field in fixed-width little-endian.

#include "core/String.h"

class StreamIn;
class StreamOut;

namespace XML
{
class XMLElement;
class XMLNode;
} // namespace XML

class StoredVariable
{
public:
    // The kind numbers; 5, 7, 8 and 9 are not used.
    enum Kind : int
    {
        kInt = 1,
        kFloat = 2,
        kBool = 3,
        kString = 4,
        kVector3 = 6,
        kColor = 10,
        kUniqID = 11,
        kClassID = 12,
        kVarStruct = 13,
    };

    // A variable belongs to the object that declares it and is never copied with it;
    // AssignFrom copies values between variables.
    StoredVariable(const StoredVariable&) = delete;
    StoredVariable& operator=(const StoredVariable&) = delete;
    virtual ~StoredVariable() = default;

    // The kind number.
    virtual int GetType() const = 0;
    // Writes the record; false at the first failed write.
    virtual bool Save(StreamOut& out) = 0;
    // Reads the record; false when any field could not be read (the others are still read).
    virtual bool Load(StreamIn& in) = 0;
    // Takes the value from the variable's own element; false when the element does not hold
    // a value of the kind (the value is then unchanged).
    virtual bool ReadXML(const XML::XMLElement* element) = 0;
    // Makes the value the default and sets the has-default flag.
    virtual void StoreDefault() = 0;
    // Sets the value back to the default (whether one was stored or not).
    virtual void RestoreDefault() = 0;
    // The element found by the last LoadFromXML; null before it and after a Load.
    virtual const XML::XMLElement* GetXMLElement();
    // Copies flag, value and default from a variable of the same kind; logs and copies nothing
    // for itself or a variable of another kind.
    virtual void AssignFrom(const StoredVariable& other) = 0;
    // The child element of parent whose tag is the variable's name, without regard to case;
    // null when there is none.
    virtual const XML::XMLElement* FindXMLElement(const XML::XMLNode* parent);

    // Reads the variable from its element under parent: true at once for a variable without
    // a name; false for a null parent or a missing element; else the result of ReadXML.
    bool LoadFromXML(const XML::XMLNode* parent);

    // The XML name (for a VarStruct, the tag of the element that holds its variables);
    // empty when the variable is not read from XML.
    const String& GetVariableName() const { return m_name; }
    // Sets the XML name; empty keeps the variable out of XML reading.
    void SetVariableName(const char* name) { m_name = name; }
    // True once a default was stored (or copied or loaded as stored).
    bool HasDefault() const { return m_hasDefault; }
    // Clears the has-default flag, keeping the default's value.
    void ClearHasDefault() { m_hasDefault = false; }

protected:
    StoredVariable() = default;

    // Remembers the element that GetXMLElement gives from now on.
    void SetXMLElement(const XML::XMLElement* element) { m_element = element; }
    // True when other can be assigned to this variable: not itself and of the same kind;
    // otherwise logs why not.
    bool CanAssignFrom(const StoredVariable& other) const;

    bool m_hasDefault = false; // saved as an int32 0 or 1

private:
    const XML::XMLElement* m_element = nullptr; // observed; owned by its document
    String m_name;
};
