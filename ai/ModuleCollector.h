#pragma once
// The tractor beam of the player's mothership. While the ship stands level it
// looks for floating module holders and interceptors without a pilot within
// AI.ini "moduleAdsorbtionRadius", draws the nearest one in with a beam and a
// looping beam sound, and takes it on board once the hulls touch. Any other ship
// collects nothing. Not saved.

#include "core/IndexedList.h"

#include <cstdint>
#include <memory>

class BaseCarcass;
class PilotServices;
class RayStripFX;
class Sound3D;

class ModuleCollector
{
public:
    // The beam's look.
    static constexpr uint32_t kBeamColor = 0xFF1111FF;
    static constexpr float kBeamWidth = 0.5f;
    static constexpr int32_t kBeamBlendMode = 3;

    ModuleCollector();
    ~ModuleCollector();
    ModuleCollector(const ModuleCollector&) = delete;
    ModuleCollector& operator=(const ModuleCollector&) = delete;

    void SetServices(PilotServices* services) { m_services = services; }
    // One step of game time; nothing while paused (dt 0) and for any ship but the player's
    // mothership.
    void Process(float dt);
    // The sound stopped and the beam gone; 1.
    int Stop();
    // Of the floating module holders and pilotless interceptors in the list, the nearest to the
    // ship; the first of equally near ones; null for none.
    BaseCarcass* FindNearestCollectable(const IndexedList<BaseCarcass>& list);

    const RayStripFX* GetBeam() const { return m_beam.get(); }
    const Sound3D* GetBeamSound() const { return m_sound.get(); }

private:
    // The beam sound, made on the first pull (most ships never pull anything); null without sound.
    Sound3D* BeamSound();
    void Pull(BaseCarcass& target);
    // Into the player's hold, with its line in the battle screen's log.
    void TakeOnBoard(BaseCarcass& target);

    PilotServices* m_services = nullptr;
    std::unique_ptr<Sound3D> m_sound;
    bool m_soundMade = false;
    int32_t m_soundPlaying = 0;
    std::unique_ptr<RayStripFX> m_beam;
    IndexedList<BaseCarcass> m_near;
};
