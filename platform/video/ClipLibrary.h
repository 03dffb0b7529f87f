#pragma once
// The FFmpeg libraries the clips are decoded with, loaded when the first clip opens instead of
// with the program: with the libraries they depend on they are most of the program's shared
// libraries, which every start would map and relocate though most runs play few clips, if any.

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <span>
#include <string>

namespace Platform
{
// The FFmpeg functions the clips call.
#define KESTRANE_CLIP_FUNCTIONS(X)                                                                     \
    X(av_find_best_stream)                                                                             \
    X(av_frame_alloc)                                                                                  \
    X(av_frame_free)                                                                                   \
    X(av_frame_unref)                                                                                  \
    X(av_free)                                                                                         \
    X(av_freep)                                                                                        \
    X(av_guess_frame_rate)                                                                             \
    X(av_log_set_level)                                                                                \
    X(av_malloc)                                                                                       \
    X(av_packet_alloc)                                                                                 \
    X(av_packet_free)                                                                                  \
    X(av_read_frame)                                                                                   \
    X(av_seek_frame)                                                                                   \
    X(avcodec_alloc_context3)                                                                          \
    X(avcodec_flush_buffers)                                                                           \
    X(avcodec_free_context)                                                                            \
    X(avcodec_open2)                                                                                   \
    X(avcodec_parameters_to_context)                                                                   \
    X(avcodec_receive_frame)                                                                           \
    X(avcodec_send_packet)                                                                             \
    X(avformat_alloc_context)                                                                          \
    X(avformat_close_input)                                                                            \
    X(avformat_find_stream_info)                                                                       \
    X(avformat_open_input)                                                                             \
    X(avio_alloc_context)                                                                              \
    X(avio_context_free)                                                                               \
    X(swr_alloc_set_opts2)                                                                             \
    X(swr_convert)                                                                                     \
    X(swr_free)                                                                                        \
    X(swr_get_out_samples)                                                                             \
    X(swr_init)                                                                                        \
    X(sws_freeContext)                                                                                 \
    X(sws_getCachedContext)                                                                            \
    X(sws_getCoefficients)                                                                             \
    X(sws_scale)                                                                                       \
    X(sws_setColorspaceDetails)

// The functions, each a member of its own name and type.
struct ClipLibrary
{
#define KESTRANE_CLIP_MEMBER(name) decltype(&::name) name = nullptr;
    KESTRANE_CLIP_FUNCTIONS(KESTRANE_CLIP_MEMBER)
#undef KESTRANE_CLIP_MEMBER
};

// Loads the shared libraries of those file names and finds every function in them, the libraries
// then staying loaded for the rest of the process; null with the reason in error when a library
// cannot be loaded or a function is missing.
std::unique_ptr<const ClipLibrary> LoadClipLibrary(std::span<const char* const> files, std::string& error);

// The program's clip library, the FFmpeg version it was built against, loaded on the first call;
// null with the reason in error when it cannot be, on this and every later call.
const ClipLibrary* GetClipLibrary(std::string& error);
} // namespace Platform
