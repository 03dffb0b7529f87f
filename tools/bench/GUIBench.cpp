// Measures the GUI: one screen of about 550 components holding every class a screen can
// hold: 10 framed windows, each with 25 small components of every kind (most of them panels
// showing a picture and a caption), 13 texts (two of them wrapped), two buttons, a scroll bar,
// an edit and a rich text with a scroll bar, and the drop-down console at rest, laid out,
// updated and drawn every frame through the engine's frame, offscreen. Not a test.
//   SDL_VIDEODRIVER=offscreen gui_bench [program folder, default .]
// The program folder holds DATA with the demo GUI pictures and fonts (the build folder).
// Prints the frame rate and the main thread's CPU time per frame, first for the empty frame
// (the baseline the GUI adds to), then with the screen, each with the draws going to the
// recording device, then on Mesa split into the GL device's and driver's share and the
// engine's own: the difference of the recorded frames is the GUI's own CPU time, whose goal
// is at most 1 ms. Beside it, the same pictures and texts drawn by a flat loop over arrays
// without the component tree, and the ratio of the two.
// Then the battle screen's flight bar with 100 contact flights of 5 demo fighters and its pilot strip
// with 12 of the player's flights of 40 piloted fighters, rebuilt every tick (the bar from the
// player's group's contact list, the strip from the group's flights), each alone and both, against
// the same screen at rest (the same components laid out, updated and drawn): the difference is the
// rebuilds' GUI CPU time per tick, whose goal is at most 1 ms. Two frame figures of about 9 ms each,
// taken one after the other, differ by more than that goal on a busy machine, so the two are taken
// in turns: each of many rounds draws a block of frames at rest and a block with the rebuild (the
// order turning from round to round), on the recording device with nothing timed. A block's figure
// is the median of its frames' main-thread CPU (a frame that another program's work on the core
// made dearer does not count), and the row's figure the median over the rounds of the two blocks'
// difference; beside it the rebuild's own thread CPU per tick (its median over the rounds) and the
// middle half of the rounds' differences, which shows the noise left.
//   SDL_VIDEODRIVER=offscreen gui_bench . battle    runs only the battle screen's rows.

#include "core/INIFile.h"
#include "core/MemoryFile.h"
#include "core/VFS.h"
#include "effects/PlaneSymbol.h"
#include "engine/Engine3D.h"
#include "forces/DiplomacyManager.h"
#include "forces/GamePlayer.h"
#include "forces/GameTeam.h"
#include "forces/ShipFlight.h"
#include "forces/ShipGroup.h"
#include "forces/TeamManager.h"
#include "forces/WellKnownNames.h"
#include "game/GameSession.h"
#include "game/Root.h"
#include "gui/GUIApplication.h"
#include "gui/GUIFont.h"
#include "gui/GUITextureManager.h"
#include "gui/GUITextureRect.h"
#include "gui/GUIWindow.h"
#include "interface/GameWindow.h"
#include "interface/MapRadarInterface.h"
#include "interface/battle/FlightBar.h"
#include "interface/battle/PilotPanel.h"
#include "pilots/PilotManager.h"
#include "tools/bench/BenchSetup.h"
#include "tools/bench/EngineCpu.h"
#include "tools/bench/ShipScene.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kWindows = 10;
constexpr int kPanels = 25;
constexpr int kTexts = 13;
// Buttons, a scroll bar, an edit and a rich text per window.
constexpr const char* kControls[] = {"B0", "B1", "S", "E", "R"};
constexpr int kControlCount = 5;
constexpr int kFrames = 200;
constexpr double kGUIGoalMilliseconds = 1.0;
constexpr int kContactFlights = 100;
constexpr int kShipsPerContact = 5;
constexpr int kOwnFlights = 12;
constexpr int kPilotsPerFlight = 40;
// The battle screen's rounds of frames at rest and rebuilt in turns, and the frames of each block.
constexpr int kRounds = 80;
constexpr int kRoundFrames = 5;

// What each of a window's kPanels small components is: every class a window can hold, panels for
// the rest. The console, a window of its own, is the screen's last child.
struct PanelKind
{
    const char* className;
    const char* keys;
};
constexpr PanelKind kPanelKinds[] = {
    {"GUIPanel", ""},
    {"GUIComponent", ""},
    {"GUIVisual", ""},
    {"GUIText", "Caption=t\n"},
    {"GUIButton", "Caption=B\n"},
    {"GUICheckBox", "Checked=1\n"},
    {"GUIRadioButton", "radio_group=1\n"},
    {"GUIRadioButton", "radio_group=1\nChecked=1\n"},
    {"GUIProgressBar", "active_tex=White\nslider_tex=White\nfon_tex=White\nvalue=40\n"},
    {"GUIStepProgressBar", "active_tex=White\nslider_tex=White\nfon_tex=White\nvalue=70\n"},
    {"GUIMenu", "Item_Count=2\nItem_Height=8\nItem_Spacing=2\nItem0_Caption=a\nItem1_Caption=b\n"},
    {"GUIAnimatedMenu", "Item_Count=2\nItem_Height=8\nItem_Spacing=2\nFXEffect=SHOWUPDOWN\n"},
    {"GUIPopupMenu", "Item_Count=2\nItem0_Caption=a\nItem1_Caption=-\nTexture_Separator=White\n"},
    {"GUIScrollPanel", "item_height=8\n"},
    {"GUIVariableScrollPanel", ""},
    {"GUIEdit", ""},
    {"GUISpinEdit", ""},
    {"GUIAdvText", "Text=</color:1 1 0 1/>rich\n"},
    {"GUIScreenLog", ""},
    {"GUIScrollBar", ""},
};

// The components of a tree, the root included.
int CountComponents(const GUIComponent& component)
{
    int count = 1;
    for (int32_t i = 0; i < component.GetChildCount(); ++i)
        count += CountComponents(*component.GetChild(i));
    return count;
}

// The screen description: a full-screen window holding the framed windows.
std::string ScreenText()
{
    std::string text = "[Screen]\nChild=" + std::to_string(kWindows + 1) + "\n";
    for (int w = 0; w < kWindows; ++w)
        text += "Object" + std::to_string(w + 1) + "=W" + std::to_string(w) + "\n";
    text += "Object" + std::to_string(kWindows + 1) + "=C\n[C]\nClass=GUIConsole\nWidth=800\nHeight=300\n";
    for (int w = 0; w < kWindows; ++w)
    {
        text += "[W" + std::to_string(w) + "]\nClass=GUIWindow\nLeft=" + std::to_string(w % 5 * 160) +
                "\nTop=" + std::to_string(w / 5 * 300) +
                "\nWidth=160\nHeight=300\nTexture=SystemFrame\n"
                "Stretch=1\nChild=" +
                std::to_string(kPanels + kTexts + kControlCount) + "\n";
        for (int i = 0; i < kPanels + kTexts; ++i)
            text +=
                "Object" + std::to_string(i + 1) + "=" + (i < kPanels ? "P" : "T") + std::to_string(i) + "\n";
        for (int i = 0; i < kControlCount; ++i)
            text += "Object" + std::to_string(kPanels + kTexts + i + 1) + "=" + kControls[i] + "\n";
    }
    for (int i = 0; i < 2; ++i)
        text += "[B" + std::to_string(i) + "]\nClass=GUIButton\nLeft=" + std::to_string(8 + i * 50) +
                "\nTop=230\nWidth=46\nHeight=18\nTexture=White\nStretch=1\nColor=0.2 0.3 0.6 1\n"
                "HiLight_Texture=White\nDown_Texture=White\nCaption=OK\nAligment=ALH_CENTER|ALV_CENTER\n";
    text += "[S]\nClass=GUIScrollBar\nLeft=134\nTop=130\nHeight=100\nMax_Value=10\nPosition=4\n"
            "[E]\nClass=GUIEdit\nLeft=8\nTop=252\nWidth=140\nCaption=typed text\n"
            "[R]\nClass=GUIAdvText\nLeft=8\nTop=268\nWidth=144\nHeight=26\nword_wrap=1\n"
            "Text=</color:1 1 1/>Rich text|</color:1 .5 .5/>in colours@tab@with a tab|and a third line\n";
    for (int i = 0; i < kPanels; ++i)
    {
        const PanelKind& kind = kPanelKinds[static_cast<size_t>(i) % std::size(kPanelKinds)];
        text += "[P" + std::to_string(i) + "]\nClass=" + kind.className +
                "\nLeft=" + std::to_string(8 + i % 5 * 29) + "\nTop=" + std::to_string(8 + i / 5 * 24) +
                "\nWidth=26\nHeight=20\nTexture=White\nStretch=1\n"
                "Color=0.3 0.4 0.8 1\nCaption=P" +
                std::to_string(i) + "\nAligment=ALH_CENTER|ALV_CENTER\n" + kind.keys;
    }
    for (int i = kPanels; i < kPanels + kTexts; ++i)
        text += "[T" + std::to_string(i) + "]\nClass=GUIText\nLeft=" + std::to_string(8 + i % 2 * 72) +
                "\nTop=" + std::to_string(130 + (i - kPanels) / 2 * 14) + "\nWidth=70\nCaption=" +
                (i < kPanels + 2 ? "A text wrapped in its box" : "Text " + std::to_string(i)) +
                "\nword_wrap=1\nmax_strings_count=2\n";
    return text;
}

// Draws kFrames frames through the engine, with the tick's work and the GUI's update before each,
// on the device given; answers the engine's CPU time per frame in milliseconds.
double RunFrames(const char* what, GUIApplication* gui, EngineCpuMeter::Device device,
                 const std::function<void()>& tick)
{
    Engine3D& engine = *Root::Find<Engine3D>();
    engine.RenderFrame(1.0f);
    EngineCpuMeter cpu(device);
    const double wallStart = WallSeconds();
    cpu.Start();
    for (int frame = 0; frame < kFrames; ++frame)
    {
        if (tick)
            tick();
        if (gui != nullptr)
            gui->Update(1.0f / 30.0f, -1.0f);
        engine.RenderFrame(1.0f);
    }
    cpu.Stop();
    const double wall = WallSeconds() - wallStart;
    std::printf("%s: %d frames at 800 x 600: %.1f frames per second (%.2f ms per frame)\n  ", what, kFrames,
                kFrames / wall, wall * 1000.0 / kFrames);
    cpu.PrintSplit(kFrames);
    return cpu.EngineSeconds() * 1000.0 / kFrames;
}

// The engine's CPU time per frame with the draws going to the recording device, then the whole frame
// on Mesa beside it.
double RunBothDevices(const char* what, GUIApplication* gui, const std::function<void()>& tick = {})
{
    const double recorded = RunFrames(what, gui, EngineCpuMeter::Device::kRecording, tick);
    RunFrames(what, gui, EngineCpuMeter::Device::kGL, tick);
    return recorded;
}

// The window of a screen text, shown and focused; null after a message when it does not load.
GUIWindow* LoadScreen(GUIApplication& gui, std::string text, const char* name)
{
    MemoryFile file;
    INIFile ini;
    GUIWindow* screen = gui.CreateWindow(name, 0);
    if (!file.OpenBuffer(text.data(), static_cast<int32_t>(text.size()), kFileRead) || !ini.Open(file) ||
        screen->Init(&ini, name, 0) < 0)
    {
        std::fprintf(stderr, "gui_bench: the screen %s does not load\n", name);
        return nullptr;
    }
    gui.ShowWindow(screen);
    gui.SetFocus(screen);
    return screen;
}

// The value at the fraction (0 the least, 0.5 the median, 1 the greatest) of the values, sorted.
double Quantile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5)];
}

// A rebuild's figures per tick in milliseconds, medians over the rounds.
struct RebuildFigures
{
    double rest = 0.0;
    double rebuilt = 0.0;
    // The median of the rounds' differences, and the first and third quartiles of them.
    double difference = 0.0;
    double lowQuartile = 0.0;
    double highQuartile = 0.0;
    // The rebuild's own thread CPU.
    double alone = 0.0;
};

// The screen's frames at rest and with the rebuild before each, in alternating blocks.
RebuildFigures MeasureRebuild(GUIApplication& gui, const std::function<void()>& rebuild)
{
    Engine3D& engine = *Root::Find<Engine3D>();
    // The median main-thread CPU of a block's frames; the rebuild's own CPU is added to alone.
    std::vector<double> frames;
    const auto block = [&](bool rebuilding, double& alone)
    {
        frames.clear();
        for (int frame = 0; frame < kRoundFrames; ++frame)
        {
            const double start = ThreadCpuMillis();
            if (rebuilding)
            {
                rebuild();
                alone += ThreadCpuMillis() - start;
            }
            gui.Update(1.0f / 30.0f, -1.0f);
            engine.RenderFrame(1.0f);
            frames.push_back(ThreadCpuMillis() - start);
        }
        return Quantile(frames, 0.5);
    };
    std::vector<double> rest, rebuilt, difference, alone;
    EngineCpuMeter meter(EngineCpuMeter::Device::kRecordingUntimed);
    meter.Start();
    for (int round = 0; round < kRounds; ++round)
    {
        double rebuildMillis = 0.0;
        double unused = 0.0;
        const bool restFirst = round % 2 == 0;
        const double first = block(!restFirst, restFirst ? unused : rebuildMillis);
        const double second = block(restFirst, restFirst ? rebuildMillis : unused);
        rest.push_back(restFirst ? first : second);
        rebuilt.push_back(restFirst ? second : first);
        difference.push_back(rebuilt.back() - rest.back());
        alone.push_back(rebuildMillis / kRoundFrames);
    }
    meter.Stop();
    return {Quantile(rest, 0.5),          Quantile(rebuilt, 0.5),         Quantile(difference, 0.5),
            Quantile(difference, 0.25), Quantile(difference, 0.75), Quantile(alone, 0.5)};
}

// Prints a rebuild's figures, the difference beside its goal when it has one.
void PrintRebuild(const std::string& what, const RebuildFigures& figures, bool goal)
{
    std::printf("battle screen: %s, main thread CPU per frame at rest %.2f ms, rebuilt %.2f ms (medians of %d "
                "rounds of two blocks of %d frames)\n",
                what.c_str(), figures.rest, figures.rebuilt, kRounds, kRoundFrames);
    const std::string label = "battle screen: " + what + ", GUI CPU per tick";
    if (goal)
        PrintGoal(label.c_str(), figures.difference, kGUIGoalMilliseconds);
    else
        std::printf("%s %.2f ms (no goal)\n", label.c_str(), figures.difference);
    std::printf("battle screen: %s, the rounds' middle half %.2f to %.2f ms; alone %.3f ms per tick\n",
                what.c_str(), figures.lowQuartile, figures.highQuartile, figures.alone);
}

// Lists the run's contact ships to the player's group, as its radars would.
class ContactRadar final : public MapRadarInterface
{
public:
    explicit ContactRadar(const std::vector<BaseCarcass*>& ships) : m_ships(ships) {}
    bool SaveState(StreamOut&) override { return true; }
    bool LoadState(StreamIn&) override { return true; }
    void CollectDetected(IndexedList<BaseCarcass>& list) override
    {
        for (BaseCarcass* ship : m_ships)
            list.Append(ship);
    }

private:
    const std::vector<BaseCarcass*>& m_ships;
};

// The battle screen as far as its flight bar sees it.
class BattleScreenHost final : public GameWindow
{
public:
    explicit BattleScreenHost(GUIWindow* root) : GameWindow(GW_GAMEWINDOW2) { m_root = root; }
};

// Demo fighters flown by new pilots of the database entry, added to the flight and the list.
void AddFighters(ShipFlight& flight, int count, const char* pilot, std::vector<BaseCarcass*>& ships)
{
    for (int s = 0; s < count; ++s)
    {
        ShipCarcass* ship = MakeBenchShip("fighter_std");
        ship->SetPilot(Root::GetPilotManager()->CreatePilot(pilot));
        flight.AddShip(ship);
        ships.push_back(ship);
    }
}

// The contact flights of piloted demo fighters, in turn of a team at war with the player, a neutral
// one and a friendly one; the player's group sees them all.
std::vector<BaseCarcass*> MakeContacts()
{
    TeamManager& teams = *Root::GetTeamManager();
    teams.InitPlayerTeam();
    const char* const names[] = {"Pirates", "Traders", "Allies"};
    const int32_t relations[] = {kRelationWar, kRelationNeutral, kRelationFriend};
    ShipGroup* groups[3];
    for (int i = 0; i < 3; ++i)
    {
        groups[i] = teams.GetOrCreateTeam(names[i])->GetOrCreateGroup(HashString());
        Root::GetDiplomacyManager()->SetTeamRelation(GetPlayerTeamName(), HashString(names[i]), &relations[i],
                                                     true);
    }
    std::vector<BaseCarcass*> ships;
    for (int f = 0; f < kContactFlights; ++f)
        AddFighters(*groups[f % 3]->GetOrCreateFlight(HashString()), kShipsPerContact, "Hero", ships);
    return ships;
}

// The player's flights of piloted demo fighters in his group.
std::vector<BaseCarcass*> MakeOwnFlights(ShipGroup& own)
{
    std::vector<BaseCarcass*> ships;
    for (int f = 0; f < kOwnFlights; ++f)
        AddFighters(*own.GetOrCreateFlight(HashString()), kPilotsPerFlight, "Wing1", ships);
    return ships;
}

// The flight bar's and the pilot strip's own CPU time per tick for a rebuild of their flights, and
// the bar's for every entry made anew, beside the same screen at rest; false when the data does
// not load.
bool ReportBattleScreen(GUIApplication& gui)
{
    PilotManager& pilots = *Root::GetPilotManager();
    if (!PrepareShipWorld("gui_bench") || !pilots.LoadPilotXML("DATA\\GAME\\pilots.xml") ||
        !gui.GetTextureManager()->ReadTextureFile("DATA\\GUI\\common.def"))
    {
        std::fprintf(stderr, "gui_bench: the pilots or the battle screen's pictures do not load\n");
        return false;
    }
    const std::vector<BaseCarcass*> ships = MakeContacts();
    ShipGroup* own = Root::GetTeamManager()->GetGamePlayer()->GetGroup();
    own->RegisterRadar(std::make_unique<ContactRadar>(ships));
    const std::vector<BaseCarcass*> ownShips = MakeOwnFlights(*own);
    GUIWindow* screen = LoadScreen(gui,
                                   "[BattleScreen]\nChild=1\nObject1=pFlightBarListPanel\n"
                                   "[pFlightBarListPanel]\nClass=GUIPanel\nLeft=560\nWidth=240\nHeight=600\n",
                                   "BattleScreen");
    if (screen == nullptr)
        return false;
    {
        BattleScreenHost host(screen);
        FlightBar bar(&host);
        bar.Init();
        bar.Rebuild();
        PilotPanel strip(&host);
        strip.Init();
        strip.Rebuild();
        // One tick, so the screen at rest shows what the rebuilt ones show: the entries' bars
        // filled and their hints written.
        bar.Tick(1.0f / 30.0f);
        strip.Tick(1.0f / 30.0f);
        const int components = CountComponents(*screen) - 1;
        const std::string what = "battle screen: flight bar of " + std::to_string(bar.GetEntryCount()) +
                                 " flights, pilot strip of " + std::to_string(strip.GetFlightPanels().size()) +
                                 " flights, " + std::to_string(components) + " components";
        RunBothDevices((what + ", at rest (baseline)").c_str(), &gui);
        const std::function<void()> rebuildBar = [&bar]
        {
            bar.MarkDirty(FlightBar::kRebuild);
            bar.Tick(1.0f / 30.0f);
        };
        const std::function<void()> rebuildStrip = [&strip]
        {
            strip.MarkDirty(PilotPanel::kRebuild);
            strip.Tick(1.0f / 30.0f);
        };
        const struct
        {
            const char* what;
            std::function<void()> rebuild;
        } rows[] = {
            {"the flight bar's rebuild", rebuildBar},
            {"the pilot strip's rebuild", rebuildStrip},
            {"both rebuilds", [&] { rebuildBar(); rebuildStrip(); }},
        };
        for (const auto& row : rows)
            PrintRebuild(row.what, MeasureRebuild(gui, row.rebuild), true);
        // Beside it, no goal: the worst tick, every entry given back to the pool and made anew with
        // its portrait and its ships' pictures, as at the start of a level.
        PrintRebuild("the flight bar made anew",
                     MeasureRebuild(gui,
                                    [&bar]
                                    {
                                        bar.Done();
                                        bar.Init();
                                        bar.Rebuild();
                                    }),
                     false);
    }
    Root::GetTeamManager()->ClearAllTeams();
    for (const std::vector<BaseCarcass*>* list : {&ships, &ownShips})
    {
        for (BaseCarcass* ship : *list)
            ship->Kill();
    }
    EmptyGameTrash();
    return true;
}

// The plainest drawing of the same screen: the pictures and text symbols in flat arrays, placed
// once, drawn every frame by a loop; the engine's CPU time per frame without the frame around it.
double RunFlatLoop(GUITextureManager& textures, GUIFont& font)
{
    std::vector<std::unique_ptr<GUITextureRect>> pictures;
    std::vector<std::unique_ptr<PlaneSymbol>> texts;
    for (int w = 0; w < kWindows; ++w)
    {
        pictures.push_back(textures.GetTextureRect("SystemFrame"));
        pictures.back()->SetSize(160, 300);
        pictures.back()->SetPosition(w % 5 * 160, w / 5 * 300);
        for (int i = 0; i < kPanels; ++i)
        {
            pictures.push_back(textures.GetTextureRect("White"));
            pictures.back()->SetSize(26, 20);
            pictures.back()->SetPosition(w % 5 * 160 + 8 + i % 5 * 29, w / 5 * 300 + 8 + i / 5 * 24);
            texts.push_back(font.CreateText(("P" + std::to_string(i)).c_str(), 0.0f, 0.0f, -1.0f));
        }
        for (int i = 0; i < kTexts + 2; ++i)
            texts.push_back(font.CreateText(("Text " + std::to_string(i)).c_str(), 0.0f, 0.0f, -1.0f));
    }
    for (size_t i = 0; i < texts.size(); ++i)
        texts[i]->SetPosition(static_cast<float>(i % 40 * 20), static_cast<float>(i / 40 * 20), -1);
    EngineCpuMeter cpu(EngineCpuMeter::Device::kRecording);
    cpu.Start();
    for (int frame = 0; frame < kFrames; ++frame)
    {
        for (const auto& picture : pictures)
            picture->Draw();
        for (const auto& text : texts)
        {
            text->SetVisible(1);
            text->Render(0.0f);
            text->SetVisible(0);
        }
    }
    cpu.Stop();
    const double perFrame = cpu.EngineSeconds() * 1000.0 / kFrames;
    std::printf("flat loop over %zu pictures and %zu texts: engine CPU per frame %.2f ms\n", pictures.size(),
                texts.size(), perFrame);
    return perFrame;
}
// The empty frame, the screen of every class and the flat loop beside it; false when the screen
// does not load.
bool ReportPlainScreen(GUIApplication& gui)
{
    const double empty = RunBothDevices("empty frame (baseline)", nullptr);

    GUIWindow* screen = LoadScreen(gui, ScreenText(), "Screen");
    if (screen == nullptr)
        return false;
    // The screen window itself is no component of the screen.
    const int components = CountComponents(*screen) - 1;
    const std::string what = "screen of " + std::to_string(components) + " components of every class";
    const double withGUI = RunBothDevices(what.c_str(), &gui);
    const double guiOwn = withGUI - empty;

    double flat = 0.0;
    {
        // The font goes before the root's texture manager.
        GUIFont font(String("middle"), Color(0.1f, 0.8f, 0.1f, 1.0f), 10);
        flat = RunFlatLoop(*gui.GetTextureManager(), font);
    }
    std::printf("GUI CPU per frame %.2f ms  goal <= %.1f ms  %s; flat loop %.2f ms, ratio GUI / flat %.2f\n",
                guiOwn, kGUIGoalMilliseconds, guiOwn <= kGUIGoalMilliseconds ? "met" : "MISSED", flat,
                flat > 0.0 ? guiOwn / flat : 0.0);

    gui.HideWindow(screen, 0);
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    VFS vfs(argc > 1 ? argv[1] : ".");
    if (!StartBenchEngine(vfs, "gui_bench"))
        return 1;
    Engine3D& engine = *Root::Find<Engine3D>();
    GUIApplication* gui = Root::Find<GUIApplication>();
    if (!gui->Init(nullptr) || !gui->GetTextureManager()->ReadTextureFile("DATA\\GUI\\system.def"))
    {
        std::fprintf(stderr, "gui_bench: the GUI does not start\n");
        return 1;
    }
    RegisterGUIPrototypes(*gui);
    const bool battleOnly = argc > 2 && std::strcmp(argv[2], "battle") == 0;
    if (!battleOnly && !ReportPlainScreen(*gui))
        return 1;
    if (!ReportBattleScreen(*gui))
        return 1;
    gui->Release();
    engine.Release(true);
    DeleteRoot();
    return 0;
}
