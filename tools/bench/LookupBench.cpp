// Measures name lookups and file opens against plain baselines timed in the same
// run, and prints each ratio beside its goal. Not a test; run it on an idle core
// of an optimised build:  lookup_bench [scratch folder, default /tmp]
//   interning a text already interned   against std::unordered_map::find
//   INIFile::GetString on 200 keys      against std::unordered_map::find
//   a mixed-case backslash VFS open     against fopen + fread of the exact path
//   parsing a 1 MB XML document         in MB/s

#include "core/ByteBuffer.h"
#include "core/HashString.h"
#include "core/INIFile.h"
#include "core/MemoryFile.h"
#include "core/VFS.h"
#include "core/VFSFile.h"
#include "core/XMLDocument.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace
{
namespace fs = std::filesystem;

// Results are added here so the optimiser cannot drop the work that made them.
volatile size_t g_sink = 0;

void Keep(size_t value)
{
    g_sink = g_sink + value;
}

double ThreadCpuNanos()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e9 + double(now.tv_nsec);
}

// The best of several runs of `count` calls, in nanoseconds per call.
template <class Work> double NanosPerCall(int count, Work&& work)
{
    double best = 1e30;
    for (int run = 0; run < 7; ++run)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < count; ++i)
            work(i);
        const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
        best = std::min(best, spent.count() / count);
    }
    return best;
}

// The median over many rounds of `count` calls, in nanoseconds per call; `after` runs untimed
// after each round.
template <class Work, class After> double MedianRoundNanos(int count, Work&& work, After&& after)
{
    std::vector<double> rounds;
    for (int round = 0; round < 2001; ++round)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < count; ++i)
            work(i);
        const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
        rounds.push_back(spent.count() / count);
        after();
    }
    std::nth_element(rounds.begin(), rounds.begin() + rounds.size() / 2, rounds.end());
    return rounds[rounds.size() / 2];
}

void PrintRatio(const char* what, double measured, double baseline, const char* goal, double limit)
{
    const double ratio = measured / baseline;
    std::printf("%-44s %9.1f ns  baseline %8.1f ns  ratio %6.2f  goal %s  %s\n", what, measured, baseline,
                ratio, goal, ratio <= limit ? "met" : "MISSED");
}

std::vector<std::string> MakeNames(int count, const char* prefix)
{
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back(prefix + std::to_string(i * 7919 % 100003));
    return names;
}

void BenchInterning()
{
    const std::vector<std::string> names = MakeNames(2000, "Ship_Component_");
    std::vector<HashString> held;
    std::vector<const char*> texts;
    std::unordered_map<std::string, int> map;
    for (size_t i = 0; i < names.size(); ++i)
    {
        held.emplace_back(names[i].c_str());
        texts.push_back(names[i].c_str());
        map.emplace(names[i], int(i));
    }
    const int mask = 1023;
    // Both timed the same way: rounds of one call per name, the median round counting.
    std::vector<unsigned char> storage(sizeof(HashString) * (mask + 1));
    auto* made = reinterpret_cast<HashString*>(storage.data());
    const double mapFind = MedianRoundNanos(
        mask + 1, [&](int i) { Keep(map.find(names[i])->second); }, [] {});
    // Only the lookup is timed: the handles are made in raw storage and dropped after each round.
    const double intern = MedianRoundNanos(
        mask + 1, [&](int i) { new (&made[i]) HashString(texts[i]); },
        [&]
        {
            for (int i = 0; i <= mask; ++i)
                made[i].~HashString();
        });
    PrintRatio("interning an interned text", intern, mapFind, "<= 2", 2.0);
    const double copy = NanosPerCall(2000000,
                                     [&](int i)
                                     {
                                         const HashString copied(held[i & mask]);
                                         Keep(copied.GetLength());
                                     });
    std::printf("%-44s %9.1f ns\n", "copying and dropping a handle (no lock)", copy);
}

void BenchIni()
{
    std::string text = "[Main]\r\n";
    std::unordered_map<std::string, String> map;
    const std::vector<std::string> keys = MakeNames(200, "Key");
    for (const std::string& key : keys)
    {
        text += key + "=value of " + key + "\r\n";
        map.emplace(key, String(("value of " + key).c_str()));
    }
    MemoryFile file;
    file.OpenBuffer(text.data(), int32_t(text.size()), 0);
    INIFile ini(file);
    const double mapFind = MedianRoundNanos(
        200, [&](int i) { Keep(map.find(keys[i])->second.GetLength()); }, [] {});
    // GetString answers a copy of the value, which the plain find does not make.
    const double mapFindCopy = MedianRoundNanos(
        200, [&](int i) { Keep(String(map.find(keys[i])->second).GetLength()); }, [] {});
    const String none;
    const double get = MedianRoundNanos(
        200, [&](int i) { Keep(ini.GetString("main", keys[i].c_str(), none).GetLength()); }, [] {});
    PrintRatio("INIFile::GetString of 200 keys", get, mapFind, "<= 3", 3.0);
    PrintRatio("  against a find and a copy of the String", get, mapFindCopy, "(none)", 1e30);
}

void BenchOpen(const fs::path& scratch)
{
    const fs::path folder = scratch / "DATA" / "Bench";
    fs::create_directories(folder);
    // A folder of a realistic size, so a listing costs what it costs in the game's data.
    for (int i = 0; i < 100; ++i)
        std::ofstream(folder / ("other_file_" + std::to_string(i) + ".ini")) << "[A]\nB=1\n";
    const std::string content(2000, 'x');
    std::ofstream(folder / "Target.ini") << content;
    // Listings of folders changed within the last seconds are not trusted yet (the file system's
    // clock may not have moved since), so the folders are left to settle first.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const std::string exact = (folder / "Target.ini").string();

    VFS vfs(scratch.c_str());
    if (!vfs.Init(nullptr) || !vfs.Mount("DATA", "DAT"))
    {
        std::printf("open: cannot mount %s\n", scratch.c_str());
        return;
    }
    std::vector<char> buffer(4096);
    const double plain = NanosPerCall(20000,
                                      [&](int)
                                      {
                                          FILE* file = std::fopen(exact.c_str(), "rb");
                                          Keep(std::fread(buffer.data(), 1, buffer.size(), file));
                                          std::fclose(file);
                                      });
    const double mixed = NanosPerCall(20000,
                                      [&](int)
                                      {
                                          std::unique_ptr<VFSFile> file =
                                              vfs.OpenRead("data\\BENCH\\target.INI");
                                          int32_t got = 0;
                                          file->Read(buffer.data(), file->Size(), &got);
                                          Keep(size_t(got));
                                      });
    PrintRatio("mixed-case VFS open and read of 2 kB", mixed, plain, "<= 2", 2.0);
}

void BenchXml()
{
    std::string text = "<?xml version=\"1.0\"?>\n<Catalogue Version=\"3\">\n";
    for (int i = 0; text.size() < 1000000; ++i)
    {
        text +=
            "  <Item Name=\"item" + std::to_string(i) + "\" Mass=\"12.5\" Class=\"Fighter &amp; escort\">\n";
        text += "    <Description>A ship of the line, number " + std::to_string(i) + "</Description>\n";
        text += "    <!-- built at the yard -->\n    <Slot Kind=\"gun\"/><Slot Kind='rocket'/>\n  </Item>\n";
    }
    text += "</Catalogue>\n";
    // The parse alone is timed, in CPU time of this thread so other programs on the machine
    // count less; the document is destroyed afterwards.
    double nanos = 1e30;
    for (int run = 0; run < 9; ++run)
    {
        XML::XMLDocument document;
        const double start = ThreadCpuNanos();
        Keep(document.Parse(text.data(), text.data() + text.size()) != nullptr);
        nanos = std::min(nanos, ThreadCpuNanos() - start);
    }
    const double megabytesPerSecond = double(text.size()) / 1e6 / (nanos * 1e-9);
    std::printf("%-44s %9.1f MB/s  goal >= 150  %s\n", "XML parse of a 1 MB document", megabytesPerSecond,
                megabytesPerSecond >= 150.0 ? "met" : "MISSED");
}
} // namespace

int main(int argc, char** argv)
{
    const fs::path scratch =
        fs::path(argc > 1 ? argv[1] : "/tmp") / ("lookup_bench_" + std::to_string(getpid()));
    BenchInterning();
    BenchIni();
    BenchOpen(scratch);
    BenchXml();
    std::error_code error;
    fs::remove_all(scratch, error);
    return 0;
}
