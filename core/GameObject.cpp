/*
 * Gives world objects their identity, their saved record and their link to an XML description.
 * SaveState and LoadState must keep the same order of separator, variables and name, since the
 * record is read back sequentially. GetXMLElement looks up the element on demand, while
 * FindXMLElement searches a parent's children by tag and name. The search and trash layers are
 * joined only when Root has a LayerManager.
 */
#include "core/GameObject.h"

#include "core/Cp1251.h"
#include "core/Log.h"
#include "core/Stream.h"
#include "core/XMLAttribute.h"
#include "core/XMLDocument.h"
#include "core/XMLElement.h"
#include "engine/LayerId.h"
#include "engine/LayerManager.h"
#include "game/Root.h"
#include "ships/ModuleManager.h"

#include <string>

namespace
{
std::string Lowered(const char* text)
{
    // A null text counts as empty, as a std::string cannot be built from a null pointer.
    std::string lowered = text != nullptr ? text : "";
    Cp1251::ToLower(lowered);
    return lowered;
}
} // namespace

GameObject::GameObject() : LayerItem(LAYER_GAMEOBJECT), RefCounted(1), m_name("no_name")
{
    if (LayerManager* layers = Root::GetLayerManager())
        layers->AddToLayer(LAYER_GAMEOBJECT_SEARCH, *this);
    // The id comes first and has no XML name: it is saved, never read from a description.
    AddVariable(m_uniqID, "");
}

GameObject::~GameObject() = default;

const ClassID& GameObject::GetStaticClassID()
{
    return CLSID_GameObject;
}

bool GameObject::IsKindOf(const ClassID& id) const
{
    return id == CLSID_GameObject || SerializableObject::IsKindOf(id);
}

bool GameObject::SaveState(StreamOut& out)
{
    if (!WriteSeparator(out))
        return false;
    if (!VarStruct::Save(out))
        return false;
    return out.WriteString(m_name.GetString());
}

bool GameObject::LoadState(StreamIn& in)
{
    // A failure at the separator or in the variables returns before the name is touched, so the
    // object keeps its old one.
    if (!ReadSeparator(in))
        return false;
    if (!VarStruct::Load(in))
        return false;
    String name;
    const bool nameRead = in.ReadString(name);
    m_name = name;
    return nameRead;
}

bool GameObject::AssignUID()
{
    m_uniqID.Set(UniqID::Next());
    return true;
}

void GameObject::MoveToTrash()
{
    if (LayerManager* layers = Root::GetLayerManager())
        layers->AddToLayer(LAYER_GAMETRASH, *this);
}

const XML::XMLElement* GameObject::GetXMLElement()
{
    // The qualified call reads the stored element; an unqualified one would come back into this
    // override without end. While the element stays null, each call looks again.
    if (StoredVariable::GetXMLElement() == nullptr)
    {
        if (const ModuleManager* modules = Root::Find<ModuleManager>())
            SetXMLElement(modules->FindElementOfObject(this));
    }
    return StoredVariable::GetXMLElement();
}

const XML::XMLElement* GameObject::FindXMLElement(const XML::XMLNode* parent)
{
    if (parent == nullptr)
        return nullptr;
    const String& tag = GetVariableName();
    const std::string name = Lowered(m_name.c_str());
    // Elements without a name attribute are passed over and the first match wins; "Rocket" matches
    // "ROCKET", as both sides are lowered.
    for (const XML::XMLElement* element = parent->FindChildElement(tag, false); element != nullptr;
         element = parent->FindChildElement(element, tag, false))
    {
        const XML::XMLAttribute* attribute = element->FindAttribute(String("name"), false);
        if (attribute != nullptr && Lowered(attribute->GetValue().c_str()) == name)
            return element;
    }
    const XML::XMLDocument* document = parent->GetDocument();
    LogError("GameObject::FindXMLElement() - объект '%s' (XMLNode='%s') не найден в файле '%s'!\n",
             m_name.c_str(), tag.c_str(), document != nullptr ? document->GetValue().c_str() : "");
    return nullptr;
}

GameObject* GameObject::FromLayerItem(LayerItem* item)
{
    return item != nullptr ? item->AsGameObject() : nullptr;
}
