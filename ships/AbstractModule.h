#pragma once
// The root of every hull and every fitted part of a ship. It carries what they
// all share and what the interface shows of them: texts, picture and mesh
// names, hit points, mass, price and technology. All of it is stored
// variables, so one element of the module manager's databases describes an
// object completely; every keyed child must be present in that element.

#include "core/Color.h"
#include "core/GameObject.h"
#include "core/HashString.h"

#include <cstdint>
#include <span>

class Inventory;

// Where an object comes from.
enum Technology : int32_t
{
    TECHNOLOGY_HUMAN = 0,
    TECHNOLOGY_ALIEN = 1,
    TECHNOLOGY_BERSERK = 2,
    TECHNOLOGY_PRECURSER = 3,
};

// One row of a table of words read from XML.
struct WordValue
{
    const char* name;
    int32_t value;
};

// The word table of the "technology" text.
std::span<const WordValue> GetTechnologyWords();
// Reads the child element of that name as text (empty when it is missing), upper-cases it without
// trimming and stores the value of the first row whose name equals it exactly; an unlisted word
// leaves the value as it was.
void ReadWordChild(const XML::XMLElement& element, const char* childName, std::span<const WordValue> table,
                   int32_t& value);

class AbstractModule : public GameObject
{
public:
    // Named after the argument, which is also the short name until the description is read.
    explicit AbstractModule(const char* name);

    static const ClassID& GetStaticClassID();
    const ClassID& GetClassID() const override { return GetStaticClassID(); }
    bool IsKindOf(const ClassID& id) const override;

    // Every concrete class saves and loads its own state.
    bool SaveState(StreamOut& out) override = 0;
    bool LoadState(StreamIn& in) override = 0;
    bool MinimalSaveState(StreamOut& out) override = 0;
    bool MinimalLoadState(StreamIn& in) override = 0;

    // Gives the object its id and full hit points; false (nothing else done) when the id cannot
    // be given.
    virtual bool Init();
    // Told after a saved game's objects were all loaded and linked; true.
    virtual bool OnStateLoaded() { return true; }
    virtual float GetMass() const { return m_mass.Get(); }
    virtual void SetMass(float mass) { m_mass.Set(mass); }
    // Told by a hold that takes the object in or hands it out; nothing here.
    virtual void OnStored(Inventory* /*inventory*/) {}
    virtual void OnTakenOut(Inventory* /*inventory*/) {}

    // Takes the technology word once the variables are read; true.
    bool OnLoaded(const XML::XMLElement& element) override;

    // A hull steps its body and a fitted part works on its ship in the second pass alone; what a
    // hull does after the positions of the tick is the collision pass's, which runs after the
    // layers.
    int32_t GetUpdatePasses() const final { return kUpdatePass2; }
    void UpdatePass1(float) final {}
    void UpdatePass3(float) final {}

    // The standard interface colour of the object's kind.
    const Color& GetKindColor() const;
    // The type of the reference points a module of that class hangs on; "UNKNOWN" for any other
    // class and for no module.
    static HashString GetRefPointType(const AbstractModule* module);

    // Replace the text of "short_name", "short_desc", "long_desc" or "mesh_name".
    void SetShortName(const char* text) { m_shortName.Set(text); }
    void SetShortDesc(const char* text) { m_shortDesc.Set(text); }
    void SetLongDesc(const char* text) { m_longDesc.Set(text); }
    void SetMeshName(const char* text) { m_meshName.Set(text); }

    const String& GetShortName() const { return m_shortName.Get(); }
    const String& GetHint() const { return m_hint.Get(); }
    const String& GetShortDesc() const { return m_shortDesc.Get(); }
    const String& GetLongDesc() const { return m_longDesc.Get(); }
    const String& GetMeshName() const { return m_meshName.Get(); }
    const String& GetFlatImage() const { return m_flatImage.Get(); }
    float GetHitPoints() const { return m_hitPoints.Get(); }
    void SetHitPoints(float hitPoints) { m_hitPoints.Set(hitPoints); }
    float GetMaxHitPoints() const { return m_maxHitPoints.Get(); }
    void SetMaxHitPoints(float hitPoints) { m_maxHitPoints.Set(hitPoints); }
    int32_t GetCost() const { return m_cost.Get(); }
    bool IsTradeDisabled() const { return m_tradeDisabled.Get(); }
    int32_t GetTechnology() const { return m_technology.Get(); }

private:
    StoredFloat m_hitPoints{0.0f};
    StoredString m_shortName;
    StoredString m_hint{String()};
    StoredString m_shortDesc{String()};
    StoredString m_longDesc{String()};
    StoredString m_meshName{String()};
    StoredString m_flatImage{String()};
    StoredFloat m_maxHitPoints{0.0f};
    StoredFloat m_mass{0.0f};
    StoredInt m_cost{0};
    StoredBool m_tradeDisabled{false};
    StoredInt m_technology{TECHNOLOGY_HUMAN};
};
