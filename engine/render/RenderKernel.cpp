/*
 * Holds the device-independent part of the kernel: display parameters, format choice, and the
 * creation and deletion order of the device and texture factory. CreateDeviceObjects must run
 * before a format search can offer substitutes, because it fills the alternative lists.
 */
#include "engine/render/RenderKernel.h"

#include "core/Log.h"
#include "engine/render/PixelFormat.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/TextureFactory.h"

RenderKernel::RenderKernel() = default;

RenderKernel::~RenderKernel()
{
    // The factory's reference must go first: with no other holders the count falls from 2 to 1
    // here, and Release then brings it to 0.
    DeleteDeviceObjects();
    if (Release() != 0)
        LogWarn("~RenderKernel: RefCount != 0\n");
}

void RenderKernel::DeleteDeviceObjects()
{
    // The explicit order matters, as default member destruction would delete the device before the
    // factory. Calling this again is harmless, since resetting an empty pointer does nothing.
    m_textureFactory.reset();
    m_device.reset();
}

// The base ignores the bits per pixel; an implementation that needs them must override this.
bool RenderKernel::PrepareNewDisplayParams(bool fullscreen, int width, int height, int)
{
    SetDisplayParams(fullscreen, width, height);
    return true;
}

void RenderKernel::SetDisplayParams(bool fullscreen, int width, int height)
{
    m_fullscreen = fullscreen;
    m_width = width;
    m_height = height;
}

int RenderKernel::FindFormat(const PixelFormatSet& set, int format, bool preferUpward) const
{
    if (set.Has(format))
        return format;
    // Guards the array index below.
    if (format < 0 || format >= kPixelFormatCount)
        return -1;
    const FormatAlternatives& alternatives = m_alternatives[format];
    const std::vector<int>* lists[2] = {&alternatives.GetUpward(), &alternatives.GetDownward()};
    if (!preferUpward)
        std::swap(lists[0], lists[1]);
    // The second list is searched only when the first yields nothing. For format 6 with only 0 and
    // 2 supported, upward first gives 0 and downward first gives 2.
    for (const auto* list : lists)
        for (const int code : *list)
            if (set.Has(code))
                return code;
    return -1;
}

int RenderKernel::FindTextureFormat(int format, bool preferUpward) const
{
    return FindFormat(m_textureFormats, format, preferUpward);
}

int RenderKernel::FindDepthFormat(int format, bool preferUpward) const
{
    return FindFormat(m_depthFormats, format, preferUpward);
}

int RenderKernel::FindDisplayFormat(int format, bool preferUpward) const
{
    return FindFormat(m_displayModes.formats, format, preferUpward);
}

// Calls pure virtual factories, so it must run from a fully constructed implementation, not from
// this class's constructor.
bool RenderKernel::CreateDeviceObjects()
{
    for (int code = 0; code < kPixelFormatCount; ++code)
        m_alternatives[code].Build(code);
    m_device = CreateRenderDevice();
    m_textureFactory = CreateTextureFactory();
    return true;
}

bool RenderKernel::LogSupportedFormats(bool enabled) const
{
    if (!enabled)
        return true;
    LogInfo("\nSupported Display modes:\n");
    for (size_t i = 0; i < m_displayModes.modes.size(); ++i)
    {
        // The logged depth comes from the format table, so a format outside it shows 0 bits and
        // the unknown name.
        const DisplayMode& mode = m_displayModes.modes[i];
        LogInfo("\tMode %2i: %4i x %4i Bpp=%2i, RefreshRate=%2i, %s\n", static_cast<int>(i), mode.width,
                mode.height, GetPixelFormatDesc(mode.format).bitsPerPixel, mode.refreshRate,
                GetPixelFormatName(mode.format));
    }
    const struct
    {
        const char* title;
        const PixelFormatSet* set;
    } sets[] = {{"\nSupported Display pixelfomats:\n", &m_displayModes.formats},
                {"\nSupported Z-Buffer pixelfomats:\n", &m_depthFormats},
                {"\nSupported Texture pixelfomats:\n", &m_textureFormats}};
    for (const auto& entry : sets)
    {
        LogInfo("%s", entry.title);
        for (int code = 0; code < kPixelFormatCount; ++code)
            if (entry.set->Has(code))
                LogInfo("\t(+) %s\n", GetPixelFormatName(code));
    }
    return true;
}
