#pragma once
// The demo mission played as a player does, at 800 x 600: the battle screen's parts, the ships by
// their pilots, and the mouse and keys on the pilot strip, the buttons and the world. Every frame
// is one tick of the stepped clock, and the sound runs on that clock too; a test that watches the
// run hooks in after each frame.

#include "MenuRunFixture.h"

#include "audio/MusicManager.h"
#include "audio/SoundManager.h"
#include "core/Rand.h"
#include "core/TimeManager.h"
#include "engine/Camera.h"
#include "engine/Input.h"
#include "engine/LayerManager.h"
#include "engine/MouseControl.h"
#include "game/UserProfile.h"
#include "game/UserProfileManager.h"
#include "game/World.h"
#include "gui/GUIButton.h"
#include "gui/GUIMenu.h"
#include "gui/GUIWindow.h"
#include "interface/GameInterface.h"
#include "interface/battle/FlightBar.h"
#include "interface/battle/GameWindow2.h"
#include "interface/battle/PilotPanel.h"
#include "pilots/GamePilot.h"
#include "pilots/PilotManager.h"
#include "platform/dsound/DirectSound.h"
#include "ships/hulls/ShipCarcass.h"
#include "ships/weapons/RocketModule.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

class MissionPlayFixture : public MenuRunFixture
{
protected:
    // The level's beacon, where the player's ships are sent.
    static inline const Vector3 kBeaconPoint{-450.0f, -10.0f, 600.0f};

    MissionPlayFixture() { m_resolution = "800 600"; }

    // The game's start with the command line, its sound on the stepped clock: a loopback device
    // that each frame mixes for one tick, and the music worker's passes (a voice's end, the music's
    // fades and turns) made by the frames every 200 ms of that clock instead of by its thread. On
    // the real device a voice ends after so much real time, so a radio message would last a number
    // of ticks that depends on how fast the machine renders them.
    void StartGame(const char* commandLine = "")
    {
        Platform::UseSoundLoopback(true);
        const int32_t started = TheGame().InitApplication(commandLine);
        Platform::UseSoundLoopback(false);
        ASSERT_EQ(started, 1);
        SoundManager* sound = Root::Find<SoundManager>();
        ASSERT_TRUE(sound != nullptr && sound->IsInitialised());
        sound->GetMusicManager()->StopThread();
        m_soundOnTestClock = true;
        m_sinceWorkerPass = 0.0f;
    }

    // The game ended and started again on the same folder, its clock back at zero.
    void Restart()
    {
        DemoRunFixture::TearDown();
        LogOpen("LOGfile.txt");
        CreateRoot();
        m_now = 0.0;
        UseSteppedClock();
    }

    // The main menu of a fresh start, the profile "Tester" set as the mission wants it: only the
    // pause on a detected enemy, no ships started, a double click focusing the camera.
    void OpenMenu()
    {
        ASSERT_NO_FATAL_FAILURE(StartGame());
        // The GUI's start seeds the generator from the machine's uptime, so the run's own seed
        // comes after it: one on which the play notes' orders win the fight at four times the speed.
        SeedRand(1);
        ASSERT_NO_FATAL_FAILURE(Frames(3));
        ASSERT_EQ(State(), kStateMainMenu);
        UserProfile* tester = TheGame().GetUserProfileManager()->GetCurrent();
        ASSERT_NE(tester, nullptr);
        tester->SetPauseOnEnemyDetected(true);
        tester->SetPauseOnEnemyDestroyed(false);
        tester->SetPauseOnShipArmor50(false);
        tester->SetPauseOnMothershipArmor20(false);
        tester->SetPauseOnPlayerShipDestroyed(false);
        tester->SetStartAllShips(false);
        ASSERT_FALSE(tester->GetSaveSelectionCameraType());
    }
    // The tutorial item clicked; the states of every tick until the mission runs.
    std::vector<GameStateKind> EnterTutorial()
    {
        const GameWindow* menu = Windows().GetWindow(GW_GAMEMAINMENU2);
        EXPECT_NE(menu, nullptr);
        auto* items = menu != nullptr ? dynamic_cast<GUIMenu*>(menu->GetRoot()->FindChild("pMenuMM", true)) : nullptr;
        EXPECT_NE(items, nullptr);
        std::vector<GameStateKind> states;
        if (items == nullptr)
            return states;
        PointAt(items->GetItem(2));
        InputEvents::Button(SDL_BUTTON_LEFT, true);
        Frames(1);
        states.push_back(State());
        InputEvents::Button(SDL_BUTTON_LEFT, false);
        for (int i = 0; i < 20 && State() != kStateMission; ++i)
        {
            Frames(1);
            states.push_back(State());
        }
        return states;
    }

    // Runs the frames, mixing each one's tick of sound and calling AfterFrame after it.
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            ASSERT_NO_FATAL_FAILURE(DemoRunFixture::Frames(1));
            MixTick();
            AfterFrame();
        }
    }
    virtual void AfterFrame() {}

    static GameWindowManager& Windows() { return Root::GetGameInterface()->GetWindows(); }
    static GameWindow2* Screen() { return dynamic_cast<GameWindow2*>(Windows().GetWindow(GW_GAMEWINDOW2)); }
    // The flight bar's entry of the flight, looked up anew each time, as a click's frames may rebuild
    // the bar; null when the flight has none.
    static FlightBarFlight* EntryOfFlight(const ShipFlight* flight)
    {
        FlightBar& bar = *Screen()->GetFlightBar();
        for (int32_t i = 0; i < bar.GetEntryCount(); ++i)
            if (bar.GetEntry(i)->GetFlight() == flight)
                return bar.GetEntry(i);
        return nullptr;
    }
    // The play notes' order: every ship of the player's selected by the "All" button, then sent after
    // the flight by a right click on its entry; false when the flight has no entry, before the button
    // or after its frames.
    bool SendAllAfter(const ShipFlight* flight)
    {
        if (EntryOfFlight(flight) == nullptr)
            return false;
        ClickOn(Part<GUIButton>("btSelectAll"));
        FlightBarFlight* entry = EntryOfFlight(flight);
        if (entry == nullptr)
            return false;
        ClickOn(entry->GetPanel(), SDL_BUTTON_RIGHT);
        return true;
    }
    // The live game objects of the class that pass the test, in layer order.
    template <class Object> static std::vector<Object*> LiveObjects(const std::function<bool(Object&)>& passes)
    {
        std::vector<Object*> found;
        const Layer* layer = Root::Find<LayerManager>()->GetLayer(LAYER_GAMEOBJECT);
        for (const LayerLink* link = layer->GetFirstLink(); link != nullptr; link = link->next)
        {
            auto* object = dynamic_cast<Object*>(GameObject::FromLayerItem(link->item));
            if (object != nullptr && !object->IsDead() && passes(*object))
                found.push_back(object);
        }
        return found;
    }
    static float GameTime() { return Root::GetTimeManager()->GetGameTime(); }
    // Frames at the game's speed, each contact's pause answered, until the test holds or the
    // seconds of game time have passed; whether it held.
    bool RunUntil(const std::function<bool()>& holds, float seconds)
    {
        const float until = GameTime() + seconds;
        while (!holds() && GameTime() < until)
        {
            if (TheGame().GetTimeSpeed() == 0)
                ClickOn(Part<GUIButton>("btReal"));
            Frames(1);
        }
        return holds();
    }
    // The pilot's missile pod, the only launcher of the demo's fighters.
    static RocketModule* PodOf(const char* pilot)
    {
        RocketModule* pod = nullptr;
        ShipOf(pilot)->ForEachModuleOf<RocketModule>([&pod](RocketModule& launcher) { pod = &launcher; });
        return pod;
    }
    template <class Component> static Component* Part(const char* name)
    {
        return dynamic_cast<Component*>(Screen()->GetRoot()->FindChild(name, true));
    }
    static ShipCarcass* ShipOf(const char* pilot)
    {
        GamePilot* found = PilotManager::FindPilotByName(HashString(pilot));
        return found != nullptr ? found->GetShip() : nullptr;
    }
    static PilotEntry* EntryOf(const char* pilot)
    {
        PilotPanel* panel = Screen()->InterfaceQuery15()->GetPilotPanel();
        for (const auto& flight : panel->GetFlightPanels())
            for (const auto& entry : flight->GetEntries())
                if (entry->GetShip() == ShipOf(pilot))
                    return entry.get();
        return nullptr;
    }

    // A left click on the pilot's entry, as the player's mouse gives it. The entry also takes
    // double clicks, so its click counts once the double-click time has passed; and any two
    // clicks within that time make a double click, so the click comes when it is past since the
    // last one.
    void ClickEntry(const char* pilot)
    {
        PilotEntry* entry = EntryOf(pilot);
        ASSERT_NE(entry, nullptr) << pilot;
        WaitOutDoubleClick();
        ClickOn(entry->GetComponent());
        WaitOutDoubleClick();
    }
    // Two left clicks on the pilot's entry, a tick apart: his flight selected alone and the camera
    // following his ship.
    void DoubleClickEntry(const char* pilot)
    {
        PilotEntry* entry = EntryOf(pilot);
        ASSERT_NE(entry, nullptr) << pilot;
        WaitOutDoubleClick();
        ClickOn(entry->GetComponent());
        Click(SDL_BUTTON_LEFT);
        WaitOutDoubleClick();
    }
    void WaitOutDoubleClick() { Frames(static_cast<int>(Root::Find<Input>()->GetDoubleClickTime() / m_step) + 2); }

    // The cursor at the middle of the component, for one frame.
    void PointAt(GUIVisual* component)
    {
        const IntPoint corner = component->GetScreenPosition();
        PointAt(Vector3(static_cast<float>(corner.x + component->GetWidth() / 2),
                        static_cast<float>(corner.y + component->GetHeight() / 2), 0.0f));
    }
    void PointAt(const Vector3& pixels)
    {
        Root::GetMouseControl()->SetCursorPosition(pixels.x, pixels.y);
        Frames(1);
    }
    void Click(Uint8 button)
    {
        InputEvents::Button(button, true);
        Frames(1);
        InputEvents::Button(button, false);
        Frames(2);
    }
    void ClickOn(GUIVisual* component, Uint8 button = SDL_BUTTON_LEFT)
    {
        ASSERT_NE(component, nullptr);
        PointAt(component);
        Click(button);
    }
    void Tap(SDL_Scancode key)
    {
        InputEvents::Key(key, true);
        Frames(1);
        InputEvents::Key(key, false);
        Frames(1);
    }

    // Where the point lies on the screen, between the strips; false when the camera does not see it.
    static bool OnScreen(const Vector3& point, Vector3& pixels)
    {
        Camera& camera = *Root::GetGame()->GetWorld()->GetCamera();
        Vector3 relative;
        if (!camera.WorldToScreen(point, relative))
            return false;
        pixels = camera.ToScreenPixels(relative);
        return pixels.x > 0.0f && pixels.x < 800.0f && pixels.y > 60.0f && pixels.y < 420.0f;
    }
    // A drag with the right button turns the camera until the point is in view, a hundred pixels
    // off the screen's sides and the strips, so that what the cursor points at there shows whole:
    // to the left while the point is behind or far out, else straight towards it. True when it
    // shows once the camera rests (a blend or a turn has run out).
    bool TurnUntilOnScreen(const std::function<Vector3()>& point, Vector3& pixels)
    {
        UntilItRests(point);
        if (OnScreen(point(), pixels))
            return true;
        PointAt(Vector3(400.0f, 300.0f, 0.0f));
        InputEvents::Button(SDL_BUTTON_RIGHT, true);
        Camera& camera = *Root::GetGame()->GetWorld()->GetCamera();
        for (int i = 0; i < 120; ++i)
        {
            Vector3 relative;
            camera.WorldToScreen(point(), relative);
            const Vector3 at = camera.ToScreenPixels(relative);
            // The drag moves what is seen against the mouse's way.
            const bool near = relative.z >= 0.0f && std::fabs(at.x - 400.0f) < 800.0f && std::fabs(at.y - 240.0f) < 600.0f;
            const int right = !near || at.x < 100.0f ? -6 : at.x > 700.0f ? 6 : 0;
            const int down = !near ? 0 : at.y < 160.0f ? -6 : at.y > 320.0f ? 6 : 0;
            if (right == 0 && down == 0)
                break;
            InputEvents::Motion(right, down);
            Frames(1);
        }
        InputEvents::Button(SDL_BUTTON_RIGHT, false);
        UntilItRests(point);
        return OnScreen(point(), pixels);
    }
    // Ticks until the point's place on the screen moves less than a pixel a tick, at most three
    // seconds.
    void UntilItRests(const std::function<Vector3()>& point)
    {
        Camera& camera = *Root::GetGame()->GetWorld()->GetCamera();
        Vector3 last(-1.0e6f, 0.0f, 0.0f);
        for (int i = 0; i < 90; ++i)
        {
            Vector3 relative;
            if (!camera.WorldToScreen(point(), relative))
                return;
            const Vector3 pixels = camera.ToScreenPixels(relative);
            if ((pixels - last).Length() < 1.0f)
                return;
            last = pixels;
            Frames(1);
        }
    }

    // Runs frames until the log holds the line, at most the count; the frames it took, -1 when none.
    int FramesUntilLogged(const std::string& line, int most)
    {
        for (int i = 0; i < most; ++i)
        {
            if (Entries().find(line) != std::string::npos)
                return i;
            Frames(1);
        }
        return Entries().find(line) != std::string::npos ? most : -1;
    }

private:
    void MixTick()
    {
        SoundManager* sound = Root::Find<SoundManager>();
        if (!m_soundOnTestClock || sound == nullptr || sound->GetDevice() == nullptr)
            return;
        // The loopback device mixes 16-bit stereo at 44100 Hz.
        const auto frames = static_cast<int32_t>(std::lround(m_step * 44100.0));
        m_mix.resize(static_cast<size_t>(frames) * 2);
        sound->GetDevice()->RenderLoopback(m_mix.data(), frames);
        m_sinceWorkerPass += static_cast<float>(m_step);
        if (m_sinceWorkerPass >= kWorkerPeriod)
        {
            sound->GetMusicManager()->Update(m_sinceWorkerPass);
            m_sinceWorkerPass = 0.0f;
        }
    }

    // The music worker's period.
    static constexpr float kWorkerPeriod = 0.2f;
    bool m_soundOnTestClock = false;
    float m_sinceWorkerPass = 0.0f;
    std::vector<int16_t> m_mix;
};
