#pragma once
// The root of everything that lives in the game world and can be saved. A game
// object carries a program-wide UniqID by which others refer to it in saves and
// scripts, a name, its stored variables, a place in the layers that update it,
// and a reference count with a dead flag. Game objects are never deleted
// directly: they die, move to the trash layer, and are deleted there once
// nothing refers to them.
//
// The descriptions of rockets, carcasses and modules live in the module
// manager's databases; an object of those kinds that knows no element of its
// own takes its element from there.

#include "core/HashString.h"
#include "core/RefCounted.h"
#include "core/SerializableObject.h"
#include "core/StoredVariables.h"
#include "core/UniqID.h"
#include "core/VarStruct.h"
#include "engine/LayerItem.h"

class GameObject : public SerializableObject, public LayerItem, public RefCounted, public VarStruct
{
public:
    // Alive with the creator's reference, id 0, named "no_name", in LAYER_GAMEOBJECT and
    // LAYER_GAMEOBJECT_SEARCH.
    GameObject();
    ~GameObject() override;

    static const ClassID& GetStaticClassID();
    const ClassID& GetClassID() const override { return GetStaticClassID(); }
    bool IsKindOf(const ClassID& id) const override;
    UniqID GetUniqID() const override { return m_uniqID.Get(); }

    // Writes the separator, the variables (the id first) and the name; false at the first failure.
    bool SaveState(StreamOut& out) override;
    // Reads what SaveState wrote; the loaded id raises the id counter. The name is taken even
    // when its read fails; returns the result of that last read.
    bool LoadState(StreamIn& in) override;
    // Gives the object the next id of the counter; true.
    virtual bool AssignUID();
    // The reduced save form for subclasses; the full record here.
    virtual bool MinimalSaveState(StreamOut& out) { return GameObject::SaveState(out); }
    // The reduced load form for subclasses; the full record here.
    virtual bool MinimalLoadState(StreamIn& in) { return GameObject::LoadState(in); }
    // Sets the name.
    virtual void SetName(const char* name) { m_name = name; }
    const HashString& GetName() const { return m_name; }

    // Adds the object to the trash layer; it stays in its other layers.
    void MoveToTrash() override;

    // The element the variables were last read from; while there is none, the object's element
    // in the module manager's databases, remembered once found.
    const XML::XMLElement* GetXMLElement() override;

    // The child of parent with the record's tag whose "name" attribute is the object's name
    // (without regard to case); null (logged) when there is none.
    const XML::XMLElement* FindXMLElement(const XML::XMLNode* parent) override;

    // The game object a layer item belongs to; null for other items.
    static GameObject* FromLayerItem(LayerItem* item);
    GameObject* AsGameObject() override { return this; }

private:
    StoredUniqID m_uniqID{UniqID()};
    HashString m_name;
};
