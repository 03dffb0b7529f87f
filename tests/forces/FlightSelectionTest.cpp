// A flight's selection and rings, its dump, its colours, task texts and lookups, and the climb of
// its messages to a parent force.
#include "FlightFixture.h"
#include "ForcesTestSupport.h"
#include "ai/AIParameters.h"
#include "core/Console.h"
#include "core/LocalizationManager.h"
#include "tests/core/ConsoleRecorder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>

namespace
{
using FlightSelectionTest = FlightFixture;

// Selecting only sets the flight's state. The rings and the message to listeners follow in Update,
// so each step below checks the state first and the effect after an update.
TEST_F(FlightSelectionTest, RingsFollowTheSelectionExceptOnShipsHeadingHome)
{
    ShipFlight* flight = NewFlight();
    RecordingListener listener;
    listener.AttachToForce(flight);
    RecordingShip* lead = Ship("lead");
    RecordingShip* wing = Ship("wing");
    flight->AddShip(lead);
    flight->AddShip(wing);
    // The task belongs to the pilot's holder in the flight, not to the ship. It is set before the
    // selection so that the first ring pass already has to leave this ship out.
    flight->FindHolderByShip(wing)->SetTask(PilotHolder::kTaskToBase);
    // The joining is reported on two updates.
    flight->Update(0.0f);
    flight->Update(0.0f);
    // Dropping the joining messages lets the size check below count the selection message alone.
    listener.messages.clear();

    // Select answers 1 when it changed the state and 0 otherwise, so the second call below gives 0
    // although the flight stays selected.
    EXPECT_EQ(flight->Select(), 1);
    EXPECT_TRUE(flight->IsSelected());
    EXPECT_EQ(flight->Select(), 0);
    // The rings change with the next update.
    EXPECT_FALSE(lead->IsRingWanted());
    flight->Update(0.0f);
    EXPECT_TRUE(lead->IsRingWanted());
    EXPECT_FALSE(wing->IsRingWanted());
    ASSERT_EQ(listener.messages.size(), 1u);
    EXPECT_EQ(listener.messages[0].kind, ForceMessage::MSG_SELECTION_CHANGED);
    // The first word carries the new state: 1 for selected here, 0 after Deselect.
    EXPECT_EQ(listener.messages[0].words[0], 1);
    EXPECT_EQ(flight->GetUIControl()->GetFlags(), FlightUIControl::kSelected);

    flight->Deselect();
    flight->Update(0.0f);
    EXPECT_FALSE(lead->IsRingWanted());
    EXPECT_EQ(listener.messages.back().words[0], 0);
    // Nothing changed since: no further message.
    const size_t seen = listener.messages.size();
    flight->Update(0.0f);
    EXPECT_EQ(listener.messages.size(), seen);

    // A flight whose every ship heads home cannot be selected.
    flight->FindHolderByShip(lead)->SetTask(PilotHolder::kTaskToBase);
    // 0 also means "was already selected", so the refusal is only certain together with the
    // IsSelected check that follows.
    EXPECT_EQ(flight->Select(), 0);
    EXPECT_FALSE(flight->IsSelected());
}

TEST_F(FlightSelectionTest, TheDumpListsEachMemberShipBeforePilot)
{
    ConsoleRecorder recorder;
    Root::GetConsole()->SetWindow(&recorder);
    ShipFlight* flight = NewFlight();
    RecordingShip* lead = Ship("lead");
    GamePilot* walker = ShiplessPilot("walker");
    flight->AddShip(lead);
    flight->AddMember(walker);
    // Pilot and ship are both made under the name "lead". Renaming the ship shows which of the two
    // each dump line prints.
    lead->SetName("Arrow");
    recorder.lines.clear();
    flight->Dump();
    // The recorder is a local object, so the console must let go of it before the test returns.
    Root::GetConsole()->SetWindow(nullptr);
    const std::string id = std::to_string(flight->GetUniqID().Get());
    // The flight is indented by three tabs, a holder by four and its contents by five. The walker
    // has no ship, so its holder has a pilot line alone, and the closing count of 2 is of members,
    // not of ships.
    const std::vector<std::string> expected = {
        "@tab@@tab@@tab@</color: 1 1 .1/>*** flight '</color: 1 1 1/>Alpha</color: 1 1 .1/>' UID(" + id +
            ") ***",
        "@tab@@tab@@tab@@tab@</color: 1 1 .1/>--- begin pilot_holder --->",
        "@tab@@tab@@tab@@tab@@tab@</color: 0 .8 0/><ship '</color: 1 1 1/>Arrow</color: 0 .8 0/>' UID(" +
            std::to_string(lead->GetUniqID().Get()) + ")>",
        "@tab@@tab@@tab@@tab@@tab@</color: .8 .8 .8/><pilot '</color: 1 1 1/>lead</color: .8 .8 .8/>' UID(" +
            std::to_string(lead->GetPilot()->GetUniqID().Get()) + ")>",
        "@tab@@tab@@tab@@tab@</color: 1 1 .1/><--- end pilot_holder ---||",
        "@tab@@tab@@tab@@tab@</color: 1 1 .1/>--- begin pilot_holder --->",
        "@tab@@tab@@tab@@tab@@tab@</color: .8 .8 .8/><pilot '</color: 1 1 1/>walker</color: .8 .8 .8/>' "
        "UID(" +
            std::to_string(walker->GetUniqID().Get()) + ")>",
        "@tab@@tab@@tab@@tab@</color: 1 1 .1/><--- end pilot_holder ---||",
        "@tab@@tab@@tab@</color: 1 1 .1/>*** flight '</color: 1 1 1/>Alpha</color: 1 1 .1/>' UID(" + id +
            ") finished (2 items) ***||",
    };
    EXPECT_EQ(recorder.lines, expected);
}

TEST_F(FlightSelectionTest, ColoursAndTaskTexts)
{
    struct ColorCase
    {
        int32_t index;
        const char* name;
    };
    // The indices 0 to 6 have colours of their own, 0 being the base colour. The neighbours on
    // both sides, -1 and 7, fall back to the colour for no selection.
    for (const ColorCase& c :
         {ColorCase{-1, "ColorGroupNoSelect"}, ColorCase{0, "ColorGroupBase"}, ColorCase{1, "ColorGroup1"},
          ColorCase{6, "ColorGroup6"}, ColorCase{7, "ColorGroupNoSelect"}})
    {
        const Color expected = m_colors.GetColor(c.name);
        const Color actual = GetFlightColor(c.index);
        EXPECT_EQ(actual.r, expected.r) << c.index;
    }
    // A flight takes the colour of its index.
    ShipFlight flight(nullptr, 3);
    EXPECT_EQ(flight.GetColor().r, m_colors.GetColor("ColorGroup3").r);

    std::ifstream source(std::string(KESTRANE_SOURCE_DIR) + "/data/LocData/English/ui.loc");
    // The stream is a temporary, closed at the end of this statement, so the copy is complete on
    // disk before the next line loads it.
    std::ofstream(m_folder.Path() / "ui.loc") << source.rdbuf();
    ASSERT_TRUE(Root::GetLocalizationManager()->LoadLOCFile("ui.loc"));
    // The position in both arrays is the task number. Tasks 1 to 7 have a name and a text; 0 and
    // 8, just outside that range, give empty strings and not null.
    const char* names[] = {"",
                           "TaskLeader",
                           "TaskAttack",
                           "TaskDefence",
                           "TaskToBase",
                           "TaskStealth",
                           "TaskMissileDefence",
                           "TaskRepair",
                           ""};
    const char* texts[] = {"",        "Leader",          "Attack", "Defend", "To base",
                           "Stealth", "Missile defence", "Repair", ""};
    for (int32_t task = 0; task <= 8; ++task)
    {
        EXPECT_STREQ(GetTaskName(task), names[task]) << task;
        EXPECT_EQ(std::string(GetTaskText(task).c_str()), texts[task]) << task;
    }
}

TEST_F(FlightSelectionTest, SpeedsSizesAndRadii)
{
    ShipFlight* flight = NewFlight();
    // A smallest value is sought here, so an empty flight answers the largest float, while the
    // sizes and radii below answer 0. Callers must expect that huge speed when no ship is left.
    EXPECT_EQ(flight->GetMinMaxSpeed(), std::numeric_limits<float>::max());
    EXPECT_EQ(flight->GetMinMaxSpeed(), 3.4028235e38f);
    EXPECT_EQ(flight->GetMaxShipSize(), 0.0f);
    EXPECT_EQ(flight->GetFormationRadius(), 0.0f);

    // The parameters are global and shared with other tests, so the two changed here are kept and
    // put back below.
    AIParameters& parameters = *g_AIParameters;
    const float additional = parameters.m_assumedAdditionalRadius;
    const float flightSize = parameters.m_assumedFlightSize;
    parameters.m_assumedAdditionalRadius = 50.0f;
    parameters.m_assumedFlightSize = 77.0f;
    RecordingShip* big = Ship("big", Vector3(0, 0, 0), "ship20");
    ASSERT_EQ(big->GetSize(), 20.0f);
    flight->AddShip(big);
    // A single ship does not answer the assumed flight size of 77; the second ship makes the
    // flight do so, whatever the ships measure.
    EXPECT_EQ(flight->GetCollisionRadius(), 15.0f);
    RecordingShip* small = Ship("small", Vector3(40, 0, 0));
    flight->AddShip(small);
    EXPECT_EQ(flight->GetCollisionRadius(), 77.0f);
    // Restoring before the formation radius is read matters: that radius comes to 72.11 + 5, about
    // 77.1, and must be seen not to stem from the 77 set above.
    parameters.m_assumedAdditionalRadius = additional;
    parameters.m_assumedFlightSize = flightSize;

    EXPECT_EQ(flight->GetMinMaxSpeed(), 80.0f);
    EXPECT_EQ(flight->GetMaxShipSize(), 20.0f);
    EXPECT_EQ(flight->GetMaxSensorLength(), 1000.0f);
    // The centre is the mean of the positions: (0 + 40) / 2 = 20.
    const Vector3 center = flight->GetCenter();
    EXPECT_EQ(center.x, 20.0f);
    // The wingman's place is 2 x 20 to the side and 3 x 20 back; half its own size beyond it.
    EXPECT_NEAR(flight->GetFormationRadius(), std::sqrt(40.0f * 40.0f + 60.0f * 60.0f) + 5.0f, 1e-3f);

    // Launchers are for the ships' classes to report.
    EXPECT_EQ(flight->GetBestRocketValue(), 0.0f);
    small->launcherRange = 900.0f;
    EXPECT_EQ(flight->GetBestRocketValue(), 900.0f);

    IndexedList<ShipCarcass> ships;
    flight->CollectShips(ships);
    EXPECT_EQ(ships.GetCount(), 2);
    IndexedList<GamePilot> pilots;
    flight->CollectPilots(pilots);
    // Pilots are collected in the order they joined, so the second ship's pilot is item 1.
    EXPECT_EQ(pilots.GetItem(1), small->GetPilot());
    EXPECT_FALSE(flight->IsVisibleToPlayer());
}

TEST_F(FlightSelectionTest, MessagesClimbToTheParentForceInStageOrder)
{
    StageLog& log = m_stages;
    auto* parent = new ParentForce(&log);
    parent->AssignUID();
    ShipFlight* flight = NewFlight("Alpha", parent);
    RecordingListener listener(&log, "flight-listener");
    listener.AttachToForce(flight);
    EXPECT_EQ(flight->GetFullName(), String("Team/Group/Alpha"));

    ForceMessage message(ForceMessage::MSG_SHIP_GONE);
    EXPECT_EQ(flight->ProcessMessage(&message), 1);
    // The flight's own listener hears the message first. The parent then passes it through its AI
    // control and its UI control before handling it itself.
    EXPECT_EQ(log.stages,
              (std::vector<std::string>{"flight-listener:9", "parent-ai:9", "parent-ui:9", "parent:9"}));
    ASSERT_EQ(parent->senders.size(), 1u);
    // On the way up the flight enters itself as the sender. The cast gives the base pointer in
    // which senders are kept.
    EXPECT_EQ(parent->senders[0], static_cast<ControlPair*>(flight));

    // What the UI control dispatches reaches the flight once and the parent twice.
    log.stages.clear();
    flight->AddShip(Ship("lead"));
    // Adding the ship may log stages too, so the log is emptied again.
    log.stages.clear();
    flight->Select();
    flight->GetUIControl()->UpdateSelection();
    // ProcessMessage on the flight alone already reached the parent above, which accounts for one
    // pass; the control's dispatch adds the other.
    EXPECT_EQ(log.stages, (std::vector<std::string>{"flight-listener:2", "parent-ai:2", "parent-ui:2",
                                                    "parent:2", "parent-ai:2", "parent-ui:2", "parent:2"}));

    // A dead parent is let go of: the climb ends at the flight, the sender unchanged.
    parent->Kill();
    ForceMessage last(ForceMessage::MSG_SHIP_GONE);
    // With no live parent the dispatch answers 0 and never writes a sender, so the message keeps
    // the null it was made with. The full name loses the parent's part as well.
    EXPECT_EQ(flight->DispatchMessage(&last), 0);
    EXPECT_EQ(last.sender, nullptr);
    EXPECT_EQ(flight->GetFullName(), String("Alpha"));
}
} // namespace
