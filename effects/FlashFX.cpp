/*
 * Reads flash descriptions from an INI section and runs a flash's colour envelope as a small state
 * machine. Setup stores the colours and times and parks the flash, and Start arms it with a delay.
 * From then on Update picks the colour for the current stage time, hands it to the quad and
 * advances the clock through rise, hold and fall.
 */
#include "effects/FlashFX.h"

#include "core/INIFile.h"
#include "engine/LayerId.h"

#include <cstdlib>

namespace
{
// How far a stage of that length has come after t seconds: its end at once for a length of 0 or less.
float StageFraction(float t, float length)
{
    return length > 0.0f ? t / length : 1.0f;
}

// The key's number; a value that does not begin with one takes the default, as a missing key does.
float ReadFloat(const INIFile& ini, const char* section, const char* key, float defaultValue)
{
    const String text = ini.GetString(section, key, String());
    char* end = nullptr;
    // The parsed number is discarded; this call only shows whether the text begins with one.
    std::strtof(text.c_str(), &end);
    return end == text.c_str() ? defaultValue : ini.GetFloat(section, key, defaultValue);
}
} // namespace

DescriptionCache<FlashFXProperties>& FlashFXProperties::Cache()
{
    static DescriptionCache<FlashFXProperties> cache;
    return cache;
}

void FlashFXProperties::Read(const INIFile& ini, const char* section)
{
    // Taking the defaults from a fresh object, not from this one, keeps old values from surviving
    // a second read.
    const FlashFXProperties defaults;
    isAdditive = ini.GetBool(section, "isAdditive", defaults.isAdditive);
    startColor = ini.GetIntColor(section, "startColor", defaults.startColor);
    middleColor = ini.GetIntColor(section, "middleColor", defaults.middleColor);
    endColor = ini.GetIntColor(section, "endColor", defaults.endColor);
    startDelay = ReadFloat(ini, section, "startDelay", defaults.startDelay);
    startTime = ReadFloat(ini, section, "startTime", defaults.startTime);
    middleTime = ReadFloat(ini, section, "middleTime", defaults.middleTime);
    endTime = ReadFloat(ini, section, "endTime", defaults.endTime);
    visibleRadius = ReadFloat(ini, section, "visibleRadius", defaults.visibleRadius);
    maxDistance = ReadFloat(ini, section, "maxDistance", defaults.maxDistance);
}

FlashFX::FlashFX(int32_t blendMode)
{
    SetBlendMode(blendMode);
    Reset(1, false, false);
    SetScreenScaling(true);
    MoveToLayer(LAYER_FLATSYM);
}

bool FlashFX::Setup(const Color& start, const Color& middle, const Color& end, float riseTime, float fallTime,
                    float holdTime, bool deleteWhenDone)
{
    m_startColor = start;
    m_middleColor = middle;
    m_endColor = end;
    m_riseTime = riseTime;
    m_fallTime = fallTime;
    m_holdTime = holdTime;
    m_deleteWhenDone = deleteWhenDone ? 1 : 0;
    // Setting up a running flash stops it, and it then needs another Start.
    m_stage = kWaiting;
    m_stageTime = 0.0f;
    return true;
}

void FlashFX::Start(float delay)
{
    m_stage = kRise;
    m_stageTime = 0.0f;
    // The flash stays hidden until the next Update even when the delay is 0.
    SetVisible(0);
    m_delayLeft = delay;
}

uint32_t FlashFX::Blend(float& t, float length, const Color& from, const Color& to, int32_t next)
{
    // Time past the length is dropped, not carried into the next stage. With a length of 0 the
    // first call, at t = 0, already gives the target colour, and the next one moves on.
    if (t > length)
    {
        t = 0.0f;
        m_stage = next;
        return to.ToARGB();
    }
    return from.LerpToARGB(to, StageFraction(t, length));
}

void FlashFX::Update(float dt)
{
    if (m_stage == kWaiting)
        return;
    if (m_stage == kFinished)
    {
        // This runs one update after the end colour was set. Without the delete option the quad
        // stays visible in that colour.
        SetDeleteFlag(m_deleteWhenDone);
        return;
    }
    if (m_delayLeft > 0.0f)
    {
        SetVisible(0);
        // A delay of 0.5 with steps of 0.2 hides three updates; the 0.1 of overshoot is not
        // credited to the rise.
        m_delayLeft -= dt;
        return;
    }
    SetVisible(1);
    // Each stage compares before the time advances, so it lasts one update longer than its time.
    float t = m_stageTime;
    uint32_t color = 0;
    switch (m_stage)
    {
    case kRise:
        color = Blend(t, m_riseTime, m_startColor, m_middleColor, kHold);
        break;
    case kHold:
        color = m_middleColor.ToARGB();
        if (t > m_holdTime)
        {
            t = 0.0f;
            m_stage = kFall;
        }
        break;
    // Only the fall gets here, since waiting and finished flashes have already returned.
    default:
        color = Blend(t, m_fallTime, m_middleColor, m_endColor, kFinished);
        break;
    }
    SetColor(color, -1);
    m_stageTime = t + dt;
}
