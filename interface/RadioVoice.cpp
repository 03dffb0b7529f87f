/*
 * Holds one voice stream at a time and leaves opening, starting, asking after and closing it to
 * the sound manager. Play, Close and the queries share m_stream, where null means no voice. The
 * end function's name is kept apart from the stream, so closing the voice does not call or forget
 * it.
 */
#include "interface/RadioVoice.h"

#include "audio/SoundManager.h"
#include "audio/SoundStream.h"
#include "forces/GamePlayer.h"
#include "game/Root.h"
#include "script/ScriptParam.h"
#include "interface/HullKinds.h"

#include <cstring>

bool RadioVoice::Play(const char* key)
{
    // Comes before the checks, so a refused key also ends the voice that was playing.
    Close();
    SoundManager* sound = Root::Find<SoundManager>();
    if (sound == nullptr || key == nullptr || std::strpbrk(key, "/\\") != nullptr || std::strstr(key, "..") != nullptr)
        return false;
    m_stream = sound->OpenMusicStream(GetLevelSoundPath(key).c_str());
    if (m_stream == nullptr)
        return false;
    sound->PlayMusicStream(m_stream);
    return true;
}

void RadioVoice::Close()
{
    if (m_stream == nullptr)
        return;
    if (SoundManager* sound = Root::Find<SoundManager>())
        sound->CloseMusicStream(m_stream);
    // Forgotten even without a sound manager, so no later call uses the old pointer.
    m_stream = nullptr;
}

bool RadioVoice::IsPlaying() const
{
    SoundManager* sound = Root::Find<SoundManager>();
    return m_stream != nullptr && sound != nullptr && sound->IsMusicStreamPlaying(m_stream);
}

float RadioVoice::GetLength() const
{
    return m_stream != nullptr ? m_stream->GetLength() : 0.0f;
}

void RadioVoice::RunEndFunction()
{
    if (m_endFunction.IsEmpty())
        return;
    const String function = m_endFunction;
    m_endFunction = String();
    ScriptParam call(function.c_str(), 0, 1);
    call.Execute();
}

void AddPlayerHistoryLine(const String& line)
{
    if (GamePlayer* player = FindGamePlayer())
        player->GetTextHistory().AddLine(line);
}
