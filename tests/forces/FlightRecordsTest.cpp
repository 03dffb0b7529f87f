// A flight's two records: inside a mission by ids and between missions by pilot names, with the
// bytes of damaged records.
#include "FlightFixture.h"
#include "ForcesTestSupport.h"
#include "core/StreamBytes.h"
#include "game/ObjectLinkResolver.h"
#include "pilots/PilotFixture.h"
#include "pilots/PilotManager.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
class FlightRecordsTest : public FlightFixture
{
protected:
    static std::vector<unsigned char> Save(ShipFlight& flight)
    {
        MemoryStream out(0);
        EXPECT_TRUE(flight.SaveState(out));
        return Drain(out);
    }
    static std::vector<unsigned char> SaveMinimal(ShipFlight& flight)
    {
        MemoryStream out(0);
        EXPECT_TRUE(flight.MinimalSaveState(out));
        return Drain(out);
    }
    static void Append(std::vector<unsigned char>& bytes, int32_t value)
    {
        unsigned char word[4];
        std::memcpy(word, &value, 4);
        bytes.insert(bytes.end(), word, word + 4);
    }
};

TEST_F(FlightRecordsTest, TheMissionRecordComesBackByteForByte)
{
    auto* group = new ParentForce(&m_stages);
    group->AssignUID();
    for (GameObject* parent : {static_cast<GameObject*>(nullptr), static_cast<GameObject*>(group)})
    {
        ShipFlight* source = NewFlight("Alpha", parent);
        source->SetCloakFlag(-1);
        source->GetAIControl()->SetFormation("Wedge", false, false);
        std::vector<unsigned char> bytes = Save(*source);
        // Members with every task, the last without a pilot.
        bytes.resize(bytes.size() - 4);
        Append(bytes, 8);
        for (int32_t task = 0; task <= 7; ++task)
        {
            Append(bytes, task);
            Append(bytes, 7 - task);
            GamePilot* pilot = task < 7 ? ShiplessPilot("member") : nullptr;
            Append(bytes, pilot != nullptr ? static_cast<int32_t>(pilot->GetUniqID().Get()) : 0);
        }

        ObjectLinkResolver resolver;
        ShipFlight* copy = NewFlight("Copy");
        MemoryStream in = StreamOf(bytes);
        ASSERT_TRUE(copy->LoadState(in));
        EXPECT_EQ(in.BytesLeft(), 0);
        resolver.ResolveAll();
        EXPECT_EQ(copy->GetCloakFlag(), -1);
        EXPECT_EQ(copy->GetMemberCount(), 8);
        EXPECT_EQ(copy->GetName(), HashString("Alpha"));
        // A loaded formation name makes its object again.
        EXPECT_NE(dynamic_cast<ScriptDrivenFormation*>(copy->GetAIControl()->GetFormation()), nullptr);
        MemoryStream out(0);
        // The save drops the member without a pilot first, so the bytes differ by it alone.
        ASSERT_TRUE(copy->SaveState(out));
        std::vector<unsigned char> expected = bytes;
        expected.resize(expected.size() - 12);
        const size_t countAt = expected.size() - 7 * 12 - 4;
        int32_t seven = 7;
        std::memcpy(&expected[countAt], &seven, 4);
        EXPECT_EQ(Drain(out), expected);
    }
}

TEST_F(FlightRecordsTest, TheVariablesComeInTheirOrder)
{
    ShipFlight* flight = NewFlight();
    flight->AddShip(Ship("lead"));
    MemoryStream out(0);
    ASSERT_TRUE(flight->VarStruct::Save(out));
    MemoryStream in = StreamOf(Drain(out));
    // Each plain variable is (has default, value, default).
    auto next = [&in]
    {
        int32_t flag = 0;
        int32_t value = 0;
        int32_t fallback = 0;
        EXPECT_TRUE(in.ReadInt32(flag) && in.ReadInt32(value) && in.ReadInt32(fallback));
        return value;
    };
    next();                                         // the id
    EXPECT_EQ(next(), 0);                           // colour index
    EXPECT_EQ(next(), 1);                           // has leader
    EXPECT_EQ(next(), 0);                           // ambush
    EXPECT_EQ(next(), ShipFlight::kMembersChanged); // flags
    EXPECT_EQ(next(), -1);                          // ship count
    int32_t flag = 0;
    String name;
    ASSERT_TRUE(in.ReadInt32(flag) && in.ReadString(name));
    EXPECT_EQ(name, String("DefaultShipFormation"));
}

TEST_F(FlightRecordsTest, TheMinimalRecordMakesThePilotsAgainByName)
{
    WriteDatabase("pilots.xml", PilotEntry("Ace") + PilotEntry("Bolt") + PilotEntry("Cat"));
    ASSERT_TRUE(Root::GetPilotManager()->LoadPilotXML("pilots.xml"));
    ShipFlight* source = NewFlight("Home", nullptr);
    for (const char* name : {"Ace", "Bolt", "Cat"})
    {
        GamePilot* pilot = Root::GetPilotManager()->CreatePilot(name);
        ASSERT_NE(pilot, nullptr);
        RecordingShip* ship = static_cast<RecordingShip*>(m_modules->CreateCarcass("ship10"));
        ship->SetPilot(pilot);
        source->AddMember(pilot);
    }
    source->FindHolderByPilot(source->GetPilotByNumber(2))->SetTask(PilotHolder::kTaskToBase);
    source->Select();
    const std::vector<unsigned char> record = SaveMinimal(*source);
    // The save deselected the flight first.
    EXPECT_FALSE(source->IsSelected());

    ShipFlight* copy = NewFlight("Copy");
    MemoryStream in = StreamOf(record);
    ASSERT_TRUE(copy->MinimalLoadState(in));
    EXPECT_EQ(in.BytesLeft(), 0);
    // Saved again before the ship count is asked (it is a stored cache); the pilots work out
    // their location first, as the source's did when they joined.
    for (auto it = copy->PilotsBegin(); it != copy->PilotsEnd(); ++it)
        (*it)->GetPilot()->GetLocationState();
    EXPECT_EQ(SaveMinimal(*copy), record);
    EXPECT_EQ(Tasks(*copy), Tasks(*source));
    EXPECT_EQ(copy->FindHolderByPilot(copy->GetPilotByNumber(2))->GetPreviousTask(),
              PilotHolder::kTaskAttack);
    ASSERT_EQ(copy->GetShipCount(), 3);
    for (int32_t i = 0; i < 3; ++i)
    {
        GamePilot* pilot = copy->GetPilotByNumber(i);
        EXPECT_EQ(pilot->GetName(), source->GetPilotByNumber(i)->GetName());
        EXPECT_NE(pilot, source->GetPilotByNumber(i));
        EXPECT_EQ(pilot->GetFlight(), copy);
        EXPECT_NE(pilot->GetShip(), nullptr);
    }
    EXPECT_EQ(copy->GetLeaderPilot()->GetName(), HashString("Ace"));
}

TEST_F(FlightRecordsTest, DamagedRecordsFailWithoutReadingPastTheirBytes)
{
    WriteDatabase("pilots.xml", PilotEntry("Ace"));
    ASSERT_TRUE(Root::GetPilotManager()->LoadPilotXML("pilots.xml"));
    ShipFlight* source = NewFlight();
    std::vector<unsigned char> header = Save(*source);
    header.resize(header.size() - 4);
    std::vector<unsigned char> minimalHeader = SaveMinimal(*source);
    minimalHeader.resize(minimalHeader.size() - 4);

    struct Case
    {
        const char* what;
        bool minimal;
        std::vector<int32_t> tail;
        std::string name;
        int32_t kept = 0;
    };
    const Case cases[] = {
        {"negative count", false, {-1}, ""},
        {"huge count", false, {0x7fffffff, 1, 2, 3}, ""},
        {"count beyond the bytes", false, {2, 1, 0, 0}, ""},
        {"minimal negative count", true, {-5}, ""},
        {"minimal huge name", true, {1, 1, 0, 0x7ffffff0}, ""},
        {"unknown pilot", true, {1, 1, 0}, "Nobody"},
        // The pilot is made, its record is cut short: the member is kept as read.
        {"truncated pilot", true, {1, 1, 0}, "Ace", 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> bytes = c.minimal ? minimalHeader : header;
        for (int32_t word : c.tail)
            Append(bytes, word);
        if (!c.name.empty())
        {
            Append(bytes, static_cast<int32_t>(c.name.size()));
            bytes.insert(bytes.end(), c.name.begin(), c.name.end());
        }
        ShipFlight* copy = NewFlight("Copy");
        // Swept once before the load: the load alone makes it look at its members again.
        copy->RemoveDeadMembers();
        MemoryStream in = StreamOf(bytes);
        EXPECT_FALSE(c.minimal ? copy->MinimalLoadState(in) : copy->LoadState(in));
        // A member whose pilot was not made goes at the next sweep.
        copy->RemoveDeadMembers();
        EXPECT_EQ(copy->GetMemberCount(), c.kept);
    }
    // A wrong separator fails at once.
    std::vector<unsigned char> bytes = header;
    bytes[0] ^= 0xff;
    ShipFlight* copy = NewFlight("Copy");
    MemoryStream in = StreamOf(bytes);
    EXPECT_FALSE(copy->LoadState(in));
}
} // namespace
