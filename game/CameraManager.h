#pragma once
// Moves the game camera. Holds the scene camera and one active controller, and
// every game tick either feeds the player's inputs through five inertia axes
// into the controller, blends the camera from where it was to a newly installed
// controller, or plays the controller's camera path. It also makes the
// controllers and the camera targets for the interface, the movies and the scripts.

#include "core/IndexedList.h"
#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "game/CameraController.h"
#include "game/CameraTarget.h"

#include <array>
#include <cstdint>
#include <memory>

class Camera;
class GameObject;
class ConsoleArg;

// One input axis that keeps moving for a few ticks after its input stops.
struct CameraInertia
{
    static constexpr float kFloatMax = 3.4028235e38f;

    float value = 0.0f;
    float decay = 0.9f;
    float reverse = 0.3f;
    float rangeMin = -kFloatMax;
    float rangeMax = kFloatMax;
    float deadLow = 0.0f;
    float deadHigh = 0.0f;

    // Without input the value decays and stops inside the dead band; an input first cuts a value
    // running the other way by the reverse factor, then adds to it within the range.
    void Update(float input);
    // Each pair is stored lower bound first.
    void SetRange(float a, float b);
    void SetDeadBand(float a, float b);
};

class CameraManager
{
public:
    // The axes, in the order the controller receives them.
    enum Axis : int32_t
    {
        kTurn = 0,
        kTilt = 1,
        kMove = 2,
        kStrafe = 3,
        kZoom = 4,
        kAxisCount = 5,
    };

    enum State : int32_t
    {
        kNone = 0,
        kInertia = 1,
        kBlend = 2,
        kPath = 3,
    };

    // A blend whose duration follows from the distance at the blend speed.
    static constexpr float kBlendByDistance = -1.0f;

    // No camera or controller; the axes decay at 0.85, turn and tilt within main.ini's
    // "CameraInertionMaxRotation".
    CameraManager();
    // Unregisters the console variables.
    ~CameraManager();
    CameraManager(const CameraManager&) = delete;
    CameraManager& operator=(const CameraManager&) = delete;

    // "ui_inertion_rotation", "ui_inertion_move" and "ui_inertion_movetofocus".
    void RegisterConsoleVariables();
    // A write of one of them to the axes from first to last; the value is stored back clamped.
    void TakeInertiaVariable(Axis first, Axis last, ConsoleArg& value);
    // Decay of the axes of one variable (turn and tilt, move and strafe, or zoom), clamped to
    // [0.1, 0.9]; returns the value used.
    float SetInertia(Axis first, Axis last, float decay);

    // The camera the manager moves; it is not owned. The controller is applied to it anew.
    void SetCamera(Camera* camera);
    Camera* GetCamera() const { return m_camera; }
    void SetMaxRotation(float maxRotation);

    // Installs and owns the controller, blending to it for the seconds (0: at once; -1: by
    // distance). True when the blend's duration was computed from the distance.
    bool AttachController(std::unique_ptr<CameraController> controller, float blend);
    // Gives the controller back to the caller, stopping its path or the blend first.
    std::unique_ptr<CameraController> DetachController();
    CameraController* GetController() const { return m_controller.get(); }
    // Plays the controller's path, after a blend of the seconds; false without a playable path.
    bool StartPath(float blend);

    bool IsBlending() const { return m_state == kBlend; }
    bool IsPlayingPath() const { return m_state == kPath; }
    int32_t GetState() const { return m_state; }
    // The controller's position, else the camera's; false with neither.
    bool GetCameraPosition(Vector3& out) const;
    // The target of a target-following controller, else null.
    CameraTarget* GetCameraTarget() const;
    void SetFrozen(bool frozen) { m_frozen = frozen; }
    float GetBlendDuration() const { return m_blendDuration; }
    const CameraInertia& GetAxis(Axis axis) const { return m_axes[axis]; }

    // The five inputs, taken only while the player steers; false (input dropped) otherwise.
    bool SetTurnInput(float value) { return SetInput(kTurn, value); }
    bool SetTiltInput(float value) { return SetInput(kTilt, value); }
    bool SetMoveInput(float value) { return SetInput(kMove, value); }
    bool SetStrafeInput(float value) { return SetInput(kStrafe, value); }
    bool SetZoomInput(float value) { return SetInput(kZoom, value); }

    // Once per game tick, last: inertia, blend or path as the state says.
    void Update(float step);

    // The factories: new controllers and targets that the caller owns until it attaches them.
    static std::unique_ptr<FreeCameraController> CreateFreeController(const Vector3& position,
                                                                      const Quaternion& orientation);
    static std::unique_ptr<MapCameraController> CreateMapController(const Vector3& position,
                                                                    const Quaternion& orientation);
    // A map controller at the eye turned towards the aim point without roll.
    static std::unique_ptr<MapCameraController> CreateMapControllerLookingAt(const Vector3& eye,
                                                                             const Vector3& aim);
    // The target controllers own the target; null without one.
    static std::unique_ptr<TargetCameraController>
    CreateTargetController(std::unique_ptr<CameraTarget> target, const Vector3& position);
    static std::unique_ptr<AsimuthCameraController>
    CreateAsimuthController(std::unique_ptr<CameraTarget> target, float azimuth, float zenith,
                            float distance);
    static std::unique_ptr<ChaseCameraController> CreateChaseController(std::unique_ptr<CameraTarget> target,
                                                                        float azimuthOffset,
                                                                        float zenithOffset,
                                                                        float followFactor);
    // A target following one hull; null for an object that is no hull or has no mesh.
    static std::unique_ptr<CameraTarget> CreateObjectTarget(GameObject* object);
    // A target centred on the hulls of the list that are in play; other entries are skipped.
    static std::unique_ptr<GroupCameraTarget> CreateGroupTarget(const IndexedList<GameObject>& objects);

private:
    bool SetInput(Axis axis, float value);
    // Zeroes the axis values, the inputs and the pending flag.
    void ResetAxes();
    // Starts a blend from the camera's pose (or the controller's without a camera).
    void BeginBlend(float duration);
    void ApplyInertia(float step);
    void UpdateBlend(float step);
    void UpdatePath(float step);

    static constexpr float kBlendSpeed = 50.0f;

    Camera* m_camera = nullptr;
    std::unique_ptr<CameraController> m_controller;
    bool m_inputPending = false;
    std::array<float, kAxisCount> m_inputs{};
    std::array<CameraInertia, kAxisCount> m_axes{};
    float m_blendElapsed = 0.0f;
    float m_blendDuration = kBlendByDistance;
    Vector3 m_blendStartPosition;
    Quaternion m_blendStartRotation;
    bool m_frozen = false;
    int32_t m_state = kNone;
    int32_t m_stateAfterBlend = kInertia;
    bool m_variablesRegistered = false;
    // While a variable is registered: its first call may carry no stored value.
    bool m_registering = false;
};
