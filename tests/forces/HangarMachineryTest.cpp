// A carrier's hangar machinery over a test carrier whose mesh has the gate's two
// points: the docking queue and the gate lock, the gate's points in the world,
// the mission's dispatcher, the launch table on game time with its sound and
// messages, the carrier keeping still while a flight holds its gate, the AI's
// docking into the player's mothership, and the machinery's record, whole and
// damaged.

#include "ForcesTestSupport.h"
#include "PlayerFixture.h"

#include "ai/AIParameters.h"
#include "ai/HangarImplementation.h"
#include "ai/StandMovePatrol.h"
#include "audio/SoundManager.h"
#include "core/MemoryStream.h"
#include "engine/MeshObject.h"
#include "core/StreamBytes.h"
#include "game/ObjectLinkResolver.h"
#include "platform/dsound/DirectSound.h"
#include "ships/hulls/BigShipHangar.h"
#include "ships/hulls/FighterCarcasses.h"
#include "tools/imd/BigHullMeshes.h"
#include "tools/soundgen/SoundFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace
{
constexpr const char* kGateLine = "[HangarImplementation::HangarImplementation] заданный корабль-база не содержит "
                                  "необходимых рефпоинтов HANGARIN и/или HANGAROUT либо заданы неверные параметры\n";
constexpr const char* kSizeLine = "[HangarImplementation::HangarImplementation] заданный корабль-база не содержит "
                                  "необходимых рефпоинтов HANGARIN и/или HANGAROUT\n";
constexpr const char* kNullLine =
    "[HangarImplementation::HangarImplementation] при инициализации получен нулевой указатель на корабль-базу\n";
constexpr const char* kReleaseLine = "Нашлись умники, которые освобождают шлюз ангара из монопольного режима, при "
                                     "этом их тут и рядом не стояло.\n";
constexpr const char* kUnqueuedLine =
    "Звено запрашивает рубеж свертывания до того, как было помещено в очередь в ангар.\n";

// The machinery's record loaded and its ships bound, as a saved level loads; false when it does not load.
bool LoadBound(HangarImplementation& hangar, const std::vector<unsigned char>& bytes)
{
    std::unique_ptr<ObjectLinkResolver> resolver;
    if (g_ObjectLinkResolver == nullptr)
        resolver = std::make_unique<ObjectLinkResolver>();
    MemoryStream in = StreamOf(bytes);
    if (!hangar.LoadState(in))
        return false;
    g_ObjectLinkResolver->ResolveAll();
    return true;
}

// The impulses given to the carcass's body since its last physics step, summed.
Vector3 PendingPush(const BaseCarcass& carcass)
{
    Vector3 sum = Vector3::kZero;
    for (int i = 0; i <= 6; ++i)
        sum = sum + carcass.GetBody().GetPendingImpulse(i).ToVector3();
    return sum;
}

void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-3f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// A ball carrier whose gate has its inner point at local (0, 0, -5), scale 20, and its outer point
// at (0, 0, 10), scale 40, with the outer point's parameter text given.
ImdWriter::Mesh GateMesh(const char* outerText)
{
    ImdWriter::Mesh mesh = BallMesh(10.0f);
    mesh.refPoints.push_back(ImdWriter::At("HANGARIN:Bay", 0.0f, 0.0f, -5.0f, {20.0f, 20.0f, 20.0f}));
    mesh.refPoints.push_back(ImdWriter::At(outerText, 0.0f, 0.0f, 10.0f, {40.0f, 40.0f, 40.0f}));
    return mesh;
}

class HangarMachineryTest : public PlayerFixture
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(m_folder.Path() / "DATA" / "OBJECT");
        WriteMesh("gateball", GateMesh("HANGAROUT:Gate|Dispatcher=TestDispatcher"));
        WriteMesh("nodispatcher", GateMesh("HANGAROUT:Gate"));
        WriteMesh("mothership_a", ImdWriter::MothershipMesh());
        PlayerFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ShipValues big;
        big.values["mesh_name"] = "gateball";
        big.values["max_speed"] = "50";
        for (int& places : big.holder)
            places = 0;
        ShipValues odd = big;
        odd.values["mesh_name"] = "nodispatcher";
        ShipValues demo = big;
        demo.values["mesh_name"] = "mothership_a";
        WriteCarcasses(ShipElement("TestShip", "testship", ShipValues()) + Recording("ship10", "ball10", "120") +
                       BigHullElement("BigShip", "bigship", big, "", 4, 4) +
                       BigHullElement("BigShip", "bareship", Small(), "", 2, 2) +
                       BigHullElement("BigShip", "oddship", odd, "", 2, 2) +
                       BigHullElement("BigShip", "demoship", demo, "", 2, 2) +
                       ShipElement("Interceptor", "interceptor", Small()) +
                       ShipElement("Corvette", "corvette", Small()));
        ASSERT_EQ(Lua4::DoString(ScriptBase::GetState(),
                                 "function TestDispatcher() return 'TestHold', 'TestValue', 'TestLaunch' end\n"
                                 "function TestHold(k) return Vector3(10 * (k + 1), 0, 0) end\n"
                                 "function TestValue() return 7.5 end\n"
                                 "function TestLaunch() return Vector3(0, 0, 100) end\n"),
                  Lua4::kStatusOk);
        lua_settop(ScriptBase::GetState(), 0);
        m_keptTime = g_AIParameters->m_takeOffTime;
        m_keptSpeed = g_AIParameters->m_takeOffSpeed;
        g_AIParameters->m_takeOffTime = 2.0f;
        g_AIParameters->m_takeOffSpeed = 60.0f;
    }
    void TearDown() override
    {
        g_AIParameters->m_takeOffTime = m_keptTime;
        g_AIParameters->m_takeOffSpeed = m_keptSpeed;
        PlayerFixture::TearDown();
    }

    // The carrier at (100, 0, 0) turned a quarter about y, so its local z points along world x.
    BigShip* Carrier(const char* kind = "bigship")
    {
        auto* carrier = static_cast<BigShip*>(m_modules->CreateCarcass(kind));
        EXPECT_NE(carrier, nullptr);
        carrier->AssignUID();
        carrier->SetPosition(Vector3(100.0f, 0.0f, 0.0f), true);
        carrier->SetOrientation(Quaternion::FromAxisAngle(Vector3(0.0f, 1.0f, 0.0f), std::numbers::pi_v<float> / 2),
                                true);
        return carrier;
    }
    static HangarImplementation& MachineryOf(BigShip& carrier)
    {
        return *carrier.GetHangar()->GetImplementation();
    }
    Interceptor* Fighter(const char* pilotName)
    {
        auto* fighter = static_cast<Interceptor*>(m_modules->CreateCarcass("interceptor"));
        EXPECT_NE(fighter, nullptr);
        fighter->AssignUID();
        fighter->SetPilot(NewPilot(pilotName));
        return fighter;
    }
    // The world point of a point in the carrier's frame.
    static Vector3 World(const BigShip& carrier, Vector3 local)
    {
        carrier.GetOrientation().Rotate(local);
        return carrier.GetPosition() + local;
    }
    // Sounds play into the loopback device; the voice file of the launch is there.
    SoundManager* ListenToSounds()
    {
        Platform::UseSoundLoopback(true);
        SoundManager* sound = Root::Find<SoundManager>();
        sound->Init(nullptr, 2, 44100, 16);
        EXPECT_TRUE(sound->IsInitialised());
        std::string voice = SoundManager::GetVoicePath("s_ship_launched.wav").c_str();
        std::replace(voice.begin(), voice.end(), '\\', '/');
        m_folder.WriteFile(voice, SoundFiles::Wav16(1, 22050, SoundFiles::Tone(2205, 0.5, 300.0, 0.5)));
        return sound;
    }

    float m_keptTime = 0.0f;
    float m_keptSpeed = 0.0f;
};

// Only the front ticket locks the gate, a release by any other is logged and ignored, leaving the
// queue frees the gate, and a ship is queued for launch once with its pilot counted in space.
TEST_F(HangarMachineryTest, TheFrontTicketAloneLocksTheGate)
{
    HangarImplementation& hangar = MachineryOf(*Carrier());
    EXPECT_FALSE(hangar.TryLockGate(1)) << "an empty queue";
    EXPECT_TRUE(hangar.IsQueueEmpty());
    const int first = hangar.TakeTicket();
    const int second = hangar.TakeTicket();
    EXPECT_EQ(second, first + 1);
    EXPECT_GE(UniqID::GetCounter(), static_cast<uint32_t>(second + 1));
    EXPECT_FALSE(hangar.TryLockGate(second));
    EXPECT_TRUE(hangar.TryLockGate(first));
    EXPECT_TRUE(hangar.IsGateLocked());
    EXPECT_FALSE(hangar.TryLockGate(first)) << "held already";

    size_t mark = MarkLog();
    hangar.ReleaseGate(second);
    EXPECT_EQ(CountLogged(mark, kReleaseLine), 1);
    EXPECT_EQ(hangar.GetGateHolder(), first);
    hangar.ReleaseGate(first);
    EXPECT_FALSE(hangar.IsGateLocked());
    EXPECT_FALSE(hangar.TryLockGate(second)) << "the first still waits at the front";
    hangar.LeaveQueue(first);
    EXPECT_TRUE(hangar.TryLockGate(second));
    mark = MarkLog();
    hangar.LeaveQueue(second);
    EXPECT_FALSE(hangar.IsGateLocked()) << "the holder's leaving frees the gate";
    EXPECT_TRUE(hangar.IsQueueEmpty());
    EXPECT_EQ(CountLogged(mark, kReleaseLine), 0);

    mark = MarkLog();
    ExpectNear(hangar.GetHoldPoint(first), Vector3::kZero);
    EXPECT_EQ(CountLogged(mark, kUnqueuedLine), 1);

    Interceptor* fighter = Fighter("ace");
    fighter->GetPilot()->SetLocationState(GamePilot::kLocationInBase);
    hangar.QueueLaunch(fighter);
    hangar.QueueLaunch(fighter);
    hangar.QueueLaunch(nullptr);
    EXPECT_EQ(hangar.GetLaunchQueueLength(), 1);
    EXPECT_EQ(fighter->GetPilot()->GetLocationState(), GamePilot::kLocationInSpace);
}

// The gate's points turn and move with the carrier; the hold points and the dispatcher's value
// come from the mission's functions.
TEST_F(HangarMachineryTest, TheGatesPointsAndTheHoldPointsAreInTheWorld)
{
    BigShip* carrier = Carrier();
    HangarImplementation& hangar = MachineryOf(*carrier);
    ExpectNear(hangar.GetOuterPoint(), Vector3(110.0f, 0.0f, 0.0f));
    ExpectNear(hangar.GetInnerPoint(), Vector3(95.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(hangar.GetOuterRadius(), 20.0f);
    EXPECT_FLOAT_EQ(hangar.GetInnerRadius(), 10.0f);
    EXPECT_FLOAT_EQ(hangar.GetDispatcherValue(), 7.5f);
    EXPECT_STREQ(hangar.GetHoldFunction().c_str(), "TestHold");
    EXPECT_STREQ(hangar.GetLaunchFunction().c_str(), "TestLaunch");

    const int first = hangar.TakeTicket();
    const int second = hangar.TakeTicket();
    ExpectNear(hangar.GetHoldPoint(first), World(*carrier, Vector3(10.0f, 0.0f, 0.0f)));
    ExpectNear(hangar.GetHoldPoint(second), World(*carrier, Vector3(20.0f, 0.0f, 0.0f)));
    hangar.LeaveQueue(first);
    ExpectNear(hangar.GetHoldPoint(second), World(*carrier, Vector3(10.0f, 0.0f, 0.0f)));

    carrier->SetPosition(Vector3(-300.0f, 20.0f, 5000.0f), true);
    ExpectNear(hangar.GetOuterPoint(), Vector3(-290.0f, 20.0f, 5000.0f));
}

// The demo mothership's gate and the mission script's dispatcher: a docking distance and a corridor
// roomy for a fighter, flights holding clear of the hull beside the gate, the later ones farther
// out, and launched ships sent on ahead of the gate.
TEST_F(HangarMachineryTest, TheDemoMothershipsGateFitsAFighter)
{
    BigShip* carrier = Carrier("demoship");
    HangarImplementation& hangar = MachineryOf(*carrier);
    const size_t mark = MarkLog();
    EXPECT_FLOAT_EQ(hangar.GetInnerRadius(), 10.0f);
    EXPECT_FLOAT_EQ(hangar.GetOuterRadius(), 20.0f);
    EXPECT_FLOAT_EQ(hangar.GetDispatcherValue(), 1.0f);
    const Vector3 outer = hangar.GetOuterPoint();
    const Vector3 inward = (hangar.GetInnerPoint() - outer).GetNormalized();
    const float hull = carrier->GetMesh()->GetBounds().outer.radius;
    std::vector<int> tickets;
    float lastDistance = 0.0f;
    for (int k = 0; k < 3; ++k)
    {
        tickets.push_back(hangar.TakeTicket());
        const Vector3 hold = hangar.GetHoldPoint(tickets.back());
        EXPECT_GT((hold - carrier->GetPosition()).Length(), hull) << k;
        EXPECT_LT((hold - outer).Dot(inward), 0.0f) << k << ": on the gate's side of the hull";
        EXPECT_GT((hold - outer).Length(), lastDistance) << k;
        lastDistance = (hold - outer).Length();
    }
    Interceptor* fighter = Fighter("ace");
    ASSERT_EQ(carrier->GetHangar()->DockShip(fighter, 1), 1);
    for (const int ticket : tickets)
        hangar.LeaveQueue(ticket);
    ASSERT_EQ(carrier->GetHangar()->LaunchShip(0), 1);
    hangar.Update(1.0f);
    ASSERT_TRUE(fighter->IsActive());
    auto* move = dynamic_cast<Move*>(fighter->GetPilot()->GetAI()->GetCurrentStrategy());
    ASSERT_NE(move, nullptr);
    EXPECT_LT((move->GetDestination() - outer).Dot(inward), 0.0f) << "ahead of the gate";
    EXPECT_GT((move->GetDestination() - carrier->GetPosition()).Length(), hull);
    EXPECT_EQ(CountLogged(mark, "(ERROR)"), 0);
}

// Without the gate's points, without a dispatcher named, or without a carrier, each operation logs
// its line at every call and answers zero.
TEST_F(HangarMachineryTest, AMissingGateIsLoggedAtEveryCallAndAnswersZero)
{
    for (const char* kind : {"bareship", "oddship"})
    {
        SCOPED_TRACE(kind);
        HangarImplementation& hangar = MachineryOf(*Carrier(kind));
        const size_t mark = MarkLog();
        for (int call = 0; call < 2; ++call)
        {
            ExpectNear(hangar.GetInnerPoint(), Vector3::kZero);
            ExpectNear(hangar.GetOuterPoint(), Vector3::kZero);
            EXPECT_EQ(hangar.GetOuterRadius(), 0.0f);
            EXPECT_EQ(hangar.GetInnerRadius(), 0.0f);
            EXPECT_EQ(hangar.GetDispatcherValue(), 0.0f);
        }
        EXPECT_EQ(CountLogged(mark, kGateLine), 4);
        EXPECT_EQ(CountLogged(mark, kSizeLine), 6);
        EXPECT_FALSE(hangar.RunDispatcher());
    }
    HangarImplementation orphan(nullptr);
    const size_t mark = MarkLog();
    ExpectNear(orphan.GetOuterPoint(), Vector3::kZero);
    EXPECT_EQ(orphan.GetInnerRadius(), 0.0f);
    EXPECT_EQ(orphan.GetDispatcherValue(), 0.0f);
    EXPECT_EQ(CountLogged(mark, kNullLine), 3);
    const int ticket = orphan.TakeTicket();
    ExpectNear(orphan.GetHoldPoint(ticket), Vector3::kZero);
    EXPECT_EQ(CountLogged(mark, "Корабль летит в ангар, которого уже не существует, либо отсутствует меш корабля\n"),
              1);
}

// Three ships at dt 0.5 with "takeOff_time" 2: the first leaves at the second update, when the
// initial second has run out, the others every 2 s; each is put out at the gate turned as the
// carrier, pushed out at "takeOff_speed", flies without collisions for a second towards the launch
// point, and its flight hears of it. The sound plays once, for the last player ship.
TEST_F(HangarMachineryTest, ShipsLeaveOneByOneThroughTheGate)
{
    SoundManager* sound = ListenToSounds();
    BigShip* carrier = Carrier();
    BigShipHangar& hangar = *carrier->GetHangar();
    std::vector<Interceptor*> ships;
    for (const char* name : {"one", "two", "three"})
    {
        ships.push_back(Fighter(name));
        ASSERT_EQ(hangar.DockShip(ships.back(), 1), 1);
    }
    ShipFlight* flight = FlightOf(*m_group, "Alpha", {ships[0], ships[1], ships[2]});
    RecordingListener listener;
    listener.AttachToForce(flight);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(hangar.LaunchShip(i), 1);
        EXPECT_EQ(hangar.GetShip(i), nullptr) << "the slot is emptied at once";
    }
    const int32_t soundsBefore = sound->GetInstanceCount();
    const Vector3 launchPoint = World(*carrier, Vector3(0.0f, 0.0f, 100.0f));
    std::vector<int> launchedAt;
    for (int update = 1; update <= 12; ++update)
    {
        hangar.Update(0.5f);
        for (size_t i = launchedAt.size(); i < ships.size() && ships[i]->IsActive(); ++i)
        {
            SCOPED_TRACE(i);
            launchedAt.push_back(update);
            Interceptor& ship = *ships[i];
            ExpectNear(ship.GetPosition(), Vector3(110.0f, 0.0f, 0.0f));
            const Quaternion turn = ship.GetOrientation();
            const Quaternion wanted = carrier->GetOrientation();
            EXPECT_NEAR(std::fabs(turn.x * wanted.x + turn.y * wanted.y + turn.z * wanted.z + turn.w * wanted.w), 1.0f,
                        1e-4f);
            ExpectNear(PendingPush(ship), Vector3(60.0f * ship.GetMass(), 0.0f, 0.0f), 0.01f);
            EXPECT_EQ(ship.GetCarrier(), nullptr);
            EXPECT_TRUE(ship.IsCollisionSuspended());
            EXPECT_FLOAT_EQ(ship.GetNoCollisionTime(), 1.0f);
            auto* move = dynamic_cast<Move*>(ship.GetPilot()->GetAI()->GetCurrentStrategy());
            ASSERT_NE(move, nullptr) << "sent on with a manoeuvre";
            ExpectNear(move->GetDestination(), launchPoint);
            ASSERT_FALSE(listener.messages.empty());
            EXPECT_EQ(listener.messages.back().kind, ForceMessage::MSG_SHIP_LAUNCHED);
            EXPECT_EQ(static_cast<uint32_t>(listener.messages.back().words[0]), ship.GetUniqID().Get());
            EXPECT_EQ(sound->GetInstanceCount() - soundsBefore, i == 2 ? 1 : 0);
        }
    }
    EXPECT_EQ(launchedAt, (std::vector<int>{2, 6, 10}));
    EXPECT_EQ(MachineryOf(*carrier).GetLaunchQueueLength(), 0);
}

// While a docking flight holds the gate nothing leaves and the timer stands; a ship that went while
// waiting is dropped and the next leaves in the same update; a ship of another side plays no sound.
TEST_F(HangarMachineryTest, AHeldGateStopsLaunchesAndAGoneShipIsSkipped)
{
    SoundManager* sound = ListenToSounds();
    BigShip* carrier = Carrier();
    HangarImplementation& hangar = MachineryOf(*carrier);
    Interceptor* gone = Fighter("gone");
    Interceptor* next = Fighter("next");
    for (Interceptor* ship : {gone, next})
    {
        ASSERT_EQ(carrier->GetHangar()->DockShip(ship, 1), 1);
        ASSERT_EQ(carrier->GetHangar()->LaunchShip(carrier->GetHangar()->IndexOf(ship)), 1);
    }
    EXPECT_FALSE(next->IsActive());
    const int ticket = hangar.TakeTicket();
    ASSERT_TRUE(hangar.TryLockGate(ticket));
    for (int update = 0; update < 6; ++update)
        hangar.Update(0.5f);
    EXPECT_EQ(hangar.GetLaunchQueueLength(), 2);
    EXPECT_FLOAT_EQ(hangar.GetLaunchTimer(), 1.0f);

    hangar.LeaveQueue(ticket);
    hangar.Update(0.5f);
    EXPECT_EQ(hangar.GetLaunchQueueLength(), 2);
    gone->Kill();
    const int32_t soundsBefore = sound->GetInstanceCount();
    hangar.Update(0.5f);
    EXPECT_EQ(hangar.GetLaunchQueueLength(), 0);
    EXPECT_TRUE(next->IsActive());
    EXPECT_FLOAT_EQ(hangar.GetLaunchTimer(), 2.0f);
    EXPECT_EQ(sound->GetInstanceCount(), soundsBefore) << "no player ship";

    // A gone ship alone is dropped without spending the timer's reset.
    Interceptor* lost = Fighter("lost");
    hangar.QueueLaunch(lost);
    lost->Kill();
    hangar.Update(0.5f);
    EXPECT_EQ(hangar.GetLaunchQueueLength(), 0);
    EXPECT_FLOAT_EQ(hangar.GetLaunchTimer(), 1.5f);
}

// The carrier's update runs the launch step; the carrier takes no whole-body push while a flight
// waits or holds the gate, and its AI reads its top speed as 0 while the gate is held.
TEST_F(HangarMachineryTest, TheCarrierKeepsStillWhileAFlightHoldsItsGate)
{
    BigShip* carrier = Carrier();
    carrier->SetPilot(NewPilot("captain"));
    HangarImplementation& hangar = MachineryOf(*carrier);
    PilotServices& services = *carrier->GetPilot()->GetAI();
    const float top = carrier->GetMaxSpeed();
    ASSERT_GT(top, 0.0f);
    EXPECT_FLOAT_EQ(services.GetMaxSpeed(), top);

    const int ticket = hangar.TakeTicket();
    carrier->PushWholeBody(Vector3(0.0f, 0.0f, 1000.0f));
    ExpectNear(PendingPush(*carrier), Vector3::kZero);
    EXPECT_FLOAT_EQ(services.GetMaxSpeed(), top) << "waiting, not holding";
    ASSERT_TRUE(hangar.TryLockGate(ticket));
    EXPECT_EQ(services.GetMaxSpeed(), 0.0f);
    carrier->PushWholeBody(Vector3(0.0f, 0.0f, 1000.0f));
    ExpectNear(PendingPush(*carrier), Vector3::kZero);
    hangar.LeaveQueue(ticket);
    EXPECT_FLOAT_EQ(services.GetMaxSpeed(), top);
    carrier->PushWholeBody(Vector3(0.0f, 0.0f, 1000.0f));
    ExpectNear(PendingPush(*carrier), Vector3(0.0f, 0.0f, 1000.0f));

    Interceptor* fighter = Fighter("ace");
    ASSERT_EQ(carrier->GetHangar()->DockShip(fighter, 1), 1);
    ASSERT_EQ(carrier->GetHangar()->LaunchShip(0), 1);
    carrier->Update(0.6f);
    EXPECT_FALSE(fighter->IsActive());
    carrier->Update(0.6f);
    EXPECT_TRUE(fighter->IsActive()) << "launched by the carrier's own update";
}

// The AI's docking into the mothership docks an interceptor, deselecting its flight; a corvette,
// and any ship without the player's mothership, stays in space.
TEST_F(HangarMachineryTest, TheAIDocksOnlyInterceptorsIntoThePlayersMothership)
{
    Interceptor* early = Fighter("early");
    FlightOf(*m_group, "Alpha", {early});
    EXPECT_FALSE(early->GetPilot()->GetAI()->DockIntoMothership()) << "no mothership";
    EXPECT_TRUE(early->IsActive());

    BigShip* mothership = Carrier();
    mothership->SetPilot(NewPilot("captain"));
    FlightOf(*m_group, "Mothership", {mothership});
    ASSERT_EQ(m_player->GetHangar(), mothership->GetHangar());
    ShipFlight* flight = early->GetFlight();
    flight->Select();
    const bool selectable = flight->IsSelected();
    EXPECT_TRUE(early->GetPilot()->GetAI()->DockIntoMothership());
    EXPECT_EQ(mothership->GetHangar()->IndexOf(early), 0);
    EXPECT_FALSE(early->IsActive());
    if (selectable)
    {
        EXPECT_FALSE(flight->IsSelected());
    }

    auto* corvette = static_cast<ShipCarcass*>(m_modules->CreateCarcass("corvette"));
    ASSERT_NE(corvette, nullptr);
    corvette->AssignUID();
    corvette->SetPilot(NewPilot("heavy"));
    FlightOf(*m_group, "Bravo", {corvette});
    EXPECT_FALSE(corvette->GetPilot()->GetAI()->DockIntoMothership());
    EXPECT_TRUE(corvette->IsActive());
    EXPECT_EQ(mothership->GetHangar()->IndexOf(corvette), -1);
}

// The machinery's record: the fields written in order, without a separator.
std::vector<unsigned char> MachineryRecord(const std::vector<int32_t>& tickets, const std::vector<uint32_t>& entries,
                                           float timer, int32_t holder, const std::string& hold, float value,
                                           const std::string& launch)
{
    MemoryStream out(0);
    EXPECT_TRUE(out.WriteInt32(1) && out.WriteInt32(1));
    EXPECT_TRUE(out.WriteInt32(static_cast<int32_t>(tickets.size())));
    for (const int32_t ticket : tickets)
        EXPECT_TRUE(out.WriteInt32(ticket));
    EXPECT_TRUE(out.WriteInt32(static_cast<int32_t>(entries.size())));
    for (const uint32_t entry : entries)
        EXPECT_TRUE(out.WriteUInt32(entry));
    EXPECT_TRUE(out.WriteFloat(timer) && out.WriteInt32(holder));
    EXPECT_TRUE(out.WriteString(String(hold.c_str())) && out.WriteFloat(value));
    EXPECT_TRUE(out.WriteString(String(launch.c_str())));
    return Drain(out);
}

// Damaged records answer false and read nothing past the stream: cut short anywhere, counts that
// are negative or beyond the bytes left, name lengths beyond the bytes left.
TEST_F(HangarMachineryTest, DamagedMachineryRecordsFail)
{
    HangarImplementation& hangar = MachineryOf(*Carrier());
    const std::vector<unsigned char> whole = MachineryRecord({5, 6}, {0}, 0.5f, 5, "Hold", 1.0f, "Launch");
    for (size_t length = 0; length < whole.size(); ++length)
    {
        MemoryStream in = StreamOf(std::vector<unsigned char>(whole.begin(), whole.begin() + length));
        EXPECT_FALSE(hangar.LoadState(in)) << length;
    }
    const auto patched = [](std::vector<unsigned char> bytes, size_t at, int32_t value)
    {
        std::memcpy(bytes.data() + at, &value, 4);
        return bytes;
    };
    const std::vector<unsigned char> bare = MachineryRecord({}, {}, 1.0f, 0, "", 0.0f, "");
    const struct
    {
        const char* what;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"negative tickets", patched(bare, 8, -1)},
        {"huge tickets", patched(bare, 8, INT_MAX)},
        {"tickets beyond the bytes", patched(bare, 8, 7)},
        {"negative launches", patched(bare, 12, INT_MIN)},
        {"launches beyond the bytes", patched(bare, 12, 6)},
        {"hold name beyond the bytes", patched(bare, 24, 9)},
        {"negative hold name", patched(bare, 24, -3)},
        {"launch name beyond the bytes", patched(bare, 32, 1)},
    };
    for (const auto& c : cases)
    {
        MemoryStream in = StreamOf(c.bytes);
        EXPECT_FALSE(hangar.LoadState(in)) << c.what;
    }
    MemoryStream in = StreamOf(bare);
    EXPECT_TRUE(hangar.LoadState(in)) << "the bare record itself is sound";
}

// A record entry naming a ship that does not exist binds to none and goes at the next launch step.
TEST_F(HangarMachineryTest, AnEntryOfAnUnknownShipIsDroppedAtTheNextLaunchStep)
{
    HangarImplementation& hangar = MachineryOf(*Carrier());
    ASSERT_TRUE(LoadBound(hangar, MachineryRecord({}, {UniqID::GetCounter() + 1000}, 5.0f, 0, "", 0.0f, "")));
    EXPECT_EQ(hangar.GetLaunchQueueLength(), 1);
    hangar.Update(0.5f);
    EXPECT_EQ(hangar.GetLaunchQueueLength(), 0);
}

// Tickets near both ends of the int range raise the UniqID counter beyond 2^31, which no later test
// of a process should meet: this suite runs alone.
class HangarRecordLimitsTest : public HangarMachineryTest
{
};

// Extreme values come back byte for byte, the live entry bound to its ship and the gone one as 0;
// the tickets and the gate holder raise the counter past them.
TEST_F(HangarRecordLimitsTest, TheRecordRoundTripsWithExtremeValues)
{
    BigShip* carrier = Carrier();
    HangarImplementation& hangar = MachineryOf(*carrier);
    Interceptor* waiting = Fighter("waiting");
    const std::string longName(200, 'h');
    for (const float timer : {-0.0f, 1e30f})
    {
        SCOPED_TRACE(timer);
        const std::vector<unsigned char> bytes = MachineryRecord(
            {INT_MAX - 1, INT_MIN + 1, 7}, {waiting->GetUniqID().Get(), 0}, timer, INT_MAX - 1, longName, -FLT_MAX, "");
        ASSERT_TRUE(LoadBound(hangar, bytes));
        EXPECT_EQ(hangar.GetTicketCount(), 3);
        EXPECT_EQ(hangar.GetLaunchQueueLength(), 2);
        EXPECT_TRUE(hangar.IsGateLocked());
        EXPECT_GE(UniqID::GetCounter(), 0x80000002u);
        MemoryStream out(0);
        ASSERT_TRUE(hangar.SaveState(out));
        EXPECT_EQ(Drain(out), bytes);
    }
    // The whole carrier's record carries the machinery's after the slots.
    const std::vector<unsigned char> record = FullRecord(*carrier);
    auto* copy = static_cast<BigShip*>(m_modules->CreateCarcass("bigship"));
    ASSERT_TRUE(LoadLinked(*copy, record));
    EXPECT_EQ(FullRecord(*copy), record);
    EXPECT_EQ(MachineryOf(*copy).GetTicketCount(), 3);
}
} // namespace
