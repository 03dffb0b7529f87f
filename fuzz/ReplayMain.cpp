// Runs the fuzz targets without libFuzzer: `replay_corpora <target> <folder or file>...`
// feeds every file of the folders (or the files) once to the named target's
// LLVMFuzzerTestOneInput, so a normal build replays the corpora as tests. A crash or
// sanitizer report ends the run; the input being fed is named first so the report
// can be traced to it.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace
{
// A fuzz target's entry points under the names the build gave them.
struct ReplayTarget
{
    const char* name;
    int (*testOneInput)(const uint8_t* data, size_t size);
    // Optional, as with libFuzzer (null when absent): only some targets set themselves up before
    // the first input.
    int (*initialize)(int* argc, char*** argv);
};
} // namespace

// kReplayTargets, one row per fuzz_<name>.cpp, written by fuzz/CMakeLists.txt.
#include "ReplayTargets.inc"

namespace fs = std::filesystem;

namespace
{
// The files a path names: itself, or a folder's regular files in name order.
bool CollectInputs(const fs::path& path, std::vector<fs::path>& inputs)
{
    std::error_code error;
    if (!fs::is_directory(path, error))
    {
        if (!fs::is_regular_file(path, error))
            return false;
        inputs.push_back(path);
        return true;
    }
    std::vector<fs::path> found;
    for (fs::directory_iterator it(path, error), end; !error && it != end; it.increment(error))
    {
        if (it->is_regular_file(error))
            found.push_back(it->path());
    }
    if (error)
        return false;
    std::sort(found.begin(), found.end());
    inputs.insert(inputs.end(), found.begin(), found.end());
    return true;
}

bool ReadInput(const fs::path& path, std::vector<uint8_t>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf(stderr, "usage: %s <target> <corpus folder or file>...\n", argv[0]);
        return 2;
    }
    const auto target = std::find_if(std::begin(kReplayTargets), std::end(kReplayTargets),
                                     [&](const ReplayTarget& row) { return std::string_view(row.name) == argv[1]; });
    if (target == std::end(kReplayTargets))
    {
        std::fprintf(stderr, "no fuzz target named %s\n", argv[1]);
        return 2;
    }
    std::vector<fs::path> inputs;
    for (int i = 2; i < argc; ++i)
    {
        if (!CollectInputs(argv[i], inputs))
        {
            std::fprintf(stderr, "cannot read %s\n", argv[i]);
            return 1;
        }
    }
    // A target without seeds would pass without testing anything.
    if (inputs.empty())
    {
        std::fprintf(stderr, "no inputs found\n");
        return 1;
    }
    if (target->initialize != nullptr)
        target->initialize(&argc, &argv);

    std::vector<uint8_t> bytes;
    for (const fs::path& input : inputs)
    {
        if (!ReadInput(input, bytes))
        {
            std::fprintf(stderr, "cannot read %s\n", input.c_str());
            return 1;
        }
        std::fprintf(stderr, "%s (%zu bytes)\n", input.c_str(), bytes.size());
        // An own allocation of exactly the input's size, so a read past its end is reported.
        const auto data = std::make_unique<uint8_t[]>(bytes.size());
        std::copy(bytes.begin(), bytes.end(), data.get());
        target->testOneInput(data.get(), bytes.size());
    }
    std::fprintf(stderr, "%zu inputs replayed\n", inputs.size());
    return 0;
}
