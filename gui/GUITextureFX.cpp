/*
 * Builds effects from INI sections and runs them on a component that the effect points to but does
 * not own. LoadTextureFX picks the kind, CreateTextureFX binds the new effect to the owner, and
 * LoadFromINI then reads the keys and may switch it to another component. Start prepares a run,
 * and each Update acts only when GUIFX::Update returns true. The cross-fade, highlight and wipe
 * then advance by a fixed amount per call, the flash follows m_runTime, and the blink ends at
 * once. The effects work by changing the target's picture, clip, colour or visibility.
 */
#include "gui/GUITextureFX.h"

#include "core/Log.h"
#include "core/Rand.h"
#include "game/Root.h"
#include "gui/GUIApplication.h"
#include "gui/GUITextureManager.h"
#include "gui/GUITextureRect.h"
#include "gui/GUIVisual.h"
#include "gui/GUIWindow.h"

#include <cmath>
#include <cstring>
#include <iterator>

namespace
{
constexpr const char* kTextureFXKinds[] = {"NONE", "CROSSFADE", "HILIGHT", "LINEARSHOW", "BLINK", "FLASH"};

// Null comes back without a GUI application or texture manager, or for a null name. A name the
// manager does not know still gives a picture, because the manager falls back to a file of that
// name.
std::unique_ptr<GUITextureRect> LoadPicture(const char* name)
{
    const GUIApplication* gui = Root::Find<GUIApplication>();
    GUITextureManager* textures = gui != nullptr ? gui->GetTextureManager() : nullptr;
    return textures != nullptr ? textures->GetTextureRect(name) : nullptr;
}

// min + (random mod (max - min)) when the two differ; otherwise the current value.
int32_t RandomBetween(int32_t min, int32_t max, int32_t current)
{
    // The upper bound is left out: 10, 20 and a random 37 give 10 + 37 % 10 = 17. Equal bounds
    // would make the modulus zero, so they keep the current value.
    return max != min ? min + Rand() % (max - min) : current;
}

// One axis of a moving point: advances it by the step and marks it done at the end.
void StepAxis(int32_t& value, int32_t step, int32_t end, bool& done)
{
    if (done)
        return;
    value += step;
    // The sign of the step decides which side of the end counts as arrived, and an overshoot is
    // pulled back: 95 with step 10 and end 100 becomes 105, then 100. A zero step never arrives,
    // so the Start methods mark such an axis done beforehand.
    if ((step > 0 && value >= end) || (step < 0 && value <= end))
    {
        value = end;
        done = true;
    }
}
} // namespace

int32_t ParseTextureFXKind(const char* text)
{
    if (text == nullptr || text[0] == '\0')
        return kTextureFXNone;
    for (int32_t kind = 0; kind < static_cast<int32_t>(std::size(kTextureFXKinds)); ++kind)
    {
        // Table order decides, not the position in the text: "FLASH BLINK" gives 4, as BLINK is
        // tried before FLASH. The index found must equal the kind constant.
        if (std::strstr(text, kTextureFXKinds[kind]) != nullptr)
            return kind;
    }
    return kTextureFXNone;
}

std::unique_ptr<GUITextureFX> CreateTextureFX(int32_t kind, GUIVisual* owner)
{
    std::unique_ptr<GUITextureFX> effect;
    switch (kind)
    {
    case kTextureFXCrossFade:
        // The cross-fade binds to a picture, not to the owner.
        return std::make_unique<GUITextureFX_CF>(owner);
    case kTextureFXHilight:
        effect = std::make_unique<GUITextureFX_Hilight>(owner);
        break;
    case kTextureFXLinearShow:
        effect = std::make_unique<GUITextureFX_LinearShow>(owner);
        break;
    case kTextureFXBlink:
        effect = std::make_unique<GUITextureFX_Blink>(owner);
        break;
    case kTextureFXFlash:
        effect = std::make_unique<GUITextureFX_Flash>(owner);
        break;
    default:
        return nullptr;
    }
    // The constructor has already stored the owner as target. For the highlight and wipe Attach
    // stores it again and resets, for the blink it only resets, and for the flash it does nothing.
    effect->Attach(owner);
    return effect;
}

std::unique_ptr<GUITextureFX> LoadTextureFX(const INIFile* ini, const char* section, GUIVisual* owner)
{
    if (ini == nullptr || !ini->IsLoaded() || section == nullptr || section[0] == '\0')
        return nullptr;
    const int32_t kind = ParseTextureFXKind(ini->GetString(section, "class", String()).c_str());
    if (kind == kTextureFXNone)
        return nullptr;
    std::unique_ptr<GUITextureFX> effect = CreateTextureFX(kind, owner);
    if (!effect || !effect->LoadFromINI(ini, section))
        return nullptr;
    return effect;
}

GUITextureRect* GUITextureFX::TargetPicture() const
{
    return m_target != nullptr ? m_target->GetTexture() : nullptr;
}

bool GUITextureFX::LoadFromINI(const INIFile* ini, const char* section)
{
    if (!GUIFX::LoadFromINI(ini, section))
        return false;
    m_delta = ini->GetFloat(section, "FX_Delta", m_delta);
    const String windowName = ini->GetString(section, "FX_ComponentWnd", String());
    const String componentName = ini->GetString(section, "FX_Component", String());
    const GUIApplication* gui = Root::Find<GUIApplication>();
    // Both names are needed to change the target. If one is missing or leads to no GUIVisual, the
    // effect quietly keeps its present target and loading still succeeds.
    if (!windowName.IsEmpty() && !componentName.IsEmpty() && gui != nullptr)
    {
        if (GUIWindow* window = gui->FindWindow(windowName.c_str()))
        {
            GUIComponent* found = window->FindChild(componentName.c_str(), true);
            if (found != nullptr && found->IsKindOf(kClassGUIVisual))
                m_target = static_cast<GUIVisual*>(found);
        }
    }
    return true;
}

// --- Cross-fade ---

GUITextureFX_CF::~GUITextureFX_CF() = default;

bool GUITextureFX_CF::LoadFromINI(const INIFile* ini, const char* section)
{
    if (ini != nullptr && section != nullptr && section[0] != '\0')
    {
        const String name = ini->GetString(section, "FX_Texture", String());
        if (!name.IsEmpty())
        {
            m_second = LoadPicture(name.c_str());
            if (!m_second)
                LogError("GUITextureFX_CF::LoadFromINI(file='%s' section='%s'): cannot load texture: '%s'\n",
                         ini->GetFileName().IsEmpty() ? "" : ini->GetFileName().c_str(), section,
                         name.c_str());
        }
    }
    return GUITextureFX::LoadFromINI(ini, section);
}

void GUITextureFX_CF::Init(const char* textureName)
{
    m_second = LoadPicture(textureName);
    if (!m_second)
        LogError("GUITextureFX_CF::Init: cannot load texture: '%s'\n",
                 textureName != nullptr ? textureName : "");
    Reset();
}

void GUITextureFX_CF::SetSecondTexture(std::unique_ptr<GUITextureRect> picture)
{
    m_second = std::move(picture);
    Reset();
}

void GUITextureFX_CF::Start()
{
    GUIFX::Start();
    if (!m_second)
        return;
    Color color = m_second->GetColor();
    color.a = 0.0f;
    m_second->SetColor(color);
    if (GUITextureRect* picture = TargetPicture())
    {
        Color own = picture->GetColor();
        own.a = 1.0f;
        picture->SetColor(own);
    }
}

bool GUITextureFX_CF::Update(float step)
{
    if (!GUIFX::Update(step))
        return false;
    if (!m_second)
        return true;
    Color color = m_second->GetColor();
    // m_delta is added per call and not scaled by step, so the default 0.1 takes about ten updates
    // from 0 to 1.
    const float alpha = color.a + m_delta;
    color.a = std::fmin(std::fmax(alpha, 0.0f), 1.0f);
    m_second->SetColor(color);
    if (alpha >= 1.0f)
        Finish();
    return true;
}

void GUITextureFX_CF::Draw(int32_t x, int32_t y)
{
    if (IsRunning() && m_second)
        m_second->DrawAt(x, y);
}

void GUITextureFX_CF::Finish()
{
    GUIFX::Finish();
    if (!m_second || m_target == nullptr)
        return;
    // Finish may come before the fade is complete, so alpha is forced to 1 before the target gets
    // the picture. Ownership goes with it, and a further run needs a new second picture.
    Color color = m_second->GetColor();
    color.a = 1.0f;
    m_second->SetColor(color);
    m_target->SetTexture(std::move(m_second));
}

// --- Highlight window ---

bool GUITextureFX_Hilight::LoadFromINI(const INIFile* ini, const char* section)
{
    if (!GUITextureFX::LoadFromINI(ini, section))
        return false;
    m_start = ini->GetPoint(section, "StartPos", m_start);
    m_end = ini->GetPoint(section, "EndPos", m_end);
    m_offset = ini->GetPoint(section, "Offset", m_offset);
    m_sizeRange = ini->GetRect(section, "RectSize", m_sizeRange);
    m_posRange = ini->GetRect(section, "RectPos", m_posRange);
    m_randomPos = ini->GetBool(section, "RandomPos", m_randomPos != 0);
    m_randomSize = ini->GetBool(section, "RandomSize", m_randomSize != 0);
    // Attach reset the effect before these keys were read, so a second Reset is needed to bring
    // m_x and m_y to the loaded StartPos.
    if (m_target != nullptr)
        Reset();
    return true;
}

void GUITextureFX_Hilight::Attach(GUIVisual* component)
{
    m_target = component;
    Reset();
}

void GUITextureFX_Hilight::Reset()
{
    GUIFX::Reset();
    m_x = m_start.x;
    m_y = m_start.y;
    if (GUITextureRect* picture = TargetPicture())
        picture->DisableClip();
    m_xDone = false;
    m_yDone = false;
}

void GUITextureFX_Hilight::Start()
{
    Reset();
    GUIFX::Start();
    m_x = m_start.x;
    m_y = m_start.y;
    if (m_randomPos != 0)
    {
        m_x = RandomBetween(m_posRange.left, m_posRange.right, m_x);
        m_y = RandomBetween(m_posRange.top, m_posRange.bottom, m_y);
    }
    if (m_randomSize != 0)
    {
        m_w = RandomBetween(m_sizeRange.left, m_sizeRange.right, m_w);
        m_h = RandomBetween(m_sizeRange.top, m_sizeRange.bottom, m_h);
    }
    // An axis without an offset would never reach its end and the effect would never see both axes
    // done, so it counts as done now. With StartPos.x 0, Offset.x 8 and EndPos.x 100 the x axis
    // takes 13 updates: twelve give 96, the next is cut from 104 to 100.
    m_xDone = m_offset.x == 0;
    m_yDone = m_offset.y == 0;
}

bool GUITextureFX_Hilight::Update(float step)
{
    if (!GUIFX::Update(step))
        return false;
    StepAxis(m_x, m_offset.x, m_end.x, m_xDone);
    StepAxis(m_y, m_offset.y, m_end.y, m_yDone);
    if (m_xDone && m_yDone)
        Finish();
    return true;
}

void GUITextureFX_Hilight::Draw(int32_t, int32_t)
{
    GUITextureRect* picture = TargetPicture();
    if (!IsRunning() || picture == nullptr)
        return;
    picture->SetClipRect(m_x, m_y, m_w, m_h);
    picture->EnableClip();
}

void GUITextureFX_Hilight::Finish()
{
    GUIFX::Finish();
    // Draw no longer touches the clip once the effect has stopped running, so the last window
    // would stay on the picture if it were not switched off here.
    if (GUITextureRect* picture = TargetPicture())
        picture->DisableClip();
}

// --- Wipe ---

bool GUITextureFX_LinearShow::LoadFromINI(const INIFile* ini, const char* section)
{
    if (!GUITextureFX::LoadFromINI(ini, section))
        return false;
    m_start = ini->GetPoint(section, "StartPos", m_start);
    m_end = ini->GetPoint(section, "EndPos", m_end);
    m_offset = ini->GetPoint(section, "Offset", m_offset);
    if (m_target != nullptr)
        Reset();
    return true;
}

void GUITextureFX_LinearShow::Attach(GUIVisual* component)
{
    m_target = component;
    Reset();
}

void GUITextureFX_LinearShow::Reset()
{
    GUIFX::Reset();
    m_current = m_runStart;
    m_xDone = false;
    m_yDone = false;
}

void GUITextureFX_LinearShow::Start()
{
    Reset();
    GUIFX::Start();
    // The points and step are fixed for the whole run: StartPos 0, EndPos 200 and Offset 10
    // reversed run from 200 to 0 by -10. Finish reads m_reverse again to decide whether to hide
    // the target.
    m_runStart = m_reverse ? m_end : m_start;
    m_runEnd = m_reverse ? m_start : m_end;
    m_runStep = m_reverse ? IntPoint{-m_offset.x, -m_offset.y} : m_offset;
    m_current = m_runStart;
    if (m_runStep.x == 0)
    {
        m_xDone = true;
        // A still axis takes EndPos in both directions, so the clip spans it in full: StartPos.y 0
        // and EndPos.y 64 give a height of 64. With m_runEnd a reversed run would get a height of
        // 0.
        m_current.x = m_end.x;
    }
    if (m_runStep.y == 0)
    {
        m_yDone = true;
        m_current.y = m_end.y;
    }
    if (m_target != nullptr)
        m_target->Show();
}

bool GUITextureFX_LinearShow::Update(float step)
{
    if (!GUIFX::Update(step))
        return false;
    StepAxis(m_current.x, m_runStep.x, m_runEnd.x, m_xDone);
    StepAxis(m_current.y, m_runStep.y, m_runEnd.y, m_yDone);
    if (m_xDone && m_yDone)
        Finish();
    return true;
}

namespace
{
// The clip along one axis of the wipe: from the start edge to the moving point.
void WipeClip(int32_t start, int32_t end, int32_t current, int32_t step, int32_t& position, int32_t& size)
{
    if (start > end)
    {
        position = current;
        size = std::abs(start - end) - current;
    }
    else
    {
        position = start;
        size = step >= 0 ? std::abs(current - start) : current + start;
    }
}
} // namespace

void GUITextureFX_LinearShow::Draw(int32_t, int32_t)
{
    GUITextureRect* picture = TargetPicture();
    if (!IsRunning() || picture == nullptr)
        return;
    int32_t x = 0;
    int32_t w = 0;
    int32_t y = 0;
    int32_t h = 0;
    // The clip is measured between StartPos and EndPos in both directions; only the point and the
    // sign of the step tell a reversed run apart. With StartPos.x 0, EndPos.x 200 and the point at
    // 50, it begins at 0 and is 50 wide.
    WipeClip(m_start.x, m_end.x, m_current.x, m_runStep.x, x, w);
    WipeClip(m_start.y, m_end.y, m_current.y, m_runStep.y, y, h);
    picture->SetClipRect(x, y, w, h);
    picture->EnableClip();
}

void GUITextureFX_LinearShow::Finish()
{
    GUIFX::Finish();
    if (m_reverse && m_target != nullptr)
        m_target->Hide();
}

// --- Blink ---

void GUITextureFX_Blink::Start()
{
    Reset();
    GUIFX::Start();
    // Finish does not undo the flip, so one run hides a shown target and the next run shows it
    // again.
    if (m_target != nullptr)
        m_target->SetVisible(m_target->IsShown() ? 0 : 1);
}

bool GUITextureFX_Blink::Update(float step)
{
    if (!GUIFX::Update(step))
        return false;
    Finish();
    return true;
}

void GUITextureFX_Blink::Finish()
{
    Reset();
    GUIFX::Finish();
}

void GUITextureFX_Blink::Stop()
{
    GUIFX::Stop();
    // A stop may come while the target is flipped off, so it is shown whatever state the last
    // cycle left.
    if (m_target != nullptr)
        m_target->SetVisible(1);
}

// --- Colour flash ---

bool GUITextureFX_Flash::LoadFromINI(const INIFile* ini, const char* section)
{
    if (!GUITextureFX::LoadFromINI(ini, section))
        return false;
    m_endColor = ini->GetColor(section, "end_color", Color(1.0f, 1.0f, 1.0f, 1.0f));
    m_playTime = ini->GetFloat(section, "play_time", 0.0f);
    return true;
}

void GUITextureFX_Flash::RestoreColor()
{
    GUITextureRect* picture = TargetPicture();
    // Without the flag, a Reset before the first Start would paint the picture in the initial
    // white of m_saved.
    if (m_hasSaved && picture != nullptr)
        picture->SetColor(m_saved);
}

void GUITextureFX_Flash::Start()
{
    m_secondPhase = false;
    // A restart in mid-flash must put the saved colour back before the colour is read again, or
    // the blended one would be kept as the original.
    if (IsRunning())
        RestoreColor();
    if (GUITextureRect* picture = TargetPicture())
    {
        m_saved = picture->GetColor();
        m_hasSaved = true;
    }
    GUIFX::Start();
}

bool GUITextureFX_Flash::Update(float step)
{
    if (!GUIFX::Update(step))
        return false;
    const float t = m_runTime;
    const float quarter = m_playTime / 4.0f;
    if (t >= m_playTime)
    {
        Finish();
        return true;
    }
    float f = 0.0f;
    // With a play time of 2 the quarter is 0.5: at 0.25 f is 0.5, at 0.5 it peaks at 1, and at
    // 1.25 it is 1 - 0.75 / 1.5 = 0.5. Once set, m_secondPhase keeps the run in the falling part.
    if (!m_secondPhase && t < quarter)
    {
        f = t / quarter;
    }
    else
    {
        m_secondPhase = true;
        f = 1.0f - (t - quarter) / (m_playTime - quarter);
    }
    if (GUITextureRect* picture = TargetPicture())
    {
        // Each blend starts from m_saved and not from the current colour, so rounding errors do
        // not add up.
        picture->SetColor(
            Color(m_saved.r + (m_endColor.r - m_saved.r) * f, m_saved.g + (m_endColor.g - m_saved.g) * f,
                  m_saved.b + (m_endColor.b - m_saved.b) * f, m_saved.a + (m_endColor.a - m_saved.a) * f));
    }
    return true;
}

void GUITextureFX_Flash::Reset()
{
    GUIFX::Reset();
    RestoreColor();
}

void GUITextureFX_Flash::Finish()
{
    Reset();
    GUIFX::Finish();
}

void GUITextureFX_Flash::Stop()
{
    GUIFX::Stop();
    RestoreColor();
}
