#include "gui/GUIApplication.h"

#include "core/Log.h"
#include "core/PerformanceCounter.h"
#include "core/Rand.h"
#include "gui/GUIFont.h"
#include "gui/GUIStandartColors.h"
#include "gui/GUITextureManager.h"

namespace
{
constexpr const char* kStandartColorsFile = "DATA\\GUI\\StandartColors.xml";
// The short texture lists read at start-up, in this order.
constexpr const char* kShortTextureLists[] = {
    "DATA\\TEXTURE\\GUI\\fr82.ini",     "DATA\\TEXTURE\\GUI\\sign-perks.ini",
    "DATA\\TEXTURE\\GUI\\sign-tac.ini", "DATA\\TEXTURE\\GUI\\full-frame.ini",
    "DATA\\TEXTURE\\GUI\\l-design.ini",
};
} // namespace

GUIApplication::GUIApplication() = default;

GUIApplication::~GUIApplication() = default;

int32_t GUIApplication::Init(World* world)
{
    LogInfo("GUIApplication::Init()\n");
    const int64_t frequency = GetPerformanceFrequency();
    if (frequency > 0)
        SeedRand(static_cast<uint32_t>(GetPerformanceCounter() / frequency));
    m_world = world;
    // A manager of an earlier start goes first: the new one begins a new live-picture list.
    m_textureManager.reset();
    m_textureManager = std::make_unique<GUITextureManager>();
    if (!g_StandartColors->LoadFromXML(kStandartColorsFile))
        return 0;
    for (const char* list : kShortTextureLists)
        m_textureManager->ReadShortTextureFile(list);
    LogInfo("GUIApplication::Init() OK\n");
    return 1;
}

void GUIApplication::Release()
{
    LogInfo("GUIApplication::Release()\n");
    m_textureManager.reset();
    LogInfo("GUIApplication::Release() OK\n");
}

std::unique_ptr<GUIFont> GUIApplication::CreateFont(const char* name, float r, float g, float b, float a,
                                                    int32_t size) const
{
    return std::make_unique<GUIFont>(String(name), Color(r, g, b, a), size);
}
