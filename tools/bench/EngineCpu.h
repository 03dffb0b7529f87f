#pragma once
// The engine's own CPU time over a run of frames, apart from the GL driver's, for the
// benchmarks whose goal is engine CPU per frame. On Mesa the driver's command setup, vertex
// work and shader compiling run on the calling thread, so the thread's CPU time alone says
// little about the engine. The GL device times its own GL work while the meter runs; the
// engine's share is the thread's CPU time less that, less what the device's clock readings
// cost (each timed span reads the clock twice: about one reading falls inside the span, the
// other outside it, in the engine's share). A recording meter makes the GL device a recording
// one while it runs (platform/d3d9/GLTime.h): the draws are counted, not drawn, so the engine's
// share is measured without the driver's work around it, and without its many clock readings.
// The device's state changes still reach GL while it records, each a timed span of two clock
// readings that cost far more than the state call itself: an untimed recording meter times no
// span and charges the whole thread to the engine, the few GL state calls included, so the
// meter adds nothing to the figure it measures (its draws are then not counted).
//   EngineCpuMeter meter;
//   meter.Start();  ... frames on this thread ...  meter.Stop();
//   meter.Print(frames, 2.0);

#include "platform/d3d9/GLTime.h"

#include <cstdint>
#include <cstdio>

// Prints a figure in milliseconds beside its goal.
inline void PrintGoal(const char* what, double milliseconds, double goalMilliseconds)
{
    std::printf("%s %.2f ms  goal <= %.1f ms  ratio %.2f  %s\n", what, milliseconds, goalMilliseconds,
                milliseconds / goalMilliseconds, milliseconds <= goalMilliseconds ? "met" : "MISSED");
}

class EngineCpuMeter
{
public:
    enum class Device
    {
        kGL,
        kRecording,
        kRecordingUntimed,
    };
    explicit EngineCpuMeter(Device device = Device::kGL)
        : m_recording(device != Device::kGL), m_timed(device != Device::kRecordingUntimed)
    {
    }

    // Starts measuring on the calling thread, which must be the one that draws.
    void Start()
    {
        m_readingSeconds = m_timed ? ReadingCost() : 0.0;
        Platform::SetGLTimeEnabled(m_timed);
        Platform::SetGLRecording(m_recording);
        m_threadStart = Platform::ThreadCpuSeconds();
    }
    // Stops measuring; the figures below hold from here on.
    void Stop()
    {
        m_threadSeconds = Platform::ThreadCpuSeconds() - m_threadStart;
        const Platform::GLTime device = m_timed ? Platform::GetGLTime() : Platform::GLTime();
        Platform::SetGLRecording(false);
        Platform::SetGLTimeEnabled(false);
        m_deviceSeconds = device.cpuSeconds;
        m_spans = device.spans;
        m_draws = device.draws;
    }

    double ThreadSeconds() const { return m_threadSeconds; }
    double DeviceSeconds() const { return m_deviceSeconds; }
    double ReadingSeconds() const { return static_cast<double>(m_spans) * m_readingSeconds; }
    double EngineSeconds() const { return m_threadSeconds - m_deviceSeconds - ReadingSeconds(); }

    // Prints the split per frame.
    void PrintSplit(int frames) const
    {
        const double perFrame = 1000.0 / frames;
        if (!m_timed)
        {
            std::printf("recording device, nothing timed: main thread CPU per frame %.2f ms, all of it the "
                        "engine's\n",
                        m_threadSeconds * perFrame);
            return;
        }
        std::printf("%s: main thread CPU per frame %.2f ms: GL device and driver %.2f ms, %.2f timed spans "
                    "whose clock readings cost %.3f ms, engine %.2f ms; %.1f draws per frame\n",
                    m_recording ? "recording device" : "GL device on Mesa", m_threadSeconds * perFrame,
                    m_deviceSeconds * perFrame, static_cast<double>(m_spans) / frames,
                    ReadingSeconds() * perFrame, EngineSeconds() * perFrame,
                    static_cast<double>(m_draws) / frames);
    }
    // Prints the split per frame and the engine's share beside its goal in milliseconds.
    void Print(int frames, double goalMilliseconds) const
    {
        PrintSplit(frames);
        PrintGoal("engine CPU per frame", EngineSeconds() * 1000.0 / frames, goalMilliseconds);
    }

private:
    // The cost of one reading of the thread's CPU clock, measured now: the cheapest of several
    // batches, since a busy machine only ever makes a batch dearer, and an inflated cost would be
    // taken off the engine's share once per timed span.
    static double ReadingCost()
    {
        constexpr int kBatches = 8;
        constexpr int kReadings = 4000;
        double cheapest = 0.0;
        for (int batch = 0; batch < kBatches; ++batch)
        {
            const double start = Platform::ThreadCpuSeconds();
            for (int i = 0; i < kReadings - 1; ++i)
                Platform::ThreadCpuSeconds();
            const double cost = (Platform::ThreadCpuSeconds() - start) / kReadings;
            if (batch == 0 || cost < cheapest)
                cheapest = cost;
        }
        return cheapest;
    }

    bool m_recording;
    bool m_timed;
    uint64_t m_draws = 0;
    double m_readingSeconds = 0.0;
    double m_threadStart = 0.0;
    double m_threadSeconds = 0.0;
    double m_deviceSeconds = 0.0;
    uint64_t m_spans = 0;
};
