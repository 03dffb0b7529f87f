// The main menu as a player hears it: the pointer entering two items plays the hover sound once
// for each, on the sound device OpenAL's wave writer stands in for. OpenAL reads its drivers and
// settings once a process, so the menu runs in a process of its own, which the test program starts
// again for the one test, while the test's process finds the sample in what the writer wrote.
#include "MenuRunFixture.h"

#include "engine/MouseControl.h"
#include "gui/GUIButton.h"
#include "gui/GUIMenu.h"
#include "gui/GUIWindow.h"
#include "screens/GameMainMenu2.h"
#include "tools/soundgen/SoundFiles.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
constexpr int kRate = 44100;
// The variable through which the menu's process learns where the test's process wants the sound.
constexpr const char* kSettingsVariable = "KESTRANE_TEST_ALSOFT_CONF";

// The hover sound of the test: a rising sweep, which matches itself at one offset only.
std::vector<int16_t> Sweep()
{
    const int frames = kRate / 10;
    std::vector<int16_t> samples(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
    {
        const double t = static_cast<double>(i) / kRate;
        const double fade = std::min({1.0, i / 220.0, (frames - i) / 220.0});
        const double phase = 2.0 * M_PI * (500.0 * t + 12500.0 * t * t);
        samples[static_cast<size_t>(i)] = static_cast<int16_t>(16000.0 * fade * std::sin(phase));
    }
    return samples;
}

// The left channel of a 16-bit stereo WAV file as the wave writer makes it; empty for another kind.
std::vector<double> LeftChannel(const std::string& bytes)
{
    const auto word = [&bytes](size_t at, int size)
    {
        uint32_t value = 0;
        for (int i = size - 1; i >= 0; --i)
            value = value << 8 | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
        return value;
    };
    std::vector<double> left;
    bool stereo16 = false;
    for (size_t at = 12; at + 8 <= bytes.size();)
    {
        const std::string id = bytes.substr(at, 4);
        const size_t size = std::min<size_t>(word(at + 4, 4), bytes.size() - at - 8);
        if (id == "fmt " && size >= 16)
            stereo16 = word(at + 10, 2) == 2 && word(at + 12, 4) == kRate && word(at + 22, 2) == 16;
        if (id == "data" && stereo16)
            for (size_t i = at + 8; i + 4 <= at + 8 + size; i += 4)
                left.push_back(static_cast<int16_t>(word(i, 2)));
        at += 8 + size + (size & 1);
    }
    return left;
}

// How well the sound matches the capture from the frame on: 1 for the same shape at any loudness.
double Match(const std::vector<double>& capture, size_t from, const std::vector<int16_t>& sound)
{
    double cross = 0.0;
    double energy = 0.0;
    double own = 0.0;
    for (size_t i = 0; i < sound.size() && from + i < capture.size(); ++i)
    {
        cross += capture[from + i] * sound[i];
        energy += capture[from + i] * capture[from + i];
        own += static_cast<double>(sound[i]) * sound[i];
    }
    return energy > 0.0 ? cross / std::sqrt(energy * own) : 0.0;
}

class MenuSoundRunTest : public MenuRunFixture
{
protected:
    // In the menu's own process: the main menu on the wave writer of the settings, the pointer
    // resting on two items in turn, then the game ended, which closes the device and its file.
    // False when the menu or its items are missing.
    bool HoverTwoItems(const std::string& settings)
    {
        setenv("ALSOFT_DRIVERS", "wave", 1);
        setenv("ALSOFT_CONF", settings.c_str(), 1);
        const std::vector<uint8_t> touch = SoundFiles::Wav16(1, kRate, Sweep());
        m_folder.WriteFile("DATA/SOUND/GUI/Touch.wav", std::string(touch.begin(), touch.end()));
        // The menu's music is not what the test listens for.
        m_folder.WriteFile("default.cfg", "gr_init_resolution 320 240 32 0\ng_current_profile \"Tester\"\n"
                                          "volume_music 0\n");
        if (TheGame().InitApplication("") != 1)
            return false;
        Frames(3);
        auto* menu =
            static_cast<GameMainMenu2*>(Root::GetGameInterface()->GetWindows().GetWindow(GW_GAMEMAINMENU2));
        auto* items =
            menu != nullptr ? dynamic_cast<GUIMenu*>(menu->GetRoot()->FindChild("pMenuMM", true)) : nullptr;
        // Two items that take the pointer (without saves "Continue" does not).
        std::vector<GUIButton*> enabled;
        for (int32_t i = 0; items != nullptr && i < items->GetItemCount(); ++i)
            if (items->GetItem(i)->IsMouseInputEnabled() && items->GetItem(i)->IsShown())
                enabled.push_back(items->GetItem(i));
        if (enabled.size() < 2)
            return false;
        Root::GetMouseControl()->SetCursorPosition(0.0f, 0.0f);
        Frames(1);
        for (GUIButton* item : {enabled[0], enabled[1]})
        {
            const IntPoint corner = item->GetScreenPosition();
            Root::GetMouseControl()->SetCursorPosition(static_cast<float>(corner.x + item->GetWidth() / 2),
                                                       static_cast<float>(corner.y + item->GetHeight() / 2));
            Frames(1);
            // The writer mixes in real time.
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
        }
        GameFixture::TearDown();
        std::filesystem::remove_all(m_folder.Path());
        return true;
    }
};

TEST_F(MenuSoundRunTest, ThePointerEnteringTwoItemsPlaysTheHoverSoundForEach)
{
    // The menu's process runs this test's body again: it keeps the settings the test's process wrote.
    const std::string capture = (m_folder.Path() / "capture.wav").string();
    const std::string ownSettings = (m_folder.Path() / "alsoft.conf").string();
    m_folder.WriteFile("alsoft.conf", "[general]\nchannels = stereo\nsample-type = int16\nfrequency = 44100\n"
                                      "[wave]\nfile = " +
                                          capture + "\n");
    setenv(kSettingsVariable, ownSettings.c_str(), 0);
    const std::string settings = std::getenv(kSettingsVariable);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(_exit(HoverTwoItems(settings) ? 0 : 1), ::testing::ExitedWithCode(0), "");
    unsetenv(kSettingsVariable);

    const std::vector<double> heard = LeftChannel(m_folder.ReadFile("capture.wav"));
    ASSERT_GT(heard.size(), static_cast<size_t>(kRate / 2)) << "the writer wrote the run";
    // Each onset after a quiet stretch must be the sweep.
    const std::vector<int16_t> sweep = Sweep();
    std::vector<size_t> onsets;
    size_t quietSince = 0;
    for (size_t i = 0; i < heard.size(); ++i)
    {
        if (std::fabs(heard[i]) < 200.0)
            continue;
        if (onsets.empty() || i - quietSince > kRate / 5)
            onsets.push_back(i);
        quietSince = i;
    }
    std::string where;
    for (const size_t onset : onsets)
        where += " " + std::to_string(onset);
    ASSERT_EQ(onsets.size(), 2u) << "one sound per item entered; onsets at" << where << " of " << heard.size();
    for (const size_t onset : onsets)
    {
        double best = 0.0;
        for (size_t from = onset > 64 ? onset - 64 : 0; from < onset + 64; ++from)
            best = std::max(best, Match(heard, from, sweep));
        EXPECT_GT(best, 0.9) << "at frame " << onset;
    }
    EXPECT_GT(onsets[1] - onsets[0], static_cast<size_t>(kRate / 4)) << "the second item's sound came later";
}
} // namespace
