#include "triggers/Trigger.h"

#include "core/CellMap.h"
#include "core/ClassRegistry.h"
#include "core/Stream.h"
#include "engine/Layer.h"
#include "engine/LayerId.h"
#include "engine/LayerManager.h"
#include "engine/MeshObject.h"
#include "forces/GameTeam.h"
#include "forces/PilotHolder.h"
#include "forces/ShipFlight.h"
#include "game/ObjectLinkResolver.h"
#include "game/Root.h"
#include "pilots/GamePilot.h"
#include "ships/hulls/ShipCarcass.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

namespace
{
const ClassRegistrar kTriggerRow(58, "Trigger", 0);
const ClassID CLSID_Trigger(58);

Trigger::EventReceiver& Receiver()
{
    static Trigger::EventReceiver receiver;
    return receiver;
}

// The team whose name is the ship's side; null for a ship without pilot, flight, group or team.
const GameTeam* TeamOf(ShipCarcass& ship)
{
    GamePilot* pilot = ship.GetPilot();
    return pilot != nullptr ? pilot->GetTeam() : nullptr;
}

// Whether the spheres overlap; touching ones do.
bool Touching(const BoundingSphere& a, const BoundingSphere& b)
{
    const float reach = a.radius + b.radius;
    return (a.centre - b.centre).LengthSq() <= reach * reach;
}

// What the side walk counts of a ship in its place.
bool IsLiveAndActive(const ShipCarcass& ship)
{
    return !ship.IsDead() && ship.IsActive();
}

// The carcass's outer sphere in the world as it is now.
BoundingSphere WorldSphereOf(BaseCarcass& carcass)
{
    BoundingSphere sphere;
    if (const MeshObject* mesh = carcass.GetMesh())
        mesh->GetOwnWorldSphere(sphere);
    else
        sphere.centre = carcass.GetPosition();
    return sphere;
}

// What tells that a mesh moved (its world spheres fell due), or was made or deleted (every one
// is in LAYER_ALLMESHOBJECTS); none without that layer, when a made or deleted mesh cannot be told.
using MeshesMark = std::pair<uint64_t, uint64_t>;
std::optional<MeshesMark> CurrentMeshesMark()
{
    LayerManager* layers = Root::Find<LayerManager>();
    const Layer* meshes = layers != nullptr ? layers->GetLayer(LAYER_ALLMESHOBJECTS) : nullptr;
    if (meshes == nullptr)
        return std::nullopt;
    return MeshesMark{MeshObject::GetWorldSpheresStamp(), meshes->GetContentStamp()};
}

// The carcasses' world spheres while a poll walks the triggers: a ship is looked at by many
// triggers of one poll, and nothing the walk itself does moves it; only the scripts an event runs
// may. They are kept by mesh, as a carcass may change or lose its mesh, and all go at once when a
// mesh moved or was made or deleted (a new one may take a gone one's address) since they were
// last checked: as each poll starts and after each event (Trigger::RaiseEvent). While nothing
// moves, they are kept from one poll to the next.
class KeptSpheres
{
public:
    // Keeps from now on, or stops; the setting before.
    bool SetKeeping(bool keep)
    {
        const bool before = m_keeping;
        m_keeping = keep;
        return before;
    }
    bool IsKeeping() const { return m_keeping; }
    // Drops what is kept when a mesh changed since the last check, or when that cannot be told.
    void Check()
    {
        const std::optional<MeshesMark> now = CurrentMeshesMark();
        if (!now || now != m_checked)
        {
            ++m_stamp;
            m_spheres.Clear();
        }
        m_checked = now;
    }
    // Moves whenever what is kept is dropped.
    uint64_t Stamp() const { return m_stamp; }
    BoundingSphere Of(BaseCarcass& carcass)
    {
        const MeshObject* mesh = carcass.GetMesh();
        if (!m_keeping || mesh == nullptr)
            return WorldSphereOf(carcass);
        const auto key = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(mesh));
        if (const BoundingSphere* kept = m_spheres.Find(key))
            return *kept;
        return m_spheres.Get(key) = WorldSphereOf(carcass);
    }

private:
    CellMap<BoundingSphere> m_spheres;
    // Past the 0 the kept ship lists start from.
    uint64_t m_stamp = 1;
    bool m_keeping = false;
    std::optional<MeshesMark> m_checked;
};

KeptSpheres& Spheres()
{
    static KeptSpheres spheres;
    return spheres;
}
} // namespace

// The ships a kept walk goes through, in its order: a side's in the carcass layer's order, or a
// flight's members' in member order. While a poll keeps spheres, their spheres, all placed when
// the first is asked for and dropped with the kept spheres (a ship without a mesh is placed live).
class TriggerShipList
{
public:
    void Add(ShipCarcass& ship) { m_ships.push_back(&ship); }
    size_t Size() const { return m_ships.size(); }
    ShipCarcass* At(size_t place) const { return m_ships[place]; }

    // The first place from `from` on whose ship's overlap with the sphere (1, else 0) differs from
    // unlike and whose ship counts (asked only there), with that overlap; Size() when none.
    template <class Counts>
    size_t FindUnlike(size_t from, const BoundingSphere& sphere, int32_t unlike, int32_t& overlap,
                      Counts counts)
    {
        // Nothing the walk does moves a ship, so whether spheres are kept is asked once. The
        // overlap is written once at the end: a write through the reference at every step would
        // make each step read the list again.
        const bool kept = SpheresKept();
        const size_t size = m_ships.size();
        int32_t hit = overlap;
        size_t place = from;
        while (place < size)
        {
            // A whole block of placed ships of which none can end the walk is passed at once.
            if (kept && place % kBlock == 0 && place + kBlock <= size)
            {
                const Block& block = m_blocks[place / kBlock];
                if (block.allPlaced && !block.AnyUnlike(sphere, unlike))
                {
                    hit = unlike;
                    place += kBlock;
                    continue;
                }
            }
            hit = Touching(kept ? PlacedSphere(place) : WorldSphereOf(*m_ships[place]), sphere) ? 1 : 0;
            if (hit != unlike && counts(*m_ships[place]))
                break;
            ++place;
        }
        overlap = hit;
        return place;
    }

private:
    static constexpr size_t kBlock = 8;
    // The placed spheres of kBlock ships in a row, each part of them in a row of its own, so
    // that a walk tests a block's ships together.
    struct Block
    {
        float x[kBlock];
        float y[kBlock];
        float z[kBlock];
        float radius[kBlock];
        bool placed[kBlock];
        bool allPlaced;

        // Whether some ship's overlap with the sphere differs from unlike. Each ship is tested as
        // Touching tests it, step for step, so the answers agree; the ships are counted rather
        // than asked one by one, so the test takes no branch per ship.
        bool AnyUnlike(const BoundingSphere& sphere, int32_t unlike) const
        {
            int32_t touching = 0;
            for (size_t k = 0; k < kBlock; ++k)
            {
                const float reach = radius[k] + sphere.radius;
                const float dx = x[k] - sphere.centre.x;
                const float dy = y[k] - sphere.centre.y;
                const float dz = z[k] - sphere.centre.z;
                touching += dx * dx + dy * dy + dz * dz <= reach * reach ? 1 : 0;
            }
            if (unlike == 0)
                return touching != 0;
            if (unlike == 1)
                return touching != static_cast<int32_t>(kBlock);
            return true;
        }
    };

    // The ship's placed sphere; a ship without a mesh is placed live.
    BoundingSphere PlacedSphere(size_t place) const
    {
        const Block& block = m_blocks[place / kBlock];
        const size_t k = place % kBlock;
        if (!block.placed[k])
            return WorldSphereOf(*m_ships[place]);
        return {block.radius[k], Vector3(block.x[k], block.y[k], block.z[k])};
    }

    // Whether the poll keeps spheres, the list's placed first when they fell due.
    bool SpheresKept()
    {
        KeptSpheres& kept = Spheres();
        if (!kept.IsKeeping())
            return false;
        if (m_spheresStamp != kept.Stamp())
            PlaceAll(kept);
        return true;
    }

    // Every ship's sphere at once, the ships first: their reads do not wait on one another.
    void PlaceAll(KeptSpheres& kept)
    {
        m_blocks.assign((m_ships.size() + kBlock - 1) / kBlock, Block{});
        for (size_t place = 0; place < m_ships.size(); ++place)
            m_blocks[place / kBlock].placed[place % kBlock] = m_ships[place]->GetMesh() != nullptr;
        for (size_t place = 0; place < m_ships.size(); ++place)
        {
            Block& block = m_blocks[place / kBlock];
            const size_t k = place % kBlock;
            const BoundingSphere sphere = kept.Of(*m_ships[place]);
            block.x[k] = sphere.centre.x;
            block.y[k] = sphere.centre.y;
            block.z[k] = sphere.centre.z;
            block.radius[k] = sphere.radius;
        }
        for (Block& block : m_blocks)
            block.allPlaced = std::all_of(std::begin(block.placed), std::end(block.placed), [](bool p) { return p; });
        m_spheresStamp = kept.Stamp();
    }

    std::vector<ShipCarcass*> m_ships;
    std::vector<Block> m_blocks;
    uint64_t m_spheresStamp = 0;
};

namespace
{

const Layer* CarcassLayer()
{
    LayerManager* layers = Root::Find<LayerManager>();
    return layers != nullptr ? layers->GetLayer(LAYER_GAMECARCAS) : nullptr;
}

// The ships of each named side in the carcass layer's order, and of each flight's members in
// member order, dead ones left out. Every side and flight trigger walks its ships each poll, and
// finding a ship's side climbs through its pilot, flight, group and team, a member's ship through
// its holder and pilot, so the lists are made when first asked and kept while nothing that
// decides them has changed: no object made, gone or sent to the trash (where every death sends
// it; a ship sent there alive loses its pilot), no ship joining or leaving the carcass layer, no
// change the forces count (GameTeam::GetSidesStamp: a pilot joining or leaving a flight, or its
// flight hearing that it got or lost a ship), and no loaded reference waiting to be bound. The
// side walk reads activity live.
class KeptShipLists
{
public:
    // The side's ships; null when the lists cannot be trusted now (the walk then climbs per ship).
    TriggerShipList* Side(const HashString& side)
    {
        if (!Trusted())
            return nullptr;
        if (!m_sidesBuilt)
            BuildSides(*m_carcasses);
        for (SideList& entry : m_sides)
        {
            if (entry.name == side)
                return &entry.ships;
        }
        return &m_none;
    }

    // The flight's members' ships; null when the lists cannot be trusted now, or when a member's
    // pilot holds another flight: that one alone hears of the pilot's ships, so this one must
    // walk its members.
    TriggerShipList* Flight(const ShipFlight& flight)
    {
        if (!Trusted())
            return nullptr;
        const auto key = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&flight));
        if (const size_t* place = m_flightPlaces.Find(key))
            return FlightAt(*place);
        m_flightPlaces.Get(key) = m_flights.size();
        FlightList& made = m_flights.emplace_back();
        for (auto it = flight.MembersBegin(); it != flight.MembersEnd(); ++it)
        {
            GamePilot* pilot = (*it)->GetPilot();
            if (pilot == nullptr)
                continue;
            made.kept = made.kept && pilot->GetFlight() == &flight;
            if (ShipCarcass* ship = pilot->GetShip())
                made.ships.Add(*ship);
        }
        return FlightAt(m_flights.size() - 1);
    }

    // What decides the lists is looked at again at the next walk.
    void Recheck() { m_checked = false; }

private:
    struct Stamps
    {
        uint64_t carcasses = 0;
        uint64_t objects = 0;
        uint64_t trash = 0;
        uint64_t sides = 0;
        bool operator==(const Stamps&) const = default;
    };
    struct SideList
    {
        HashString name;
        TriggerShipList ships;
    };
    struct FlightList
    {
        TriggerShipList ships;
        bool kept = true;
    };

    static Stamps StampsOf(const Layer& carcasses)
    {
        const LayerManager* layers = carcasses.GetOwner();
        const auto stampOf = [layers](int32_t id) {
            const Layer* layer = layers != nullptr ? layers->GetLayer(id) : nullptr;
            return layer != nullptr ? layer->GetContentStamp() : 0;
        };
        return {carcasses.GetContentStamp(), stampOf(LAYER_GAMEOBJECT), stampOf(LAYER_GAMETRASH),
                GameTeam::GetSidesStamp()};
    }

    // Whether the lists may be used now (never without the carcass layer); those made under other
    // stamps are dropped. Within a poll only an event's scripts change what decides them, so the
    // answer holds until the next event.
    bool Trusted()
    {
        if (!m_checked)
        {
            Check();
            m_checked = Spheres().IsKeeping();
        }
        return m_current;
    }

    void Check()
    {
        m_carcasses = CarcassLayer();
        if (m_carcasses == nullptr ||
            (g_ObjectLinkResolver != nullptr && g_ObjectLinkResolver->GetPendingCount() != 0))
        {
            m_current = false;
            return;
        }
        const Stamps now = StampsOf(*m_carcasses);
        if (!m_current || now != m_stamps)
        {
            m_sidesBuilt = false;
            m_flights.clear();
            if (!m_flightPlaces.Empty())
                m_flightPlaces.Clear();
            m_stamps = now;
            m_current = true;
        }
    }

    TriggerShipList* FlightAt(size_t place)
    {
        FlightList& list = m_flights[place];
        return list.kept ? &list.ships : nullptr;
    }

    void BuildSides(const Layer& carcasses)
    {
        m_sides.clear();
        for (const LayerLink* link = carcasses.GetFirstLink(); link != nullptr && link->item != nullptr;
             link = link->next)
        {
            auto* ship = RTTI_cast<ShipCarcass>(GameObject::FromLayerItem(link->item));
            const GameTeam* team = ship != nullptr && !ship->IsDead() ? TeamOf(*ship) : nullptr;
            if (team != nullptr)
                ListOf(team->GetName()).Add(*ship);
        }
        m_sidesBuilt = true;
    }

    TriggerShipList& ListOf(const HashString& name)
    {
        for (SideList& entry : m_sides)
        {
            if (entry.name == name)
                return entry.ships;
        }
        m_sides.emplace_back().name = name;
        return m_sides.back().ships;
    }

    bool m_current = false;
    // Whether m_current was found in this poll since its last event.
    bool m_checked = false;
    // The layer the lists were checked against.
    const Layer* m_carcasses = nullptr;
    Stamps m_stamps;
    bool m_sidesBuilt = false;
    std::vector<SideList> m_sides;
    // What a side without ships is found as.
    TriggerShipList m_none;
    std::vector<FlightList> m_flights;
    // Each kept flight's place in m_flights, by its address.
    CellMap<size_t> m_flightPlaces;
};

KeptShipLists& ShipLists()
{
    static KeptShipLists lists;
    return lists;
}

// A link of the poll's walk with its item's trigger (null for an item that is none), and the
// object the trigger's last poll read first, for the next poll to fetch ahead.
struct PollPlace
{
    const LayerLink* link;
    Trigger* trigger;
    const GameObject* polled = nullptr;
};

// The places of the trigger layer's walk in its order. Finding an item's trigger asks the item
// its class, so they are kept while the layer's items stay: the triggers join and leave it seldom.
std::vector<PollPlace>& PollOrder(const Layer& layer)
{
    static KeptLayerList<PollPlace> order;
    return order.Of(&layer,
                    [](const LayerLink& link, std::vector<PollPlace>& places) {
                        places.push_back({&link, RTTI_cast<Trigger>(GameObject::FromLayerItem(link.item))});
                    });
}

// From the link on, the walk as the layer links it, for when an event's scripts changed the
// layer in the middle of a poll.
void PollLinks(const LayerLink* link, float dt)
{
    while (link != nullptr && link->item != nullptr)
    {
        const LayerLink* next = link->next;
        if (auto* trigger = RTTI_cast<Trigger>(GameObject::FromLayerItem(link->item)))
            trigger->UpdateTriggerState(dt);
        link = next;
    }
}

} // namespace

bool SerializableInt::SaveState(StreamOut& out)
{
    return out.WriteInt32(m_value);
}

bool SerializableInt::LoadState(StreamIn& in)
{
    return in.ReadInt32(m_value);
}

bool TriggerEvent::SaveState(StreamOut& out)
{
    return SerializableInt::SaveState(out) && out.WriteUInt32(m_object.Get());
}

bool TriggerEvent::LoadState(StreamIn& in)
{
    uint32_t id = 0;
    if (!SerializableInt::LoadState(in) || !in.ReadUInt32(id))
        return false;
    if (id != 0)
        m_object.Set(id);
    return true;
}

bool TriggerRecord::Int(int32_t& value)
{
    m_ok = m_ok && (m_in != nullptr ? m_in->ReadInt32(value) : m_out->WriteInt32(value));
    return m_ok;
}

bool TriggerRecord::Float(float& value)
{
    m_ok = m_ok && (m_in != nullptr ? m_in->ReadFloat(value) : m_out->WriteFloat(value));
    return m_ok;
}

bool TriggerRecord::Vector(Vector3& value)
{
    m_ok = m_ok && (m_in != nullptr ? m_in->ReadVector3(value) : m_out->WriteVector3(value));
    return m_ok;
}

bool TriggerRecord::Sphere(BoundingSphere& sphere)
{
    return Float(sphere.radius) && Vector(sphere.centre);
}

bool TriggerRecord::Ref(GameObjectRef& reference)
{
    m_ok = m_ok && (m_in != nullptr ? reference.Load(*m_in) : reference.Save(*m_out));
    return m_ok;
}

bool TriggerRecord::Text(HashString& text)
{
    if (m_out != nullptr)
    {
        m_ok = m_ok && m_out->WriteString(text.GetString());
        return m_ok;
    }
    String read;
    m_ok = m_ok && m_in->ReadString(read);
    if (m_ok)
        text = HashString(read);
    return m_ok;
}

bool TriggerRecord::Reserved(int32_t words)
{
    for (int32_t i = 0; i < words; ++i)
    {
        int32_t unused = 0;
        Int(unused);
    }
    return m_ok;
}

void Trigger::SetEventReceiver(EventReceiver receiver)
{
    Receiver() = std::move(receiver);
}

Trigger::Trigger()
{
    if (LayerManager* layers = Root::GetLayerManager())
        layers->AddToLayer(LAYER_TRIGGERS, *this);
}

const ClassID& Trigger::GetStaticClassID()
{
    return CLSID_Trigger;
}

bool Trigger::IsKindOf(const ClassID& id) const
{
    return id == CLSID_Trigger || GameObject::IsKindOf(id);
}

bool Trigger::SaveState(StreamOut& out)
{
    TriggerRecord record(out);
    return GameObject::SaveState(out) && record.Int(m_state) && record.Int(m_passive) &&
           record.Int(m_associatedData) && TransferFields(record);
}

bool Trigger::LoadState(StreamIn& in)
{
    TriggerRecord record(in);
    return GameObject::LoadState(in) && record.Int(m_state) && record.Int(m_passive) &&
           record.Int(m_associatedData) && TransferFields(record);
}

bool Trigger::Reset()
{
    m_state = 0;
    return AssignUID();
}

int32_t Trigger::RaiseEvent(std::unique_ptr<TriggerEvent> event)
{
    const EventReceiver& receiver = Receiver();
    if (!receiver)
        return 0;
    const int32_t answer = receiver(std::move(event));
    // The event's scripts may have changed anything the poll keeps.
    Spheres().Check();
    ShipLists().Recheck();
    return answer;
}

Trigger::PollScope::PollScope() : m_before(Spheres().SetKeeping(true))
{
    Spheres().Check();
}

Trigger::PollScope::~PollScope()
{
    Spheres().SetKeeping(m_before);
    // Between polls anything may change what decides the ship lists.
    ShipLists().Recheck();
}

void Trigger::PollLayer(const Layer& layer, float dt)
{
    // The triggers and the objects they read lie apart in memory, and one trigger's poll is too
    // short to hide the wait for the next one's: the walk asks for a trigger's own fields and for
    // the object it read last time a few places ahead, reading neither.
    constexpr size_t kAhead = 4;
    const uint64_t stamp = layer.GetContentStamp();
    std::vector<PollPlace>& places = PollOrder(layer);
    const size_t count = places.size();
    for (size_t i = 0; i < count; ++i)
    {
        if (i + kAhead < count)
        {
            const PollPlace& ahead = places[i + kAhead];
            if (ahead.trigger != nullptr)
            {
                __builtin_prefetch(ahead.trigger);
                // The fields of Trigger and of its kind follow the game object's.
                __builtin_prefetch(&ahead.trigger->m_state);
                __builtin_prefetch(reinterpret_cast<const char*>(&ahead.trigger->m_state) + 63);
            }
            if (ahead.polled != nullptr)
            {
                // Its class and dead flag, which a reference's check reads, are in its first bytes.
                __builtin_prefetch(ahead.polled);
                __builtin_prefetch(reinterpret_cast<const char*>(ahead.polled) + 63);
            }
        }
        const LayerLink* next = i + 1 < count ? places[i + 1].link : nullptr;
        Trigger* trigger = places[i].trigger;
        if (trigger != nullptr)
            trigger->UpdateTriggerState(dt);
        if (layer.GetContentStamp() != stamp)
        {
            PollLinks(next, dt);
            return;
        }
        if (trigger != nullptr)
            places[i].polled = trigger->PolledObject();
    }
}

int32_t Trigger::Raise(int32_t event)
{
    return RaiseEvent(std::make_unique<TriggerEvent>(event, GetUniqID().Get()));
}

void Trigger::FireOnce(int32_t event)
{
    m_state = 1;
    Raise(event);
    SetPassive(1);
}

void Trigger::FireQuietFirst(int32_t event)
{
    m_state = 1;
    SetPassive(1);
    Raise(event);
}

void Trigger::ApplyEdge(int32_t result, int32_t event)
{
    if (result == m_state)
        return;
    m_state = result;
    if (result != 0 && Raise(event) != 0)
        SetPassive(1);
}

BoundingSphere Trigger::SphereOf(BaseCarcass& carcass)
{
    return Spheres().Of(carcass);
}

bool Trigger::Overlaps(const BoundingSphere& a, const BoundingSphere& b)
{
    return Touching(a, b);
}

bool Trigger::FlightOverlaps(const ShipFlight& flight, const BoundingSphere& sphere)
{
    if (TriggerShipList* kept = ShipLists().Flight(flight))
    {
        // Every listed ship counts: a pilot or ship that dies or goes to the trash makes the lists
        // again.
        int32_t overlap = 0;
        const auto all = [](const ShipCarcass&) { return true; };
        return kept->FindUnlike(0, sphere, 0, overlap, all) != kept->Size();
    }
    for (auto it = flight.MembersBegin(); it != flight.MembersEnd(); ++it)
    {
        ShipCarcass* ship = (*it)->GetShip();
        if (ship != nullptr && Overlaps(SphereOf(*ship), sphere))
            return true;
    }
    return false;
}

Trigger::SideWalk::SideWalk(const HashString& side) : m_side(side)
{
    // The ships without a side are not listed: a pilot without a flight gets or loses a ship
    // unseen by the forces.
    m_kept = side.IsEmpty() ? nullptr : ShipLists().Side(side);
    if (m_kept != nullptr)
        return;
    if (const Layer* carcasses = CarcassLayer())
        m_link = carcasses->GetFirstLink();
}

ShipCarcass* Trigger::SideWalk::Next()
{
    if (m_kept != nullptr)
    {
        while (m_next < m_kept->Size())
        {
            ShipCarcass* ship = m_kept->At(m_next++);
            if (IsLiveAndActive(*ship))
                return ship;
        }
        return nullptr;
    }
    for (; m_link != nullptr && m_link->item != nullptr;)
    {
        GameObject* object = GameObject::FromLayerItem(m_link->item);
        m_link = m_link->next;
        auto* ship = RTTI_cast<ShipCarcass>(object);
        if (ship == nullptr || !IsLiveAndActive(*ship))
            continue;
        const GameTeam* team = TeamOf(*ship);
        if (team != nullptr ? team->GetName() == m_side : m_side.IsEmpty())
            return ship;
    }
    return nullptr;
}

ShipCarcass* Trigger::SideWalk::NextUnlike(const BoundingSphere& sphere, int32_t unlike, int32_t& overlap)
{
    if (m_kept == nullptr)
    {
        while (ShipCarcass* ship = Next())
        {
            overlap = Overlaps(SphereOf(*ship), sphere) ? 1 : 0;
            if (overlap != unlike)
                return ship;
        }
        return nullptr;
    }
    // Whether a listed ship is live and active is read only where its sphere would end the walk.
    const size_t place = m_kept->FindUnlike(m_next, sphere, unlike, overlap, &IsLiveAndActive);
    m_next = place + 1;
    return place < m_kept->Size() ? m_kept->At(place) : nullptr;
}

ShipCarcass* Trigger::FindSideShip(const HashString& side, const BoundingSphere& sphere, int32_t unlike,
                                   int32_t& overlap)
{
    SideWalk walk(side);
    return walk.NextUnlike(sphere, unlike, overlap);
}

BaseCarcass* Trigger::CarcassOf(GameObjectRef& reference)
{
    return RTTI_cast<BaseCarcass>(reference.Get());
}
