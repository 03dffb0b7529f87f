/*
 * Holds one timing and recording state per thread, so a switch or a count touches the calling
 * thread alone; the header's spans add their time to the same totals that GetGLTime copies out.
 */
#include "platform/d3d9/GLTime.h"

#include <ctime>

namespace Platform
{
namespace GLTimeDetail
{
constinit thread_local State t_state;
} // namespace GLTimeDetail

double ThreadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void SetGLTimeEnabled(bool enabled)
{
    GLTimeDetail::t_state.enabled = enabled;
    // Switching off keeps the totals, so they can still be read afterwards.
    if (enabled)
        GLTimeDetail::t_state.total = GLTime();
}

GLTime GetGLTime()
{
    return GLTimeDetail::t_state.total;
}

void SetGLRecording(bool recording)
{
    GLTimeDetail::t_state.recording = recording;
}

bool IsGLRecording()
{
    return GLTimeDetail::t_state.recording;
}

bool RecordGLDraw()
{
    GLTimeDetail::State& state = GLTimeDetail::t_state;
    if (state.enabled)
        ++state.total.draws;
    return state.recording;
}
} // namespace Platform
