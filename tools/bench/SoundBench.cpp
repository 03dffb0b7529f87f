// The sound system's per-tick costs on OpenAL's loopback device (no sound card, and the
// mix is made only between the timed parts):
//  - SoundManager::Update with 128 live instances, 64 of them in 3D moving every tick,
//    against direct OpenAL calls that move 64 voices and the listener the same way;
//  - one pass of the music worker while two streams cross-fade, against decoding the
//    same amount of Ogg Vorbis straight into memory.
// Prints the median milliseconds of each, its goal, and the ratio to its baseline.

#include "audio/MusicManager.h"
#include "audio/Sound.h"
#include "audio/SoundManager.h"
#include "core/Console.h"
#include "core/VFS.h"
#include "game/Root.h"
#include "platform/dsound/DirectSound.h"
#include "tools/soundgen/SoundFiles.h"

#include <AL/al.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace
{
namespace fs = std::filesystem;

constexpr int kRate = 44100;
// Both kinds together make the 128 live instances; only the 3D ones move, and the plain baseline
// gets one voice for each of those.
constexpr int kInstances2D = 64;
constexpr int kInstances3D = 64;
constexpr int kTicks = 600;
constexpr float kTick = 1.0f / 30.0f;
// The length of music one worker pass covers: 0.2 s at 44100 Hz is 8820 frames. The loopback
// render, the worker's step and the plain decode all derive from it, so they stay in proportion
// when it changes.
constexpr float kWorkerStep = 0.2f;
// Sixty passes of 0.2 s take 12 s from each 20 s track, so the plain decode stays short of the
// end. Raising this past 100 would ask for more than a track holds.
constexpr int kPasses = 60;

// Taken by value because nth_element reorders what it works on. The list must not be empty; for an
// even count this is the upper of the two middle values, so 600 ticks give the 301st smallest.
double Median(std::vector<double> values)
{
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// Wall-clock time, not the thread's CPU time: whatever the work waits for counts too.
template <class Work> double Milliseconds(Work&& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Interleaved stereo, left sample first: 20 s give 882000 frames and twice as many floats. The two
// sides carry different notes, and the left peaks at no more than 0.3, well inside full scale.
std::vector<float> Chord(double seconds, double base)
{
    const size_t frames = static_cast<size_t>(kRate * seconds);
    std::vector<float> samples(frames * 2);
    for (size_t i = 0; i < frames; ++i)
    {
        const double t = static_cast<double>(i) / kRate;
        samples[i * 2] = static_cast<float>(0.2 * std::sin(2 * M_PI * base * t) +
                                            0.1 * std::sin(2 * M_PI * base * 1.5 * t));
        samples[i * 2 + 1] = static_cast<float>(0.2 * std::sin(2 * M_PI * base * 1.25 * t));
    }
    return samples;
}

// A point on a circle of radius 100 at height 10. Neighbouring indices stand 0.1 rad apart, so 64
// of them go about once round, and 600 ticks turn each by 6 rad, just short of a full turn. Both
// timed ticks use it, so they move their sources along the same path.
Vector3 Orbit(int tick, int index)
{
    const float angle = 0.01f * static_cast<float>(tick) + 0.1f * static_cast<float>(index);
    return Vector3(100.0f * std::cos(angle), 10.0f, 100.0f * std::sin(angle));
}

// The manager's tick: 64 3D instances move (as hulls carry them), then the update.
double ManagerTick(SoundManager& sound, std::vector<Sound3D*>& moving, int tick)
{
    return Milliseconds(
        [&]
        {
            for (size_t i = 0; i < moving.size(); ++i)
                moving[i]->SetPosition(Orbit(tick, static_cast<int>(i)));
            // The listener steps from 0 to 49 and jumps back, so its position differs on every
            // tick.
            sound.SetListenerPosition(Vector3(0.0f, 0.0f, static_cast<float>(tick % 50)));
            sound.Update(kTick);
        });
}

// The plainest code for the same tick: the listener and 64 voices moved directly.
double PlainTick(const std::vector<ALuint>& voices, int tick)
{
    return Milliseconds(
        [&]
        {
            // OpenAL's axes are right-handed, with -z ahead by default. The z of listener and
            // voices alike is negated, which leaves the distances between them as in ManagerTick.
            const float listener[3] = {0.0f, 0.0f, -static_cast<float>(tick % 50)};
            const float orientation[6] = {0, 0, -1, 0, 1, 0};
            alListenerfv(AL_POSITION, listener);
            alListenerfv(AL_ORIENTATION, orientation);
            for (size_t i = 0; i < voices.size(); ++i)
            {
                const Vector3 p = Orbit(tick, static_cast<int>(i));
                alSource3f(voices[i], AL_POSITION, p.x, p.y, -p.z);
                alSourcef(voices[i], AL_GAIN, 1.0f);
            }
        });
}

// A read position over bytes it does not own; the track must outlive the decoder that reads
// through it.
struct MemoryOgg
{
    const std::vector<uint8_t>* bytes;
    size_t at = 0;
};

// Keeps fread's contract for vorbisfile: it copies what is left at most, returns whole items, and
// returns 0 once the bytes are used up, which the decoder takes as the end of the stream.
size_t ReadMemory(void* out, size_t size, size_t count, void* source)
{
    auto& ogg = *static_cast<MemoryOgg*>(source);
    const size_t n = std::min(size * count, ogg.bytes->size() - ogg.at);
    std::memcpy(out, ogg.bytes->data() + ogg.at, n);
    ogg.at += n;
    return size ? n / size : 0;
}

// The plainest decode of what one worker pass refills: 0.2 s of each of two streams.
double PlainDecode(OggVorbis_File* files, std::vector<char>& buffer)
{
    return Milliseconds(
        [&]
        {
            for (int f = 0; f < 2; ++f)
            {
                // 8820 frames of two 16-bit channels, 35280 bytes. The second stream overwrites
                // the first in the buffer, since only the decoding matters.
                size_t left = static_cast<size_t>(kWorkerStep * kRate) * 4;
                char* out = buffer.data();
                int section = 0;
                while (left > 0)
                {
                    // One call may return far less than asked for, hence the loop. The arguments
                    // ask for little-endian, 2-byte, signed samples.
                    const long got = ov_read(&files[f], out, static_cast<int>(left), 0, 2, 1, &section);
                    if (got <= 0)
                    {
                        ov_pcm_seek(&files[f], 0);
                        continue;
                    }
                    out += got;
                    left -= static_cast<size_t>(got);
                }
            }
        });
}
} // namespace

int main()
{
    const fs::path folder = fs::temp_directory_path() / "kestrane-sound-bench";
    // Leftovers of an interrupted run must not mix with the files written below.
    fs::remove_all(folder);
    // The encoded bytes stay in memory after they are written out, because the plain decode reads
    // the same tracks from here.
    const std::vector<uint8_t> trackA = SoundFiles::EncodeOgg(2, kRate, Chord(20.0, 220.0), 0.3f);
    const std::vector<uint8_t> trackB = SoundFiles::EncodeOgg(2, kRate, Chord(20.0, 330.0), 0.3f);
    WriteFile(folder / "DATA/MUSIC/a.ogg", trackA);
    WriteFile(folder / "DATA/MUSIC/b.ogg", trackB);
    WriteFile(folder / "DATA/SOUND/hum.wav",
              SoundFiles::Wav16(1, kRate, SoundFiles::Tone(kRate, 1.0, 200.0, 0.3)));

    VFS vfs(folder.c_str());
    if (!vfs.Init(nullptr) || !vfs.Mount("DATA", "DAT"))
        return 1;
    Platform::UseSoundLoopback(true);
    g_Root = new Root();
    g_Root->SetVFS(&vfs);
    g_Root->Set(std::make_unique<Console>());
    SoundManager& sound = *g_Root->Set(std::make_unique<SoundManager>());
    // Two channels of 16 bits at kRate, the format the mix buffer for RenderLoopback is sized for.
    sound.Init(nullptr, 2, kRate, 16);
    if (!sound.IsInitialised())
    {
        std::fprintf(stderr, "sound_bench: no loopback device\n");
        return 1;
    }
    sound.SetImmediate3D(0);
    std::vector<std::unique_ptr<Sound2D>> held2D;
    std::vector<std::unique_ptr<Sound3D>> held3D;
    // Borrowed pointers into held3D, in the same order: the position in this list is the index
    // that sets each sound's place on the orbit.
    std::vector<Sound3D*> moving;
    for (int i = 0; i < kInstances2D; ++i)
    {
        // Looped, so that no instance ends by itself and lowers the count under test.
        held2D.emplace_back(sound.CreateSound("hum.wav", 0.5f, kSoundFlagLoop));
        held2D.back()->Play();
    }
    for (int i = 0; i < kInstances3D; ++i)
    {
        held3D.emplace_back(sound.CreateSound3D("hum.wav", Orbit(0, i), 0.5f, kSoundFlagLoop));
        held3D.back()->Play();
        moving.push_back(held3D.back().get());
    }
    std::vector<ALuint> voices(kInstances3D);
    // Needs the OpenAL context, so it comes after sound.Init. These sources get no buffer and are
    // not played: the baseline times only the position and gain calls.
    alGenSources(static_cast<ALsizei>(voices.size()), voices.data());

    std::vector<double> managerTicks;
    std::vector<double> plainTicks;
    // The two measurements alternate tick by tick, so a slow spell of the machine falls on both
    // and disturbs their ratio less.
    for (int tick = 0; tick < kTicks; ++tick)
    {
        managerTicks.push_back(ManagerTick(sound, moving, tick));
        plainTicks.push_back(PlainTick(voices, tick));
    }
    alDeleteSources(static_cast<ALsizei>(voices.size()), voices.data());
    const double manager = Median(managerTicks);
    const double plain = Median(plainTicks);
    std::printf("SoundManager::Update, %d instances (%d in 3D): %.4f ms per tick (goal 0.2 ms), "
                "plain OpenAL %.4f ms, ratio %.2f\n",
                sound.GetInstanceCount(), kInstances3D, manager, plain, manager / plain);

    MusicManager& music = *sound.GetMusicManager();
    // The loop below calls music.Update itself, so the worker thread must not run passes of its
    // own meanwhile.
    music.StopThread();
    // Gives the first cross-fade, to "b" at pass 0, a track to fade from.
    music.PlayMusic("a", 0.0f, 0.0f);
    std::vector<int16_t> mix(static_cast<size_t>(kWorkerStep * kRate) * 2);
    std::vector<double> passes;
    std::vector<double> decodes;
    MemoryOgg sources[2] = {{&trackA}, {&trackB}};
    OggVorbis_File files[2];
    // No close callback: the track vectors own the bytes, and ov_clear frees only the decoder's
    // state.
    const ov_callbacks callbacks = {ReadMemory, nullptr, nullptr, nullptr};
    for (int f = 0; f < 2; ++f)
        ov_open_callbacks(&sources[f], &files[f], nullptr, 0, callbacks);
    std::vector<char> decoded(static_cast<size_t>(kWorkerStep * kRate) * 4);
    // Two fades fall in the run: to "b" at pass 0 and back to "a" at pass 40, the latter seen for
    // 4 of its 8 seconds.
    for (int pass = 0; pass < kPasses; ++pass)
    {
        // A long cross-fade that starts again every 8 s, so that two streams always play.
        if (pass % 40 == 0)
            music.PlayMusic(pass % 80 == 0 ? "b" : "a", 8.0f, 8.0f);
        // Untimed: playing 0.2 s of the mix uses up queued music, so that the worker pass after it
        // has something to refill.
        sound.GetDevice()->RenderLoopback(mix.data(), static_cast<int>(kWorkerStep * kRate));
        passes.push_back(Milliseconds([&] { music.Update(kWorkerStep); }));
        decodes.push_back(PlainDecode(files, decoded));
    }
    for (OggVorbis_File& file : files)
        ov_clear(&file);
    const double pass = Median(passes);
    const double decode = Median(decodes);
    std::printf("MusicManager::Update, two streams cross-fading: %.4f ms per pass (goal 2 ms), "
                "plain decode %.4f ms, ratio %.2f\n",
                pass, decode, pass / decode);

    // The sounds go before the manager that created them, and the root before vfs, which it points
    // to and which lives until main returns.
    held2D.clear();
    held3D.clear();
    g_Root->ReleaseObjects();
    delete g_Root;
    g_Root = nullptr;
    fs::remove_all(folder);
    return 0;
}
