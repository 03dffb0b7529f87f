/*
 * Opens the FFmpeg shared libraries at run time and fills a table of function pointers from them,
 * all or nothing. GetClipLibrary runs LoadClipLibrary once and keeps the table or the failure text
 * in statics. After a success the handles are never closed, since the table points into the
 * libraries.
 */
#include "platform/video/ClipLibrary.h"

#include <dlfcn.h>

#include <utility>
#include <vector>

namespace Platform
{
namespace
{
// AV_STRINGIFY expands the version macro before quoting it, so avutil with a major of 7 gives
// "libavutil.so.7".
#define KESTRANE_CLIP_SONAME(library, major) "lib" #library ".so." AV_STRINGIFY(major)
// Each library after those it depends on.
constexpr const char* kClipLibraryFiles[] = {
    KESTRANE_CLIP_SONAME(avutil, LIBAVUTIL_VERSION_MAJOR),
    KESTRANE_CLIP_SONAME(swresample, LIBSWRESAMPLE_VERSION_MAJOR),
    KESTRANE_CLIP_SONAME(swscale, LIBSWSCALE_VERSION_MAJOR),
    KESTRANE_CLIP_SONAME(avcodec, LIBAVCODEC_VERSION_MAJOR),
    KESTRANE_CLIP_SONAME(avformat, LIBAVFORMAT_VERSION_MAJOR),
};
#undef KESTRANE_CLIP_SONAME

// The function of that name in the first of the libraries that has it; null when none has.
void* FindClipFunction(const std::vector<void*>& libraries, const char* name)
{
    for (void* library : libraries)
    {
        if (void* function = dlsym(library, name))
            return function;
    }
    return nullptr;
}
} // namespace

std::unique_ptr<const ClipLibrary> LoadClipLibrary(std::span<const char* const> files, std::string& error)
{
    std::vector<void*> libraries;
    // After a failure the libraries loaded so far are given back.
    const auto fail = [&libraries, &error](std::string reason)
    {
        for (void* library : libraries)
            dlclose(library);
        error = std::move(reason);
        return nullptr;
    };
    for (const char* file : files)
    {
        // RTLD_NOW makes an unresolved symbol fail here, not in the middle of a clip.
        void* library = dlopen(file, RTLD_NOW | RTLD_LOCAL);
        if (!library)
        {
            const char* reason = dlerror();
            // The reason becomes a string of its own before fail calls dlclose, which may replace
            // dlerror's text.
            return fail("cannot load the clip library: " + std::string(reason ? reason : file));
        }
        libraries.push_back(library);
    }
    auto functions = std::make_unique<ClipLibrary>();
// Expands once per listed name; the first one missing unloads everything and returns from
// LoadClipLibrary.
#define KESTRANE_CLIP_FIND(name)                                                                       \
    functions->name = reinterpret_cast<decltype(&::name)>(FindClipFunction(libraries, #name));          \
    if (!functions->name)                                                                              \
        return fail("the clip library has no " #name);
    KESTRANE_CLIP_FUNCTIONS(KESTRANE_CLIP_FIND)
#undef KESTRANE_CLIP_FIND
    return functions;
}

const ClipLibrary* GetClipLibrary(std::string& error)
{
    static std::string failure;
    // Initialized once, even when threads race for the first call.
    static const std::unique_ptr<const ClipLibrary> library = LoadClipLibrary(kClipLibraryFiles, failure);
    if (!library)
        error = failure;
    return library.get();
}
} // namespace Platform
