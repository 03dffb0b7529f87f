// Feeds arbitrary bytes to the ship's full and minimal records (the first byte
// chooses which) on a ship of this target's own class, made from a small carcass
// and module database: the arrays, attachment records, effect lists, restorers
// and the modules fitted by name. A ship whose record loads is ticked, saved and
// loaded again into a fresh ship, which must succeed; every ship then goes.

#include "core/ClassFactory.h"
#include "core/ClassRegistry.h"
#include "core/MemoryStream.h"
#include "engine/LayerId.h"
#include "engine/LayerManager.h"
#include "fuzz/ScratchRoot.h"
#include "game/GameSession.h"
#include "ships/BaseModule.h"
#include "ships/ModuleManager.h"
#include "ships/SystemModule.h"
#include "ships/hulls/ShipCarcass.h"
#include "ships/physics/CollisionManager.h"
#include "tools/imd/ShipMeshes.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

namespace
{
class FuzzShip final : public ShipCarcass
{
public:
    FuzzShip() : ShipCarcass("FuzzShip") { SetVariableName("FuzzShip"); }
    static const ClassID& GetStaticClassID()
    {
        static const ClassID id(9920);
        return id;
    }
    const ClassID& GetClassID() const override { return GetStaticClassID(); }
    bool IsKindOf(const ClassID& id) const override
    {
        return id == GetStaticClassID() || ShipCarcass::IsKindOf(id);
    }
    bool SaveState(StreamOut& out) override { return ShipCarcass::SaveState(out); }
    bool LoadState(StreamIn& in) override { return ShipCarcass::LoadState(in); }
    bool MinimalSaveState(StreamOut& out) override { return ShipCarcass::MinimalSaveState(out); }
    bool MinimalLoadState(StreamIn& in) override { return ShipCarcass::MinimalLoadState(in); }
};

// A module of the id, a kind of its registered parent.
template <int32_t Id, int32_t HasMesh, class Base = BaseModule> class FuzzModule final : public Base
{
public:
    FuzzModule() : Base("FuzzModule") { this->SetVariableName(ClassID(Id).GetName().c_str()); }
    static const ClassID& GetStaticClassID()
    {
        static const ClassID id(Id);
        return id;
    }
    const ClassID& GetClassID() const override { return GetStaticClassID(); }
    bool IsKindOf(const ClassID& id) const override { return ClassRegistry::Instance().Is_A(id.GetID(), Id); }
    int32_t HasAttachMesh() const override { return HasMesh; }
};

const ClassRegistrar kFuzzShipRow(9920, "FuzzShip", 3);
const ClassFactoryRegistrar kFuzzShipCreator(ClassID(9920), &CreateNew<FuzzShip>);
const ClassRegistrar kFuzzGunRow(9921, "FuzzGun", 16);
const ClassFactoryRegistrar kFuzzGunCreator(ClassID(9921), &CreateNew<FuzzModule<9921, 1>>);
const ClassRegistrar kFuzzPodRow(9922, "FuzzPod", 21);
const ClassFactoryRegistrar kFuzzPodCreator(ClassID(9922), &CreateNew<FuzzModule<9922, 1>>);
const ClassRegistrar kFuzzSystemRow(9923, "FuzzSystem", 25);
const ClassFactoryRegistrar kFuzzSystemCreator(ClassID(9923), &CreateNew<FuzzModule<9923, 0, SystemModule>>);

void WriteMesh(const std::filesystem::path& folder, const char* name, const ImdWriter::Mesh& mesh)
{
    const std::vector<uint8_t> bytes = ImdWriter::Write(mesh);
    std::ofstream(folder / "DATA" / "OBJECT" / (std::string(name) + ".imd"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string Module(const char* tag, const char* name, const char* mesh)
{
    return std::string("<") + tag + " name=\"" + name + "\"><short_name>" + name +
           "</short_name><hint/><short_desc/><long_desc/><mesh_name>" + mesh +
           "</mesh_name><flat_image/><hit_points>5</hit_points><mass>1</mass><disable_trade>0</disable_trade>"
           "<cost>1</cost><attach_type>ALL_SHIPS</attach_type></" +
           tag + ">";
}

ModuleManager* SetUpWorld()
{
    const std::filesystem::path& folder = ScratchRoot::MakeFolder("ship");
    std::filesystem::create_directories(folder / "DATA" / "OBJECT");
    WriteMesh(folder, "fighter_a", ImdWriter::FighterMesh());
    WriteMesh(folder, "biggun_a", ImdWriter::BigGunMesh());
    WriteMesh(folder, "launcher_a", ImdWriter::LauncherMesh());
    std::ofstream(folder / "carcasses.xml")
        << "<Carcasses><FuzzShip name=\"ship\"><short_name>Ship</short_name><hint/><short_desc/><long_desc/>"
           "<mesh_name>fighter_a</mesh_name><flat_image/><hit_points>100</hit_points><mass>10</mass>"
           "<disable_trade>0</disable_trade><cost>1</cost><EPR>10</EPR><explosion_script/><silence>1</"
           "silence>"
           "<work_sound/><max_energy>50</max_energy><energy_restore>5</energy_restore><max_speed>100</"
           "max_speed>"
           "<maneurability>1</maneurability><steering_power>1</steering_power><sensor_resolution>1"
           "</sensor_resolution><sensor_length>1000</sensor_length><threat>1</threat><mapping_name/>"
           "<engine_sound/><engine_start_sound/><HolderProperties><big_guns>1</big_guns><small_guns>2"
           "</small_guns><rockets>1</rockets><systems>3</systems><turrets>1</turrets></HolderProperties>"
           "</FuzzShip></Carcasses>";
    std::ofstream(folder / "modules.xml")
        << "<Modules>" << Module("FuzzGun", "cannon", "biggun_a") << Module("FuzzPod", "pod", "launcher_a")
        << Module("FuzzSystem", "scanner", "") << "</Modules>";
    ScratchRoot::Mount();
    LayerManager* layers = g_Root->Set(std::make_unique<LayerManager>());
    for (const int32_t id : {LAYER_GAMEOBJECT, LAYER_GAMEOBJECT_SEARCH, LAYER_GAMETRASH, LAYER_GAMECARCAS})
        layers->CreateLayer(id, nullptr, nullptr, false, id == LAYER_GAMEOBJECT, id == LAYER_GAMEOBJECT);
    g_Root->Set(std::make_unique<CollisionManager>());
    ModuleManager* modules = g_Root->Set(std::make_unique<ModuleManager>());
    modules->LoadCarcassXML("carcasses.xml");
    modules->LoadModuleXML("modules.xml");
    return modules;
}

bool Load(ShipCarcass& ship, StreamIn& in, bool minimal)
{
    return minimal ? ship.MinimalLoadState(in) : ship.LoadState(in);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static ModuleManager* modules = SetUpWorld();
    // A ship's record is a few kilobytes; larger inputs only make longer lists to read.
    if (size < 1 || size > 1u << 16)
        return 0;
    const bool minimal = (data[0] & 1) != 0;
    MemoryStream in(0);
    in.Write(data + 1, static_cast<unsigned>(size - 1));
    auto* ship = static_cast<ShipCarcass*>(modules->CreateCarcass("ship"));
    if (ship != nullptr && Load(*ship, in, minimal))
    {
        ship->PostLoad();
        ship->SetEnginePower(0.5f);
        ship->TakeDamage(30.0f, 1, nullptr, nullptr, nullptr);
        ship->Update(1.0f / 30.0f);
        MemoryStream saved(0);
        if (!(minimal ? ship->MinimalSaveState(saved) : ship->SaveState(saved)))
            __builtin_trap();
        auto* copy = static_cast<ShipCarcass*>(modules->CreateCarcass("ship"));
        if (copy == nullptr || !Load(*copy, saved, minimal))
            __builtin_trap();
        copy->Kill();
    }
    if (ship != nullptr)
        ship->Kill();
    EmptyGameTrash();
    return 0;
}
