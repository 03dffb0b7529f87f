#pragma once
// The ordered set of the stored variables of one object or record. It is a
// stored variable itself (kind 13), so records nest: a nested record's
// variables are read from the children of its own element and saved in place.
// Its own name is the tag of the element that holds its variables.
//
// Stream record: the records of its variables, in the order they were added;
// nothing of its own.

#include "core/DynamicArray.h"
#include "core/StoredVariable.h"

class VarStruct : public StoredVariable
{
public:
    // An empty record.
    VarStruct() = default;
    // Copies the variables' values from a record of the same layout (AssignFrom).
    VarStruct& operator=(const VarStruct& other);

    int GetType() const override { return kVarStruct; }
    // Saves every variable in order; false at the first failure.
    bool Save(StreamOut& out) override;
    // Loads every variable in order; false at the first failure, the later ones untouched.
    bool Load(StreamIn& in) override;
    // LoadFromXML with the record's own element.
    bool ReadXML(const XML::XMLElement* element) override;
    // Stores the default of every variable.
    void StoreDefault() override;
    // Restores the default of every variable.
    void RestoreDefault() override;
    // The record's own names for StoreDefault and RestoreDefault.
    void StoreDefaults() { StoreDefault(); }
    void RestoreDefaults() { RestoreDefault(); }
    // Copies the has-default flag, then each variable from the one at the same place in other;
    // logs and copies no variable when the counts differ.
    void AssignFrom(const StoredVariable& other) override;

    // Called when every variable was read from element; its result is that of the whole read.
    // True in the base; records finish their set-up from the values just read.
    virtual bool OnLoaded(const XML::XMLElement& element);

    // Appends a variable of the owning object (not owned here); a non-null name becomes the
    // variable's XML name, null keeps the name it has. The order of the calls is the order of
    // the records in a save.
    void AddVariable(StoredVariable& variable, const char* name);
    // Takes the variable out of the record (a part the object deletes before itself).
    void RemoveVariable(const StoredVariable& variable);
    // Reads every variable from its child of element, in order: false for a null element or at
    // the first variable that fails (the later ones keep their values); else OnLoaded's result.
    bool LoadFromXML(const XML::XMLElement* element);

    // The number of variables added.
    int GetVariableCount() const { return m_variables.GetSize(); }

private:
    DynamicArray<StoredVariable*> m_variables; // observed; members of the owning object
};
