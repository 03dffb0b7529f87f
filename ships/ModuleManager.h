#pragma once
// The factory that turns a name into a working object of the ship subsystem. It
// owns the four XML databases of "DATA\GAME" (hulls, modules, rockets with their
// detonators and seekers, ship descriptions), finds the element of a name
// without regard to case, makes an object of the class the element's tag names
// through the class registry, reads its stored variables from the element and
// initialises it. It also hands out the interface pictures of modules and hulls.
//
// A database is a document whose first element is the root; each child of the
// root describes one object: its tag is the class, its "name" attribute (the
// attribute's own name in any case) the object's name, its children the
// object's stored variables.
//
// Every create operation answers a new object carrying one reference for the
// caller, or null; a half-made object is killed (dead, in the trash) before
// null is answered.
//
// It also keeps the list of the holders of modules floating in space, and whether
// they show their sign; the flag is its whole save record (int32).

#include "core/GameObjectRef.h"
#include "core/Serializable.h"
#include "core/XMLDocument.h"
#include "ships/ShipDescription.h"

#include <cstdint>
#include <list>
#include <memory>

class AbstractModule;
class BaseCarcass;
class BaseModule;
class NullCarcass;
class GameObject;
class RocketCarcass;
class GUITextureRect;
class StreamTransfer;

namespace XML
{
class XMLElement;
class XMLNode;
} // namespace XML

class ModuleManager : public Serializable
{
public:
    ModuleManager();
    // Releases the databases.
    ~ModuleManager() override;
    ModuleManager(const ModuleManager&) = delete;
    ModuleManager& operator=(const ModuleManager&) = delete;

    // Each loads its database from the file, replacing the one it held; a document that does not
    // load is logged with the reader's error text, the database is then absent and the answer false.
    // A null or empty name answers false without a log entry.
    bool LoadCarcassXML(const char* fileName);
    bool LoadModuleXML(const char* fileName);
    bool LoadRocketXML(const char* fileName);
    bool LoadShipDescriptionsXML(const char* fileName);
    // True when all four databases are loaded.
    bool IsLoaded() const;
    // Deletes the four databases.
    void Release();

    // The databases; null while absent.
    const XML::XMLDocument* GetCarcassDatabase() const { return m_carcasses.get(); }
    const XML::XMLDocument* GetModuleDatabase() const { return m_modules.get(); }
    const XML::XMLDocument* GetRocketDatabase() const { return m_rockets.get(); }
    const XML::XMLDocument* GetShipDescriptionDatabase() const { return m_shipDescriptions.get(); }

    // The child of the document's root whose "name" attribute (the attribute's name in any case)
    // equals the name without regard to case; null and logged when the name is empty, the
    // document or its root is missing, or no child matches.
    static const XML::XMLElement* FindElementByName(const XML::XMLDocument* document, const char* name);
    // The first child element of parent whose tag is exactly tag and whose attribute "name" (so
    // spelled) equals the name without regard to case; null without a log entry when there is none
    // or the parent, the tag or the name is missing or empty.
    static const XML::XMLElement* FindChildElementByName(const XML::XMLNode* parent, const char* tag,
                                                         const char* name);
    // The same over every child element, whatever its tag.
    static const XML::XMLElement* FindChildElementByName(const XML::XMLNode* parent, const char* name);
    // The database element of an existing object by its record tag and name: rocket hulls in the
    // rocket database, other hulls in the carcass database, fitted modules in the module database;
    // null for any other object.
    const XML::XMLElement* FindElementOfObject(const GameObject* object) const;

    // An object of the class the named element's tag names, with the lower-cased name and the
    // element's variables; not initialised.
    GameObject* CreateGameObject(const XML::XMLDocument* document, const char* name);
    // CreateGameObject, then the object must be a module or hull, then Init.
    AbstractModule* CreateObject(const XML::XMLDocument* document, const char* name);
    // A fitted module from the module database.
    BaseModule* CreateModule(const char* name);
    // A hull from the carcass database.
    BaseCarcass* CreateCarcass(const char* name);
    // A rocket hull from the rocket database.
    RocketCarcass* CreateRocket(const char* name);
    // A detonator or seeker of the rocket database (Part is RocketDetonator or RocketSeeker): the
    // object must be of that kind, and gets an id but no Init.
    template <class Part> Part* CreateObject(const char* name);
    // A module of the module database put into space in a new floating holder.
    NullCarcass* CreateNullCarcass(const char* moduleName);
    // A hull with the modules of the ship description of that name (any case), each fitted at the
    // first free place that fits, with the attach-type test; a module that cannot be made or fitted
    // is logged and left out. A name that is no description gives the plain hull of that name.
    // The description read last is kept, so building one ship type again reads it once.
    BaseCarcass* CreateCarcassFromDesc(const char* shipName);
    // From the carcass database when it holds the name, else from the module database when that
    // does; null without a log entry when neither does.
    AbstractModule* CreateCarcassOrModule(const char* name);

    // The object's "flat_image" picture: a hull picture for hulls, else a module picture.
    std::unique_ptr<GUITextureRect> GetObjectImage(const AbstractModule* object, int32_t sizeIndex) const;
    // The picture of that name at size index 0 to 3 (32 to 256 pixels square) from
    // "INTERFACE\MODULE\<size>\" or "INTERFACE\CARCASS\<size>\" under the texture folder; another
    // index asks for the bare name at 0 by 0. Null for a missing name or without a GUI texture
    // manager.
    std::unique_ptr<GUITextureRect> GetModuleImage(const char* name, int32_t sizeIndex) const;
    std::unique_ptr<GUITextureRect> GetCarcassImage(const char* name, int32_t sizeIndex) const;
    // The picture "<kindFolder><size>\<name>.dds" with the coordinate file "INTERFACE\image_<size>.tuv"
    // for the size index (0 to 3: 32 to 256 pixels); any other index gives no size folder and size
    // 0. Null for an empty name or without the GUI's texture manager.
    static std::unique_ptr<GUITextureRect> CreateSizedImage(const char* kindFolder, const char* name,
                                                            int32_t sizeIndex);

    // The floating holders. Each walk first lets go of the holders that died.
    void AddFloatingModule(NullCarcass* holder);
    bool IsFloatingModule(NullCarcass* holder);
    bool RemoveFloatingModule(NullCarcass* holder);
    void ClearFloatingModules();
    int32_t GetFloatingModuleCount();
    // Stores the flag and shows (registers) or hides the sign of every listed holder.
    void SetShowFloatingModules(bool show);
    bool GetShowFloatingModules() const { return m_showFloatingModules != 0; }

    // The show flag, one int32 in both directions.
    bool SaveState(StreamOut& out) override;
    bool LoadState(StreamIn& in) override;
    // Applies the loaded flag to the listed holders; true.
    bool PostLoad() override;

private:
    // Lets go of the holders that died.
    void DropDeadFloatingModules();
    bool TransferShowFlag(StreamTransfer& transfer);

    static bool LoadDatabase(std::unique_ptr<XML::XMLDocument>& database, const char* fileName,
                             const char* loaderName);
    // Kills an object made here that cannot be handed out.
    static void Kill(GameObject* object);
    // CreateObject's work for a rocket part of the class.
    GameObject* CreateRocketPart(const char* name, const ClassID& kind);

    std::unique_ptr<XML::XMLDocument> m_carcasses;
    std::unique_ptr<XML::XMLDocument> m_modules;
    std::unique_ptr<XML::XMLDocument> m_rockets;
    std::unique_ptr<XML::XMLDocument> m_shipDescriptions;
    ShipDescription m_descriptionCache{""};
    int32_t m_showFloatingModules = 1;
    std::list<GameObjectRef> m_floatingModules;
};
