#pragma once
// The owner of the device: creation for the game's window, display parameters,
// presentation, loss and reset, the choice of pixel formats, and the factories
// of every other device object. Reference counted: the count starts at 1 and the
// texture factory holds one more while it exists.

#include "engine/render/FormatAlternatives.h"
#include "engine/render/RenderTypes.h"

#include <memory>
#include <vector>

namespace Platform
{
class Window;
}
class RenderDevice;
class TextureFactory;
class GeometryBuffer;
class DynamicVertexBuffer;
class VertexBuffer;
class IndexBuffer;

// The display formats the device supports and its display modes.
struct DisplayModeList
{
    PixelFormatSet formats;
    std::vector<DisplayMode> modes;
};

class RenderKernel
{
public:
    RenderKernel();
    RenderKernel(const RenderKernel&) = delete;
    RenderKernel& operator=(const RenderKernel&) = delete;
    // Deletes the texture factory, then the render device, then drops the kernel's own
    // reference, warning when others remain.
    virtual ~RenderKernel();

    // Adds a reference; returns the new count.
    int AddRef() { return ++m_refCount; }
    // Drops a reference and returns the new count; never deletes.
    int Release() { return --m_refCount; }
    int GetRefCount() const { return m_refCount; }

    // Creates the device and everything else for the window, then runs Init; false on failure.
    virtual bool CreateDevice(Platform::Window* window, bool fullscreen, int width, int height,
                              int bitsPerPixel) = 0;
    // Stores the display request for the next Reset; the base stores fullscreen, width and
    // height and returns true.
    virtual bool PrepareNewDisplayParams(bool fullscreen, int width, int height, int bitsPerPixel);
    // Presents the back buffer; deviceLost is set when that failed because the device is lost.
    virtual bool ShowRenderedScene(bool& deviceLost) = 0;
    // True while the device is lost; mayReset is set when it can be reset now.
    virtual bool CheckDeviceLost(bool& mayReset) = 0;
    // (Re)creates the depth buffer, the viewport and the default states; false on failure.
    virtual bool Init() = 0;
    // Releases the depth buffer before a reset; true.
    virtual bool ReleaseDepthBuffer() = 0;
    // Resets the device with the stored display request; false on failure.
    virtual bool Reset() = 0;
    // The format itself when supported, else the first supported alternative (preferred
    // list first); -1 when none or the code is outside 0-15.
    virtual int FindTextureFormat(int format, bool preferUpward) const;
    virtual int FindDepthFormat(int format, bool preferUpward) const;
    virtual int FindDisplayFormat(int format, bool preferUpward) const;
    // New, empty objects owned by the caller; null when they cannot be made.
    virtual std::unique_ptr<GeometryBuffer> CreateGeometryBuffer(bool dynamic, bool writeOnly) = 0;
    virtual std::unique_ptr<DynamicVertexBuffer> CreateDynamicVertexBuffer() = 0;
    virtual std::unique_ptr<VertexBuffer> CreateVertexBuffer(bool dynamic, bool writeOnly) = 0;
    virtual std::unique_ptr<IndexBuffer> CreateIndexBuffer(bool dynamic, bool writeOnly) = 0;

    RenderDevice* GetDevice() const { return m_device.get(); }
    TextureFactory* GetTextureFactory() const { return m_textureFactory.get(); }
    const DisplayModeList& GetDisplayModes() const { return m_displayModes; }
    const PixelFormatSet& GetDepthFormats() const { return m_depthFormats; }
    const PixelFormatSet& GetTextureFormats() const { return m_textureFormats; }
    const DisplayMode& GetDesktopMode() const { return m_desktop; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetBackBufferFormat() const { return m_backBufferFormat; }
    bool IsFullscreen() const { return m_fullscreen; }

protected:
    // Made once by the kernel itself.
    virtual std::unique_ptr<TextureFactory> CreateTextureFactory() = 0;
    virtual std::unique_ptr<RenderDevice> CreateRenderDevice() = 0;
    // Builds the format alternatives, then makes the render device and the texture factory; true.
    bool CreateDeviceObjects();
    // Writes the supported modes and formats to the log when asked to; true.
    bool LogSupportedFormats(bool enabled) const;
    void SetDisplayParams(bool fullscreen, int width, int height);
    // Deletes the factory and the device, for an implementation that must outlive them.
    void DeleteDeviceObjects();

    DisplayModeList m_displayModes;
    PixelFormatSet m_depthFormats;
    PixelFormatSet m_textureFormats;
    FormatAlternatives m_alternatives[kPixelFormatCount];
    DisplayMode m_desktop;
    int m_width = 0;
    int m_height = 0;
    int m_backBufferFormat = -1;
    bool m_fullscreen = false;

private:
    int FindFormat(const PixelFormatSet& set, int format, bool preferUpward) const;

    int m_refCount = 1;
    std::unique_ptr<TextureFactory> m_textureFactory;
    std::unique_ptr<RenderDevice> m_device;
};
