#pragma once
// Conditions a special action may name on the levels of other actions a pilot
// holds: at least, at most, or a parent action of a level. They are read from
// the action's "prerequisites" element, copied and saved with the action; the
// pilot's action set does not evaluate them yet.
//
// Record of a prerequisite: the separator, the action type name (string), the
// level (int32). Record of the container: the count (int32), then each
// prerequisite as its class id and its record.

#include "core/Serializable.h"
#include "core/SerializableObject.h"
#include "core/String.h"

#include <cstdint>
#include <memory>
#include <vector>

class PilotSpecialActions;

namespace XML
{
class XMLElement;
}

class AbstractPrerequisite : public SerializableObject
{
public:
    static const ClassID& GetStaticClassID();
    bool IsKindOf(const ClassID& id) const override;

    bool SaveState(StreamOut& out) override;
    bool LoadState(StreamIn& in) override;
    virtual std::unique_ptr<AbstractPrerequisite> Clone() const = 0;
    // Whether the pilot's actions meet the condition.
    virtual bool Test(const PilotSpecialActions& actions) const = 0;
    // Reads "specialActionType" and "specialActionLevel"; false (logged) when either is missing
    // or holds no text.
    virtual bool InitParams(const XML::XMLElement* element) = 0;

    const String& GetActionTypeName() const { return m_actionTypeName; }
    int32_t GetLevel() const { return m_level; }

protected:
    // InitParams with the class name its messages carry.
    bool ReadParams(const XML::XMLElement* element, const char* className);
    // True when the pilot holds the action of the type name at the level or above.
    bool HoldsAtLevel(const PilotSpecialActions& actions) const;

    String m_actionTypeName;
    int32_t m_level = 0;
};

// Met when the pilot holds the action at the level or above.
class AtLeast : public AbstractPrerequisite
{
public:
    static const ClassID& GetStaticClassID();
    const ClassID& GetClassID() const override { return GetStaticClassID(); }
    bool IsKindOf(const ClassID& id) const override;
    std::unique_ptr<AbstractPrerequisite> Clone() const override { return std::make_unique<AtLeast>(*this); }
    bool Test(const PilotSpecialActions& actions) const override;
    bool InitParams(const XML::XMLElement* element) override { return ReadParams(element, "AtLeast"); }
};

// Met when the pilot does not hold the action or holds it at the level or below.
class AtMost : public AbstractPrerequisite
{
public:
    static const ClassID& GetStaticClassID();
    const ClassID& GetClassID() const override { return GetStaticClassID(); }
    bool IsKindOf(const ClassID& id) const override;
    std::unique_ptr<AbstractPrerequisite> Clone() const override { return std::make_unique<AtMost>(*this); }
    bool Test(const PilotSpecialActions& actions) const override;
    bool InitParams(const XML::XMLElement* element) override { return ReadParams(element, "AtMost"); }
};

// The action this one grows from: met as AtLeast is.
class Parent : public AbstractPrerequisite
{
public:
    static const ClassID& GetStaticClassID();
    const ClassID& GetClassID() const override { return GetStaticClassID(); }
    bool IsKindOf(const ClassID& id) const override;
    std::unique_ptr<AbstractPrerequisite> Clone() const override { return std::make_unique<Parent>(*this); }
    bool Test(const PilotSpecialActions& actions) const override;
    bool InitParams(const XML::XMLElement* element) override { return ReadParams(element, "Parent"); }
};

class PrerequisitesContainer : public Serializable
{
public:
    PrerequisitesContainer() = default;
    // Copies every prerequisite with its Clone.
    PrerequisitesContainer(const PrerequisitesContainer& other);
    PrerequisitesContainer& operator=(const PrerequisitesContainer& other);

    // The count, then each prerequisite with its class id.
    bool SaveState(StreamOut& out) override;
    // Replaces the list with the records read; false for a count the stream cannot hold, for an
    // entry that cannot be made or is no prerequisite (the later ones are still read).
    bool LoadState(StreamIn& in) override;
    // Replaces the list with the children of a "prerequisites" element, each made by its tag;
    // false (logged) for another element or at the first child that is no prerequisite.
    virtual bool InitPrerequisites(const XML::XMLElement* element);

    const std::vector<std::unique_ptr<AbstractPrerequisite>>& GetPrerequisites() const
    {
        return m_prerequisites;
    }

private:
    std::vector<std::unique_ptr<AbstractPrerequisite>> m_prerequisites;
};
