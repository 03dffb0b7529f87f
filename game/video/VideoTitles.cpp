/*
 * Plays a described video full-screen with timed titles. PlayDescription stops what was playing,
 * reads the description, lets StartVideo open the clip, load the titles, push the video mode and
 * place the symbols, and then starts the clip. Update advances the clock and hands due titles to
 * the game video window. Pilots made for the titles belong to them and are killed when the titles
 * are released, whether by Stop, by a new start or by the destructor.
 */
#include "game/video/VideoTitles.h"

#include "core/INIFile.h"
#include "core/Log.h"
#include "engine/Engine3D.h"
#include "game/Root.h"
#include "game/video/VideoSymbol.h"
#include "interface/GameInterface.h"
#include "pilots/GamePilot.h"
#include "pilots/PilotManager.h"
#include "screens/GameVideoWindow.h"

#include <cstdio>

namespace
{
// The game video window while it is open; the titles go out only then.
GameVideoWindow* TheVideoWindow()
{
    GameInterface* face = Root::Find<GameInterface>();
    return face != nullptr ? static_cast<GameVideoWindow*>(face->GetWindows().GetWindow(GW_GAMEVIDEOWINDOW))
                           : nullptr;
}
} // namespace

// Defined here, where both symbol classes are complete, because the header only declares them and
// the unique_ptr members need the full types.
VideoTitles::VideoTitles() = default;

VideoTitles::~VideoTitles()
{
    ReleaseTitles();
}

bool VideoTitles::PlayDescription(const char* name)
{
    // A video already playing goes first, so that its symbols leave their layer.
    Stop();
    const INIFile description((String("DATA\\VideoDescription\\") + (name ? name : "")).c_str());
    const String video = description.GetString("Description", "video", String());
    const String titles = description.GetString("Description", "titles", String());
    const String clipPath = String("DATA\\Video\\") + video;
    const String titlesPath = String("DATA\\VideoDescription\\Titles\\") + titles;
    // An empty video name becomes a null path, which StartVideo refuses; an empty titles name just
    // means a clip without titles.
    if (!StartVideo(video.IsEmpty() ? nullptr : clipPath.c_str(),
                    titles.IsEmpty() ? nullptr : titlesPath.c_str()))
        return false;
    m_video->SetLoop(description.GetBool("Description", "loop", false) ? 1 : 0);
    m_nextTitle = 0;
    // The lower band of the titles goes under the picture.
    if (GameVideoWindow* window = TheVideoWindow())
    {
        float x = 0.0f;
        float y = 0.0f;
        float width = 0.0f;
        float height = 0.0f;
        m_video->GetPosition(0, x, y);
        m_video->GetSize(0, width, height);
        window->SetLowerTextPosition(0, static_cast<int32_t>(y + height));
    }
    m_video->Play();
    // This flag stays 1 after the clip has run out, until Stop; IsPlaying follows the clip itself.
    m_playing = 1;
    return true;
}

bool VideoTitles::StartVideo(const char* clipPath, const char* titlesPath)
{
    if (!clipPath)
        return false;
    // Opened in a local first, so a clip that fails leaves the members and the mode stack
    // unchanged.
    auto video = std::make_unique<VideoSymbol>();
    if (!video->Open(clipPath))
        return false;
    m_video = std::move(video);
    // LoadTitles appends, so the earlier titles have to go first.
    ReleaseTitles();
    if (titlesPath)
        LoadTitles(titlesPath);
    // The video mode opens the game video window.
    if (GameInterface* face = Root::Find<GameInterface>())
        face->GetModes().Push(kModeVideo);
    m_elapsed = 0.0f;

    // Made after the clip's symbol, the background comes first in the layer and is drawn under it.
    m_background = std::make_unique<PlaneSymbol>();
    m_background->SetSingleQuad();
    m_background->SetColor(0xFF000000u, -1);
    m_background->SetPosition(0.0f, 0.0f, 0);
    const Engine3D* engine = Root::Find<Engine3D>();
    const float screenWidth = engine ? static_cast<float>(engine->GetScreenWidth()) : 0.0f;
    const float screenHeight = engine ? static_cast<float>(engine->GetScreenHeight()) : 0.0f;
    m_background->SetSize(screenWidth, screenHeight, 0);

    // The picture fills the width and keeps its proportions. On a 1024x768 screen a 640x272 clip
    // is scaled by 1.6 to a height of 435.2 and placed at y 166.4, so the lower text starts at
    // 601. A picture taller than the screen gets a negative y and runs over both edges equally.
    const float videoHeight = static_cast<float>(m_video->GetClipHeight()) *
                              (screenWidth / static_cast<float>(m_video->GetClipWidth()));
    m_video->SetSize(screenWidth, videoHeight, 0);
    m_video->SetPosition(0.0f, (screenHeight - videoHeight) * 0.5f, 0);
    return true;
}

bool VideoTitles::LoadTitles(const char* path)
{
    if (!path)
        return false;
    // Titles name their pilots by the pilot database's names.
    PilotManager* pilots = Root::GetPilotManager();
    if (pilots != nullptr)
        pilots->LoadPilotXML("DATA\\GAME\\pilots.xml");
    const INIFile file(path);
    int32_t count = file.GetInt("SystemInfo", "titles_count", 0);
    if (count > kMaxTitles)
    {
        LogWarn("VideoTitles::LoadTitles - titles_count %d in %s is above %d, the rest is skipped\n", count,
                path, kMaxTitles);
        count = kMaxTitles;
    }
    // Sections are numbered from 1, and a missing one is passed over without ending the list. A
    // count of zero or less reads nothing.
    for (int32_t i = 1; i <= count; ++i)
    {
        char section[32];
        std::snprintf(section, sizeof(section), "Text%d", i);
        if (!file.HasSection(section))
            continue;
        TitleItem title;
        title.startTime = file.GetFloat(section, "start_time", 0.0f);
        // The key has a double r, and a titles file must spell it the same way or the duration is
        // 0.
        title.duration = file.GetFloat(section, "durration", 0.0f);
        title.text = file.GetString(section, "text", String());
        const String pilotName = file.GetString(section, "pilot_name", String());
        // A name the database lacks gives a title without a pilot; the manager says why.
        if (const GamePilot* pilot =
                pilots != nullptr && !pilotName.IsEmpty() ? pilots->CreatePilot(pilotName.c_str()) : nullptr)
        {
            title.hasPilot = 1;
            // The id is kept instead of the pointer, so ReleaseTitles looks the pilot up again and
            // skips one that is no longer found.
            title.pilot = pilot->GetUniqID();
        }
        m_titles.push_back(std::move(title));
    }
    return true;
}

void VideoTitles::Update(float step)
{
    if (!IsPlaying())
        return;
    m_elapsed += step;
    // Only the next title is tested, so titles should stand in order of start time: with starts of
    // 3.0 and 1.0, the second waits until the tick after the first. The clock isn't reset when a
    // clip loops, so each title comes once.
    if (m_nextTitle < static_cast<int32_t>(m_titles.size()) &&
        m_elapsed >= m_titles[static_cast<size_t>(m_nextTitle)].startTime)
    {
        // A pilot speaks his title; the others are subtitles in the lower band.
        const TitleItem& title = m_titles[static_cast<size_t>(m_nextTitle)];
        if (GameVideoWindow* window = TheVideoWindow())
        {
            if (title.hasPilot != 0)
                window->ShowTitle(title.pilot, title.text, title.duration, String());
            else
                window->ShowClipText(title.text, title.duration, false);
        }
        // Counted even when the window is closed, so a title due at that moment is dropped, not
        // shown late.
        ++m_nextTitle;
    }
}

bool VideoTitles::IsPlaying() const
{
    return m_video && m_video->IsPlaying();
}

void VideoTitles::Stop()
{
    // Pops only if the video mode is on top, since PlayDescription also calls Stop when nothing
    // has been played yet.
    if (GameInterface* face = Root::Find<GameInterface>())
        face->GetModes().PopIfTop(kModeVideo);
    m_playing = 0;
    m_video.reset();
    m_background.reset();
    ReleaseTitles();
}

void VideoTitles::ReleaseTitles()
{
    // The pilots the titles made live only for them.
    for (const TitleItem& title : m_titles)
    {
        if (GamePilot* pilot = title.hasPilot != 0 ? PilotManager::FindPilotByUID(title.pilot) : nullptr)
            pilot->Kill();
    }
    m_titles.clear();
}
