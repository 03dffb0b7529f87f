#pragma once
// The battle camera's modes: which controller the camera manager runs (free,
// follow, chase, view, none, or the strategic map's), the objects the camera
// looks at and the distance it keeps from them, a peek at some objects that can
// be taken back, turning the camera at the screen edges and with the arrow keys,
// and the camera's part of a saved interface.

#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "interface/GameObjectRefIterator.h"

#include <cstdint>
#include <memory>

class CameraController;
class CameraManager;
class GameObject;
class StreamIn;
class StreamOut;
template <class T> class IndexedList;

enum CameraMode : int32_t
{
    kCameraNone = 0,
    kCameraFree = 1,
    kCameraFollow = 2,
    kCameraChase = 3,
    kCameraToEnemy = 4,
    kCameraView = 5,
    kCameraMap = 6,
};

struct CameraModeRecord
{
    int32_t mode;
    char caption[64];
};

// The modes and their caption keys.
extern const CameraModeRecord CameraModeTable[6];

// The caption key of the mode; empty for a number the table does not hold.
const char* GetCameraModeName(int32_t mode);

// Azimuth in [0, 2pi) and elevation (the angle from +Y) of a direction.
float DirectionAzimuth(const Vector3& direction);
float DirectionElevation(const Vector3& direction);

class CameraModeController
{
public:
    CameraModeController() = default;
    // Drops the targets and gives a peek's controller back.
    ~CameraModeController();
    CameraModeController(const CameraModeController&) = delete;
    CameraModeController& operator=(const CameraModeController&) = delete;

    // Switches to the mode; 6 is refused, and a target mode without a live target becomes 1.
    // Callers without a rotation pass false and the identity.
    void SetCameraMode(int32_t mode, float blend, bool hasRotation, const Quaternion& rotation);
    void SetFreeMode(float blend) { SetCameraMode(kCameraFree, blend, false, Quaternion::kIdentity); }
    // Follow from the modes without targets, else free.
    void ToggleFocus(float blend);
    // Follow, chase and view in turn; nothing from the modes without targets or without targets.
    void NextMode(float blend);
    // Only the strategic map's showing and hiding call these.
    void EnterMapMode();
    void LeaveMapMode() { m_mode = m_modeBeforeMap; }
    int32_t GetMode() const { return m_mode; }
    int32_t GetModeBeforeMap() const { return m_modeBeforeMap; }

    // The targets become exactly the object (the list's objects), and the mode the follow mode
    // from the modes without targets, else stays; nothing for null or an empty list.
    void SetTarget(GameObject* object, float blend, bool hasRotation, const Quaternion& rotation);
    void SetTargets(const IndexedList<GameObject>& objects, float blend, bool hasRotation,
                    const Quaternion& rotation);
    // Removes the object from the targets and switches again at once; a target mode left without
    // targets falls back to free. False when it is no target; a dead target is still found.
    bool RemoveTarget(GameObject* object);
    // Drops every target and ends a peek at once.
    void ClearTargets();
    // Removes the dead and empty entries.
    void PurgeTargets();
    // The object's place among the targets, -1 when none; dead entries met are let go.
    int32_t IndexOfTarget(GameObject* object);
    bool HasTarget(GameObject* object) { return IndexOfTarget(object) >= 0; }
    // The first live target; dead entries met are let go.
    GameObject* GetFirstTarget();
    int32_t GetTargetCount() const { return static_cast<int32_t>(m_targets.size()); }
    // Between the camera and its camera target; 0 without either.
    float GetTargetDistance() const;
    float GetFocusDistance() const { return m_focusDistance; }
    // The orbit's angles and distance within its limits, when an orbit camera has a target.
    void SetFollowAngles(float azimuth, float elevation, float distance);

    // A look at the objects of the list that are in play, keeping mode and targets; the
    // current controller waits for EndPeek.
    void PeekAt(const IndexedList<GameObject>& objects, float blend);
    void EndPeek(float blend, bool mapShown);
    bool IsPeeking() const { return m_peeking != 0; }

    // The arrow keys' turning of this tick, applied by the next Update.
    void SetSpeeds(float horizontal, float vertical)
    {
        m_horizontalSpeed = horizontal;
        m_verticalSpeed = vertical;
    }
    // Once per tick: the edges, the speeds, a lost target, the debug deletion.
    void Update();
    // An orbit around the object's place along the special movie's keys; nothing without one.
    void PlayDeathCamera(GameObject* object);

    bool Save(StreamOut& out);
    bool Load(StreamIn& in);
    // Switches to the loaded mode around the loaded camera; true.
    bool RestoreAfterLoad();
    int32_t GetPendingMode() const { return m_pendingMode; }

private:
    // The mode without the strategic map: hiding the map puts the mode before it back.
    void HideMap();
    // Reads main.ini's focus bounds on first use.
    void ReadFocusBounds();
    void MakeController(int32_t mode, const IndexedList<GameObject>& live, float blend, bool hasRotation,
                        const Quaternion& rotation);
    // Switches after new targets as SetTarget says.
    void SwitchForNewTargets(float blend, bool hasRotation, const Quaternion& rotation);
    void SteerAtEdges();
    void ApplySpeeds();

    std::unique_ptr<CameraController> m_savedController;
    int32_t m_peeking = 0;
    int32_t m_mode = kCameraNone;
    int32_t m_modeBeforeMap = kCameraNone;
    int32_t m_pendingMode = kCameraNone;
    Vector3 m_loadedPosition;
    GameObjectRefList m_targets;
    float m_focusDistance = 0.0f;
    float m_horizontalSpeed = 0.0f;
    float m_verticalSpeed = 0.0f;
    int32_t m_atEdge = 0;
    int32_t m_horizontalStop = 0;
    int32_t m_verticalStop = 0;
    float m_startAzimuth = 0.0f;
    float m_startElevation = 0.0f;
    bool m_boundsRead = false;
    float m_minFocus = 0.0f;
    float m_maxFocus = 0.0f;
};
