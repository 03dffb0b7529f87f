#pragma once
// Flights of piloted test ships: ships that record every AI command they are
// handed (then fly on as any ship), of sizes 10 and 20, over the AI fixture's
// root, and the flight colours of the GUI.

#include "ForcesTestSupport.h"
#include "ai/AIFixture.h"
#include "ai/Command.h"
#include "forces/FlightControls.h"
#include "forces/ShipFlight.h"
#include "ships/hulls/BigCarcass.h"
#include "gui/GUIStandartColors.h"

#include <memory>
#include <vector>

// A ship that keeps a copy of each command it is handed.
class RecordingShip final : public ShipCarcass
{
public:
    static constexpr int32_t kId = 9970;
    RecordingShip() : ShipCarcass("RecordingShip") { SetVariableName("RecordingShip"); }

    static const ClassID& GetStaticClassID()
    {
        static const ClassID id(kId);
        return id;
    }
    const ClassID& GetClassID() const override { return GetStaticClassID(); }
    bool IsKindOf(const ClassID& id) const override
    {
        return id == GetStaticClassID() || (bigShip && id == BigShip::GetStaticClassID()) ||
               ShipCarcass::IsKindOf(id);
    }
    bool SaveState(StreamOut& out) override { return ShipCarcass::SaveState(out); }
    bool LoadState(StreamIn& in) override { return ShipCarcass::LoadState(in); }
    bool MinimalSaveState(StreamOut& out) override { return ShipCarcass::MinimalSaveState(out); }
    bool MinimalLoadState(StreamIn& in) override { return ShipCarcass::MinimalLoadState(in); }

    int OnCommand(Command* command) override
    {
        received.push_back(command->Clone());
        return ShipCarcass::OnCommand(command);
    }
    // A ready launcher of that range, without fitting one.
    bool HasReadyLauncher() const override { return launcherRange > 0.0f; }
    float GetBestLauncherRange() const override { return launcherRange; }

    // The commands of the class received, in order.
    template <class Kind> std::vector<Kind*> Received() const
    {
        std::vector<Kind*> found;
        for (const std::unique_ptr<Command>& command : received)
        {
            if (command->GetClassID() == Kind::GetStaticClassID())
                found.push_back(static_cast<Kind*>(command.get()));
        }
        return found;
    }

    // A ship works out its signature once and keeps it until its next update; these forget it and
    // tell whether it is kept.
    void ForgetSignature() { GetSignatureVariable().ClearHasDefault(); }
    bool KeepsSignature() { return GetSignatureVariable().HasDefault(); }

    std::vector<std::unique_ptr<Command>> received;
    float launcherRange = 0.0f;
    // Answers class tests as a big ship does (it is none: never the player's mothership).
    bool bigShip = false;
};
inline const ClassRegistrar kRecordingShipRow(RecordingShip::kId, "RecordingShip", 3);
inline const ClassFactoryRegistrar kRecordingShipCreator(ClassID(RecordingShip::kId),
                                                         &CreateNew<RecordingShip>);

class FlightFixture : public AIFixture
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(m_folder.Path() / "DATA" / "OBJECT");
        WriteMesh("ball10", BallMesh(5.0f));
        WriteMesh("ball20", BallMesh(10.0f));
        AIFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        WriteCarcasses(ShipElement("TestShip", "testship", ShipValues()) +
                       Recording("ship10", "ball10", "120") + Recording("ship20", "ball20", "80"));
        const char* names[] = {"ColorGroupBase", "ColorGroup1", "ColorGroup2", "ColorGroup3",
                               "ColorGroup4",    "ColorGroup5", "ColorGroup6", "ColorGroupNoSelect"};
        for (int i = 0; i < 8; ++i)
            m_colors.SetColor(names[i], Color(0.1f * static_cast<float>(i), 0.5f, 0.5f, 1.0f));
    }

    static std::string Recording(const char* name, const char* mesh, const char* maxSpeed)
    {
        ShipValues values;
        values.values["mesh_name"] = mesh;
        values.values["max_speed"] = maxSpeed;
        for (int& places : values.holder)
            places = 0;
        return ShipElement("RecordingShip", name, values);
    }

    // A recording ship of size 10 (or "ship20": size 20) at the position, flown by a new pilot.
    RecordingShip* Ship(const char* pilotName, const Vector3& position = Vector3::kZero,
                        const char* kind = "ship10")
    {
        auto* ship = static_cast<RecordingShip*>(m_modules->CreateCarcass(kind));
        EXPECT_NE(ship, nullptr);
        ship->AssignUID();
        ship->SetPosition(position, true);
        ship->SetPilot(NewPilot(pilotName));
        return ship;
    }
    // A pilot without a ship that counts as in space (not at the base).
    static GamePilot* ShiplessPilot(const char* name)
    {
        GamePilot* pilot = NewPilot(name);
        pilot->SetLocationState(GamePilot::kLocationInSpace);
        return pilot;
    }
    static ShipFlight* NewFlight(const char* name = "Alpha", GameObject* group = nullptr)
    {
        auto* flight = new ShipFlight(group);
        flight->AssignUID();
        flight->SetName(name);
        return flight;
    }
    // A flight "Alpha" of a leader and a wingman, both of size 10 at the origin.
    struct TwoShips
    {
        ShipFlight* flight;
        RecordingShip* lead;
        RecordingShip* wing;
    };
    TwoShips LeadAndWing()
    {
        TwoShips two{NewFlight(), Ship("lead"), Ship("wing")};
        two.flight->AddShip(two.lead);
        two.flight->AddShip(two.wing);
        return two;
    }
    static void Forget(std::initializer_list<RecordingShip*> ships)
    {
        for (RecordingShip* ship : ships)
            ship->received.clear();
    }
    // The tasks of the members in member order.
    static std::vector<int32_t> Tasks(const ShipFlight& flight)
    {
        std::vector<int32_t> tasks;
        for (auto it = flight.MembersBegin(); it != flight.MembersEnd(); ++it)
            tasks.push_back((*it)->GetTask());
        return tasks;
    }

    GUIStandartColors m_colors;
    // The stages of parent forces, which live in the layers until the root goes.
    StageLog m_stages;
};
