// Preloaded by callgrind-count.sh ahead of the SIMD library that the video libraries' image codecs
// pull in. That library's static constructor measures its timer's resolution with RDTSCP, which
// valgrind cannot run where the processor does not announce it: the program would stop with SIGILL
// before main. Only the library's own nanobenchmark reads that figure, and nothing here calls it.

#include <cstdint>

namespace hwy::platform
{
__attribute__((visibility("default"))) uint64_t TimerResolution()
{
    return 1;
}
} // namespace hwy::platform
