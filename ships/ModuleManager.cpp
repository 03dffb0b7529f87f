/*
 * Builds carcasses, modules, rockets and rocket parts by name from XML databases held as parsed
 * documents. A request finds the element whose name attribute matches, takes the element's tag as
 * the class to create, loads the object from that element and then narrows it to the type asked
 * for; a failing step logs, drops the object and gives null. A ship description adds a layer on
 * top: it names a carcass and the modules to fit on it. The databases have to be loaded before
 * objects are created from them. The code also keeps a list of holders of floating modules with
 * one shared show flag, which is saved and then applied after loading, and it picks the interface
 * images of carcasses and modules.
 */
#include "ships/ModuleManager.h"

#include "core/ClassFactory.h"
#include "core/ClassRegistry.h"
#include "core/Cp1251.h"
#include "core/GameObject.h"
#include "core/Log.h"
#include "core/Stream.h"
#include "core/XMLAttribute.h"
#include "core/XMLElement.h"
#include "game/Root.h"
#include "gui/GUIApplication.h"
#include "gui/GUITextureManager.h"
#include "gui/GUITextureRect.h"
#include "ships/AbstractModule.h"
#include "ships/BaseModule.h"
#include "ships/hulls/NullCarcass.h"
#include "ships/hulls/ShipCarcass.h"
#include "ships/weapons/RocketCarcass.h"
#include "ships/weapons/RocketDetonator.h"
#include "ships/weapons/RocketSeeker.h"

#include <string>

namespace
{
// The class ids the databases are chosen by.
const ClassID CLSID_BaseCarcass(2);
const ClassID CLSID_RocketCarcass(11);

// Null gives an empty string. Both sides of a name comparison go through here, so names match
// without regard to case, Cyrillic letters of code page 1251 included.
std::string LowerCased(const char* text)
{
    std::string lowered = text != nullptr ? text : "";
    Cp1251::ToLower(lowered);
    return lowered;
}

// True when the element's attribute "name" (spelled so, or in any case) equals the lower-cased name.
bool HasName(const XML::XMLElement& element, const std::string& lowerName, bool attributeCaseSensitive)
{
    // Only the attribute's value is lower-cased here, so the caller has to pass a name that is
    // lower-cased already; the callers do that once before their loops instead of once per
    // element.
    const XML::XMLAttribute* attribute = element.FindAttribute(String("name"), attributeCaseSensitive);
    return attribute != nullptr && LowerCased(attribute->GetValue().c_str()) == lowerName;
}

// A missing document gives an empty text, so the result can go straight into a %s of a log line.
const char* FileNameOf(const XML::XMLDocument* document)
{
    return document != nullptr ? document->GetValue().c_str() : "";
}

} // namespace

ModuleManager::ModuleManager() = default;

ModuleManager::~ModuleManager()
{
    Release();
}

// Shared by the four loaders. An empty file name is refused before anything changes, so the
// database loaded earlier stays. With a real name the old database goes first, so a failed load
// leaves the slot empty, and IsLoaded then answers false. Elements found in the old document must
// not be used after this call.
bool ModuleManager::LoadDatabase(std::unique_ptr<XML::XMLDocument>& database, const char* fileName,
                                 const char* loaderName)
{
    if (fileName == nullptr || fileName[0] == '\0')
        return false;
    database.reset();
    auto document = std::make_unique<XML::XMLDocument>(fileName);
    if (!document->LoadFile())
    {
        LogError("PilotManager::%s('%s'): FAILED to load file - XML reports: '%s'\n", loaderName, fileName,
                 document->GetErrorText());
        return false;
    }
    // Only a document that parsed gets into the slot, so the rest of the class can take a non-null
    // database as a loaded one.
    database = std::move(document);
    return true;
}

bool ModuleManager::LoadCarcassXML(const char* fileName)
{
    return LoadDatabase(m_carcasses, fileName, "LoadCarcassXML");
}

bool ModuleManager::LoadModuleXML(const char* fileName)
{
    return LoadDatabase(m_modules, fileName, "LoadModuleXML");
}

bool ModuleManager::LoadRocketXML(const char* fileName)
{
    return LoadDatabase(m_rockets, fileName, "LoadRocketXML");
}

bool ModuleManager::LoadShipDescriptionsXML(const char* fileName)
{
    return LoadDatabase(m_shipDescriptions, fileName, "LoadShipDescriptionsXML");
}

// True only with all four databases in place; the creation methods don't ask this, each checks
// just the database it needs.
bool ModuleManager::IsLoaded() const
{
    return m_carcasses && m_modules && m_rockets && m_shipDescriptions;
}

void ModuleManager::Release()
{
    m_carcasses.reset();
    m_modules.reset();
    m_rockets.reset();
    m_shipDescriptions.reset();
}

// Looks through the direct children of the root, whatever their tag, and returns the first match,
// so of two elements with the same name the earlier one wins. It logs every failure and is meant
// for names that ought to exist; the FindChildElementByName overloads stay silent and suit a mere
// question. The element belongs to the document and lives no longer than it.
const XML::XMLElement* ModuleManager::FindElementByName(const XML::XMLDocument* document, const char* name)
{
    if (name == nullptr || name[0] == '\0')
    {
        LogError("ModuleManager::FindElementByName - object name is EMPTY\n");
        return nullptr;
    }
    const XML::XMLElement* root = document != nullptr ? document->FirstChildElement() : nullptr;
    if (root == nullptr)
    {
        LogError("ModuleManager::FindElementByName('%s') - file not opened\n", name);
        return nullptr;
    }
    const std::string lowerName = LowerCased(name);
    for (const XML::XMLElement* element = root->FirstChildElement(); element != nullptr;
         element = root->NextChildElement(element))
    {
        // The attribute's own name is matched in any case here, while FindChildElementByName wants
        // it spelled exactly "name".
        if (HasName(*element, lowerName, false))
            return element;
    }
    LogError("ModuleManager::FindElementByName('%s') - element with specified name not found in file '%s'\n",
             name, FileNameOf(document));
    return nullptr;
}

// Narrows the search to one tag, so elements of different classes may share a name. Missing
// arguments give null just as a missing element does, which lets callers pass on the root of an
// empty document unchecked.
const XML::XMLElement* ModuleManager::FindChildElementByName(const XML::XMLNode* parent, const char* tag,
                                                             const char* name)
{
    if (parent == nullptr || tag == nullptr || tag[0] == '\0' || name == nullptr || name[0] == '\0')
        return nullptr;
    const std::string lowerName = LowerCased(name);
    for (const XML::XMLElement* element = parent->FindChildElement(tag, true); element != nullptr;
         element = parent->FindChildElement(element, tag, true))
    {
        if (HasName(*element, lowerName, true))
            return element;
    }
    return nullptr;
}

const XML::XMLElement* ModuleManager::FindChildElementByName(const XML::XMLNode* parent, const char* name)
{
    if (parent == nullptr || name == nullptr || name[0] == '\0')
        return nullptr;
    const std::string lowerName = LowerCased(name);
    for (const XML::XMLElement* element = parent->FirstChildElement(); element != nullptr;
         element = parent->NextChildElement(element))
    {
        if (HasName(*element, lowerName, true))
            return element;
    }
    return nullptr;
}

// Goes back from an object to the element describing it: the class chooses the database, then the
// variable name has to match the tag and the object's name the name attribute. Objects of other
// classes, and those whose database isn't loaded, give null without a log line.
const XML::XMLElement* ModuleManager::FindElementOfObject(const GameObject* object) const
{
    if (object == nullptr)
        return nullptr;
    const XML::XMLDocument* database = nullptr;
    // The tests run in this order so that an object that is both a rocket carcass and a base
    // carcass is looked up among the rockets.
    if (object->IsKindOf(CLSID_RocketCarcass))
        database = m_rockets.get();
    else if (object->IsKindOf(CLSID_BaseCarcass))
        database = m_carcasses.get();
    else if (object->IsKindOf(BaseModule::GetStaticClassID()))
        database = m_modules.get();
    if (database == nullptr)
        return nullptr;
    return FindChildElementByName(database->FirstChildElement(), object->GetVariableName().c_str(),
                                  object->GetName().c_str());
}

void ModuleManager::Kill(GameObject* object)
{
    // Dead and in the trash, which deletes it once nothing holds it.
    object->Kill();
}

// The common first stage of all creation by name. It stops before any cast to a module type and
// before Init, which the callers add as they need. The lookup logs its own reason, so one wrong
// name leaves several log lines, one per level.
GameObject* ModuleManager::CreateGameObject(const XML::XMLDocument* document, const char* name)
{
    if (name == nullptr)
        name = "";
    if (document == nullptr)
    {
        LogError("ModuleManager::CreateGameObject('%s') - XML file not opened!\n", name);
        return nullptr;
    }
    const XML::XMLElement* element = FindElementByName(document, name);
    if (element == nullptr)
    {
        LogError(
            "ModuleManager::CreateGameObject('%s') - element with specified name not found in file '%s'\n",
            name, FileNameOf(document));
        return nullptr;
    }
    // The tag is the class name: it decides which class is created, so an element's tag has to be
    // the name of a registered class derived from GameObject.
    const String& tag = element->GetValue();
    const ClassID classId(tag);
    // Checked before the instance is made, so a tag naming some other class never gets as far as
    // the factory.
    if (!ClassRegistry::Instance().Is_A(GameObject::GetStaticClassID().GetID(), classId.GetID()))
    {
        LogError("ModuleManager::CreateGameObject('%s') - element with specified name is not "
                 "Is_A(CLSID_GameObject): className = '%s'\n",
                 name, tag.c_str());
        return nullptr;
    }
    std::unique_ptr<SerializableObject> instance = ClassFactory::Instance().CreateInstance(classId);
    if (instance == nullptr)
    {
        LogError("ModuleManager::CreateGameObject('%s') - cannot create class instance!\n", name);
        return nullptr;
    }
    // Until the release below, the unique_ptr still owns the instance and deletes it on the early
    // return. After the release a failure has to go through Kill instead.
    GameObject* object = RTTI_cast<GameObject>(instance.get());
    if (object == nullptr)
    {
        LogError("ModuleManager::CreateGameObject('%s') - RTTI_cast<GameObject>(newObject) FAILED!\n", name);
        return nullptr;
    }
    // From here on the object's own reference keeps it; the trash deletes it when it dies.
    static_cast<void>(instance.release());
    // The name is stored lower-cased, whatever case the caller or the XML used, and it is set
    // before the properties are read.
    object->SetName(LowerCased(name).c_str());
    if (!object->LoadFromXML(element))
    {
        LogError(
            "ModuleManager::CreateGameObject('%s'): FAILED to load properties from XML (XML reports: '%s')\n",
            name, document->GetErrorText());
        Kill(object);
        return nullptr;
    }
    return object;
}

// Second stage, for classes derived from AbstractModule: the cast, then Init, which runs only once
// the properties are loaded. Whoever gets a non-null result has an initialised object; on failure
// the object is killed here, so the caller has nothing to clean up.
AbstractModule* ModuleManager::CreateObject(const XML::XMLDocument* document, const char* name)
{
    GameObject* object = CreateGameObject(document, name);
    // CreateGameObject copes with null by itself; the replacement here is for the %s of the
    // messages below.
    if (name == nullptr)
        name = "";
    if (object == nullptr)
    {
        LogError("ModuleManager::CreateObject('%s') - game object not created!\n", name);
        return nullptr;
    }
    auto* module = RTTI_cast<AbstractModule>(object);
    if (module == nullptr)
    {
        LogError("ModuleManager::CreateObject('%s') - RTTI_cast<AbstractModule>(newObject) FAILED!\n", name);
        Kill(object);
        return nullptr;
    }
    if (!module->Init())
    {
        LogError("ModuleManager::CreateObject('%s'): FAILED to InitModule!\n", name);
        Kill(object);
        return nullptr;
    }
    return module;
}

// Third stage: the database may hold elements of any GameObject class, so the result still has to
// prove to be a BaseModule. One that isn't is killed, though it was created and initialised
// without error. CreateCarcass and CreateRocket follow the same pattern with their own database
// and type.
BaseModule* ModuleManager::CreateModule(const char* name)
{
    AbstractModule* object = CreateObject(m_modules.get(), name);
    if (name == nullptr)
        name = "";
    if (object == nullptr)
    {
        LogError("ModuleManager::CreateModule('%s') - module not created\n", name);
        return nullptr;
    }
    auto* module = RTTI_cast<BaseModule>(object);
    if (module == nullptr)
    {
        LogError("ModuleManager::CreateModule('%s') - module is not BaseModule\n", name);
        Kill(object);
        return nullptr;
    }
    return module;
}

BaseCarcass* ModuleManager::CreateCarcass(const char* name)
{
    AbstractModule* object = CreateObject(m_carcasses.get(), name);
    if (name == nullptr)
        name = "";
    if (object == nullptr)
    {
        LogError("ModuleManager::CreateCarcass('%s') - module not created\n", name);
        return nullptr;
    }
    auto* carcass = RTTI_cast<BaseCarcass>(object);
    if (carcass == nullptr)
    {
        LogError("ModuleManager::CreateCarcass('%s') - module is not BaseCarcass\n", name);
        Kill(object);
        return nullptr;
    }
    return carcass;
}

RocketCarcass* ModuleManager::CreateRocket(const char* name)
{
    AbstractModule* object = CreateObject(m_rockets.get(), name);
    if (name == nullptr)
        name = "";
    if (object == nullptr)
    {
        LogError("ModuleManager::CreateRocket('%s') - module not created\n", name);
        return nullptr;
    }
    auto* rocket = RTTI_cast<RocketCarcass>(object);
    if (rocket == nullptr)
    {
        LogError("ModuleManager::CreateRocket('%s') - module is not RocketCarcass\n", name);
        Kill(object);
        return nullptr;
    }
    return rocket;
}

// Rocket parts come from the rocket database too, but skip the AbstractModule cast and Init of the
// other path, so this method gives them their UniqID itself. That happens last, after the class
// test, so a rejected object gets none here.
GameObject* ModuleManager::CreateRocketPart(const char* name, const ClassID& kind)
{
    GameObject* object = CreateGameObject(m_rockets.get(), name);
    if (name == nullptr)
        name = "";
    if (object == nullptr)
    {
        LogError("ModuleManager::CreateObject('%s') - game object not created!\n", name);
        return nullptr;
    }
    if (!object->IsKindOf(kind))
    {
        LogError("ModuleManager::CreateObject('%s') - RTTI_cast<%s>(newObject) FAILED!\n", name,
                 kind.GetName().c_str());
        Kill(object);
        return nullptr;
    }
    object->AssignUID();
    return object;
}

// The cast needs no test of its own because CreateRocketPart has checked the object against the
// same class id; null passes through unchanged.
template <class Part> Part* ModuleManager::CreateObject(const char* name)
{
    return static_cast<Part*>(CreateRocketPart(name, Part::GetStaticClassID()));
}

// The template's body is visible only in this source file, so each part type used elsewhere needs
// its instantiation here; without it the program fails to link.
template RocketDetonator* ModuleManager::CreateObject<RocketDetonator>(const char* name);
template RocketSeeker* ModuleManager::CreateObject<RocketSeeker>(const char* name);

// Takes a ship name to a fitted hull: description, then carcass, then modules. A name without a
// description is tried as a carcass name and gives that hull with nothing attached here. Only a
// missing hull makes the call fail; a module that can't be made or attached is logged and skipped,
// so the ship may come back with fewer modules than described.
BaseCarcass* ModuleManager::CreateCarcassFromDesc(const char* shipName)
{
    if (shipName == nullptr)
        shipName = "";
    if (m_shipDescriptions == nullptr)
    {
        LogError("ModuleManager::CreateCarcassFromDesc('%s') - XML file not opened!\n", shipName);
        return nullptr;
    }
    if (shipName[0] == '\0')
    {
        LogError("ModuleManager::CreateCarcassFromDesc() - shipName is EMPTY!\n");
        return nullptr;
    }
    const String name = LowerCased(shipName).c_str();
    // The description read last is kept, so building several ships of one kind in a row reads it
    // once. The comparison uses the lower-cased name, so letter case alone doesn't cause another
    // read.
    if (!(name == m_descriptionCache.GetName()))
    {
        // Read into a local first: when loading fails, the cached description stays whole and the
        // fallback below leaves it alone.
        ShipDescription description(name.c_str());
        if (!description.StoredVariable::LoadFromXML(m_shipDescriptions->FirstChildElement()))
        {
            if (BaseCarcass* hull = CreateCarcass(shipName))
                return hull;
            LogError("ModuleManager::CreateCarcassFromDesc('%s') - description or carcass with some name not "
                     "found!\n",
                     shipName);
            return nullptr;
        }
        m_descriptionCache.Assign(description);
    }
    // The name and the module list below come from the cached description, so nothing called
    // before their last use may replace the cache.
    const String& carcassName = m_descriptionCache.GetCarcassName();
    BaseCarcass* hull = CreateCarcass(carcassName.c_str());
    if (hull == nullptr)
    {
        LogError("ModuleManager::CreateCarcassFromDesc('%s') - cannot create carcass '%s'!\n", shipName,
                 carcassName.c_str());
        return nullptr;
    }
    auto* ship = RTTI_cast<ShipCarcass>(hull);
    if (ship == nullptr)
    {
        // A carcass of another kind is still a valid result. The message appears only when the
        // description lists modules, which would otherwise vanish without a trace.
        if (!m_descriptionCache.GetModules().empty())
            LogError(
                "ModuleManager::CreateCarcassFromDesc('%s') - carcass '%s' is no ship: modules cannot be "
                "attached to it\n",
                shipName, carcassName.c_str());
        return hull;
    }
    for (const String& moduleName : m_descriptionCache.GetModules())
    {
        BaseModule* module = CreateModule(moduleName.c_str());
        if (module == nullptr)
        {
            LogError("ModuleManager::CreateCarcassFromDesc('%s') - cannot create module '%s'!\n", shipName,
                     moduleName.c_str());
            continue;
        }
        if (!ship->AttachModule(module, nullptr, true))
        {
            LogError(
                "ModuleManager::CreateCarcassFromDesc('%s') - cannot attach module '%s' to carcass '%s'!\n",
                shipName, moduleName.c_str(), carcassName.c_str());
            // A refused module has no ship to hold it, so it is killed here; the loop then goes on
            // with the next one.
            Kill(module);
        }
    }
    return ship;
}

// The module is set before Init, so Init already finds the holder filled. A missing module means
// no holder is made at all.
NullCarcass* ModuleManager::CreateNullCarcass(const char* moduleName)
{
    BaseModule* module = CreateModule(moduleName);
    if (module == nullptr)
    {
        LogError("ModuleManager::CreateNullCarcass('%s') - module not created!\n",
                 moduleName != nullptr ? moduleName : "");
        return nullptr;
    }
    auto* holder = new NullCarcass();
    holder->SetModule(module);
    holder->Init();
    return holder;
}

// Run before the list is searched, counted or walked, so that the code after it meets live holders
// only.
void ModuleManager::DropDeadFloatingModules()
{
    // A reference that meets its holder dead lets go of it.
    m_floatingModules.remove_if([](GameObjectRef& holder) { return holder.Get() == nullptr; });
}

// Nothing checks for a holder already listed: added twice it counts as two, and
// RemoveFloatingModule takes out one entry per call.
void ModuleManager::AddFloatingModule(NullCarcass* holder)
{
    m_floatingModules.emplace_back(holder);
}

// With dead entries dropped first, no entry answers null, so a null holder is never found.
// RemoveFloatingModule relies on the same order.
bool ModuleManager::IsFloatingModule(NullCarcass* holder)
{
    DropDeadFloatingModules();
    for (GameObjectRef& listed : m_floatingModules)
    {
        if (listed.Get() == holder)
            return true;
    }
    return false;
}

bool ModuleManager::RemoveFloatingModule(NullCarcass* holder)
{
    DropDeadFloatingModules();
    for (auto listed = m_floatingModules.begin(); listed != m_floatingModules.end(); ++listed)
    {
        if (listed->Get() == holder)
        {
            m_floatingModules.erase(listed);
            return true;
        }
    }
    return false;
}

// Forgets the holders without killing them; the show flag keeps its value.
void ModuleManager::ClearFloatingModules()
{
    m_floatingModules.clear();
}

int32_t ModuleManager::GetFloatingModuleCount()
{
    DropDeadFloatingModules();
    return static_cast<int32_t>(m_floatingModules.size());
}

// Stores the flag and applies it at once to the holders listed now. A holder added later isn't
// touched until the next call.
void ModuleManager::SetShowFloatingModules(bool show)
{
    m_showFloatingModules = show ? 1 : 0;
    DropDeadFloatingModules();
    for (GameObjectRef& listed : m_floatingModules)
    {
        // The cast holds because AddFloatingModule accepts only NullCarcass, and the pointer is
        // live because of the purge above. Neither Register nor HideSign may take the visited
        // entry off the list, as the loop still stands on it.
        auto* holder = static_cast<NullCarcass*>(listed.Get());
        if (show)
            holder->Register();
        else
            holder->HideSign();
    }
}

// Saving and loading share this one method, so the two directions can't drift apart; a new field
// added here is both written and read. The list of holders is not part of this record.
bool ModuleManager::TransferShowFlag(StreamTransfer& transfer)
{
    return transfer.TransferInt32(m_showFloatingModules);
}

bool ModuleManager::SaveState(StreamOut& out)
{
    StreamTransfer transfer(out);
    return TransferShowFlag(transfer);
}

// Only reads the flag. The holders keep their present look until PostLoad applies it, so PostLoad
// has to come after this and after the holders are listed.
bool ModuleManager::LoadState(StreamIn& in)
{
    StreamTransfer transfer(in);
    return TransferShowFlag(transfer);
}

bool ModuleManager::PostLoad()
{
    SetShowFloatingModules(m_showFloatingModules != 0);
    return true;
}

// Asks with the silent search first, so a name missing from one database isn't logged as an error.
// Carcasses come before modules: a name found in both gives the carcass, and if creating that
// fails the modules aren't tried. Rockets aren't searched, and an unknown name gives null.
AbstractModule* ModuleManager::CreateCarcassOrModule(const char* name)
{
    for (const XML::XMLDocument* database : {m_carcasses.get(), m_modules.get()})
    {
        if (database != nullptr && FindChildElementByName(database->FirstChildElement(), name) != nullptr)
            return CreateObject(database, name);
    }
    return nullptr;
}

// The class only decides the image folder: base carcasses use the carcass images, everything else
// the module images.
std::unique_ptr<GUITextureRect> ModuleManager::GetObjectImage(const AbstractModule* object,
                                                              int32_t sizeIndex) const
{
    if (object == nullptr)
        return nullptr;
    if (object->IsKindOf(CLSID_BaseCarcass))
        return GetCarcassImage(object->GetFlatImage().c_str(), sizeIndex);
    return GetModuleImage(object->GetFlatImage().c_str(), sizeIndex);
}

// Gives null without a name, a GUI or its texture manager, so callers have to expect no image.
std::unique_ptr<GUITextureRect> ModuleManager::CreateSizedImage(const char* kindFolder, const char* name,
                                                                int32_t sizeIndex)
{
    if (name == nullptr || name[0] == '\0')
        return nullptr;
    GUIApplication* gui = Root::GetGUIApplication();
    GUITextureManager* textures = gui != nullptr ? gui->GetTextureManager() : nullptr;
    if (textures == nullptr)
        return nullptr;
    int32_t size = 0;
    String folder;
    if (sizeIndex >= 0 && sizeIndex <= 3)
    {
        // Indexes 0 to 3 give 32, 64, 128 and 256. For the module folder, index 1 and the name
        // "gun", the files are INTERFACE\MODULE\64\gun.dds and INTERFACE\image_64.tuv. Any other
        // index leaves the size 0 and the folder empty, so the name alone has to carry the path,
        // and the coordinates come from image_0.tuv.
        size = 32 << sizeIndex;
        folder.Format("%s%d\\", kindFolder, size);
    }
    const String textureFile = folder + name + ".dds";
    String coordFile;
    coordFile.Format("INTERFACE\\image_%d.tuv", size);
    return textures->CreateTextureRect(textureFile.c_str(), coordFile.c_str(), size, size, false, 0, 0);
}

std::unique_ptr<GUITextureRect> ModuleManager::GetModuleImage(const char* name, int32_t sizeIndex) const
{
    return CreateSizedImage("INTERFACE\\MODULE\\", name, sizeIndex);
}

std::unique_ptr<GUITextureRect> ModuleManager::GetCarcassImage(const char* name, int32_t sizeIndex) const
{
    return CreateSizedImage("INTERFACE\\CARCASS\\", name, sizeIndex);
}
