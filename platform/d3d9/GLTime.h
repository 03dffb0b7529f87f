#pragma once
// The calling thread's CPU time inside the GL device's work: its calls into GL, with the
// state translation that leads straight into them (a draw's state flush, a texture's upload).
// Benchmarks switch it on to tell the engine's own CPU time from the GL driver's, which on
// Mesa does vertex work and compiles shaders on the calling thread. Off by default; off, a
// timed span of the device costs a test of a thread-local flag.
// Benchmarks may also make the device a recording one for the calling thread: it then counts
// its draws but hands neither them nor clears, presents and buffer uploads to GL, so a frame
// costs the engine's own CPU time and the device's bookkeeping without the driver's work.

#include <cstdint>

namespace Platform
{
// The calling thread's CPU time so far, in seconds.
double ThreadCpuSeconds();

struct GLTime
{
    double cpuSeconds = 0.0; // inside the device's GL work
    uint64_t spans = 0;      // outermost timed spans, each of which read the thread's clock twice
    uint64_t draws = 0;      // draw calls, recorded or handed to GL
};

// Switches the timing on or off for the calling thread; switching on starts from zero.
void SetGLTimeEnabled(bool enabled);
// What the calling thread has spent inside the device's GL work since the timing was switched on.
GLTime GetGLTime();
// Switches the recording device on or off for the calling thread.
void SetGLRecording(bool recording);
bool IsGLRecording();
// Counts a draw call while the timing is on; true when the draw is only recorded.
bool RecordGLDraw();

namespace GLTimeDetail
{
struct State
{
    bool enabled = false;
    bool recording = false;
    int depth = 0; // spans within spans are timed once, by the outermost
    double start = 0.0;
    GLTime total;
};
extern constinit thread_local State t_state;
} // namespace GLTimeDetail

// Times the device's GL work from here to the end of the scope, while the timing is on.
class GLTimeSpan
{
public:
    GLTimeSpan() : m_timed(GLTimeDetail::t_state.enabled)
    {
        auto& state = GLTimeDetail::t_state;
        if (m_timed && state.depth++ == 0)
            state.start = ThreadCpuSeconds();
    }
    ~GLTimeSpan()
    {
        auto& state = GLTimeDetail::t_state;
        if (m_timed && --state.depth == 0)
        {
            state.total.cpuSeconds += ThreadCpuSeconds() - state.start;
            ++state.total.spans;
        }
    }
    GLTimeSpan(const GLTimeSpan&) = delete;
    GLTimeSpan& operator=(const GLTimeSpan&) = delete;

private:
    bool m_timed; // so switching the timing during a span leaves the depth whole
};
} // namespace Platform
