// soundgen PROGRAM_FOLDER: the demo sounds (interface and weapon sounds, the English
// voices) as WAV files and the menu's and the demo level's music (ambient and battle) and its
// spoken line as Ogg Vorbis files, under the folder's DATA tree.

#include "SoundFiles.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace
{
bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return file.good() && !bytes.empty();
}

struct Effect
{
    const char* path;
    double seconds;
    double frequency;
};

// Short mono tones, one pitch each so that they can be told apart.
constexpr Effect kEffects[] = {
    {"DATA/SOUND/GUI/PM.wav", 0.08, 660.0},
    {"DATA/SOUND/GUI/PM1.wav", 0.08, 880.0},
    {"DATA/SOUND/GUI/Touch.wav", 0.05, 1320.0},
    {"DATA/SOUND/GUI/Select.wav", 0.12, 990.0},
    {"DATA/SOUND/GUI/Beep.wav", 0.15, 440.0},
    {"DATA/SOUND/s_fire_biggun1.wav", 0.30, 110.0},
    {"DATA/SOUND/s_fire_smallgun1.wav", 0.15, 220.0},
    {"DATA/SOUND/s_hit_biggun1.wav", 0.25, 90.0},
    {"DATA/SOUND/s_hit_smallgun1.wav", 0.12, 180.0},
    {"DATA/SOUND/s_rocket_launch.wav", 0.50, 140.0},
    {"DATA/SOUND/s_explosion1.wav", 0.60, 70.0},
    // The mothership's tractor beam: whole periods, so it loops.
    {"DATA/SOUND/Tractor beam.wav", 0.50, 150.0},
    {"DATA/LocData/English/Voice/s_ship_docked.wav", 0.40, 300.0},
    {"DATA/LocData/English/Voice/s_ship_launched.wav", 0.40, 340.0},
    {"DATA/LocData/English/Voice/Incoming_message.wav", 0.25, 1040.0},
    // The portal's hum: whole periods, so it loops.
    {"DATA/SOUND/gate_hum.wav", 0.50, 60.0},
    // The ships' engine loop: whole periods as well.
    {"DATA/SOUND/engine_loop.wav", 0.50, 80.0},
};

constexpr int kRate = 22050;
constexpr int kMusicRate = 44100;
constexpr double kMusicSeconds = 8.0;

// The music tracks: each a chord of three notes, the battle's a minor one throbbing with a
// quick beat (pulses per second; 0 for a steady chord) so that the switch is heard.
struct Track
{
    const char* path;
    double notes[3];
    double pulse;
};
constexpr Track kTracks[] = {
    {"DATA/MUSIC/Menu.ogg", {220.0, 277.18, 329.63}, 0.0},
    {"DATA/MUSIC/Ambient_1.ogg", {196.0, 246.94, 293.66}, 0.0},
    {"DATA/MUSIC/Battle_1.ogg", {164.81, 196.0, 246.94}, 4.0},
};

// The demo level's spoken radio lines, each named as its text key with the extension the streams
// add; a voiced message stays on screen as long as its voice.
struct SpokenLine
{
    const char* path;
    double seconds;
};
constexpr SpokenLine kSpokenLines[] = {
    {"DATA/LocData/English/Levels/level_0_01/#M_level_0_01_contact.ogg", 2.5},
    {"DATA/LocData/English/Levels/level_0_01/#M_level_0_01_press.ogg", 4.5},
};

// A mono voice-like warble: a tone whose pitch wavers and whose loudness comes in syllables.
std::vector<float> Speech(double seconds)
{
    const int frames = static_cast<int>(kRate * seconds);
    std::vector<float> samples(static_cast<size_t>(frames));
    double phase = 0.0;
    for (int i = 0; i < frames; ++i)
    {
        const double t = static_cast<double>(i) / kRate;
        phase += 2.0 * M_PI * (180.0 + 40.0 * std::sin(2.0 * M_PI * 3.0 * t)) / kRate;
        const double syllables = 0.5 + 0.5 * std::sin(2.0 * M_PI * 5.0 * t);
        samples[static_cast<size_t>(i)] = static_cast<float>(0.3 * syllables * std::sin(phase));
    }
    return samples;
}

// A slow stereo chord that swells and fades, long enough to loop through its play list; with a
// pulse its loudness beats that many times a second.
std::vector<float> Chord(const Track& track)
{
    const double (&notes)[3] = track.notes;
    const int frames = static_cast<int>(kMusicRate * kMusicSeconds);
    std::vector<float> samples(static_cast<size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i)
    {
        const double t = static_cast<double>(i) / kMusicRate;
        const double beat = track.pulse > 0.0 ? 0.6 + 0.4 * std::cos(2.0 * M_PI * track.pulse * t) : 1.0;
        const double envelope = 0.25 * beat * std::sin(M_PI * t / kMusicSeconds);
        double left = 0.0;
        double right = 0.0;
        for (size_t n = 0; n < 3; ++n)
        {
            const double wave = std::sin(2.0 * M_PI * notes[n] * t);
            left += wave * (n == 2 ? 0.5 : 1.0);
            right += wave * (n == 0 ? 0.5 : 1.0);
        }
        samples[static_cast<size_t>(i) * 2] = static_cast<float>(envelope * left / 3.0);
        samples[static_cast<size_t>(i) * 2 + 1] = static_cast<float>(envelope * right / 3.0);
    }
    return samples;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: soundgen PROGRAM_FOLDER\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    for (const Effect& effect : kEffects)
    {
        if (!WriteFile(
                root / effect.path,
                SoundFiles::Wav16(1, kRate, SoundFiles::Tone(kRate, effect.seconds, effect.frequency, 0.5))))
        {
            std::fprintf(stderr, "soundgen: cannot write %s\n", effect.path);
            return 1;
        }
    }
    for (const Track& track : kTracks)
    {
        if (!WriteFile(root / track.path, SoundFiles::EncodeOgg(2, kMusicRate, Chord(track), 0.0f)))
        {
            std::fprintf(stderr, "soundgen: cannot write %s\n", track.path);
            return 1;
        }
    }
    for (const SpokenLine& line : kSpokenLines)
    {
        if (!WriteFile(root / line.path, SoundFiles::EncodeOgg(1, kRate, Speech(line.seconds), 0.0f)))
        {
            std::fprintf(stderr, "soundgen: cannot write %s\n", line.path);
            return 1;
        }
    }
    return 0;
}
