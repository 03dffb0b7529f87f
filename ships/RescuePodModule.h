#pragma once
// The pod that carries an ejected pilot out of a lost fighter. It floats in a
// holder until a cargo beam stores it in a hold or it is destroyed; a pod that
// still holds a pilot when it goes to the trash asks the mission script's
// "Case_RescuePodDestruction" whether the pilot survives (an answer of 1 does).
// A pod deleted without passing the trash (the layers' release at the end of a
// level) lets go of its pilot without asking: pilot and scripts may be gone.
//
// Its short name is always the stored call sign. The pilot's name and call sign
// are also kept as text, so a pod stored by name names its pilot.
//
// Save record: the module's record (its variables hold the two strings too), then
// the pilot's UniqID (int32, 0 for none), the pilot's name and the call sign (each
// an int32 length and its bytes). Minimal record: the module's minimal record only.

#include "core/GameObjectRef.h"
#include "ships/BaseModule.h"

class GamePilot;

class RescuePodModule final : public BaseModule
{
public:
    explicit RescuePodModule(const char* name = "no_name");
    // Lets go of the pilot without asking the scripts.
    ~RescuePodModule() override;

    static const ClassID& GetStaticClassID();
    const ClassID& GetClassID() const override { return GetStaticClassID(); }
    bool IsKindOf(const ClassID& id) const override;

    bool SaveState(StreamOut& out) override;
    // True only when every field read.
    bool LoadState(StreamIn& in) override;
    // The module's minimal record, then a log line naming the pilot; always true.
    bool MinimalSaveState(StreamOut& out) override;
    bool MinimalLoadState(StreamIn& in) override;

    // Asks about the pilot inside, then lets go of him.
    void MoveToTrash() override;

    // Puts the pilot in (null: none), letting go of the previous one. A live pilot gives the pod
    // his call sign and name; none or a dead one empties the name and keeps the call sign.
    void SetPilot(GamePilot* pilot);
    // The live pilot; null when there is none or he died (the reference is let go of).
    GamePilot* GetPilot();
    // The live pilot, after which the pod holds none.
    GamePilot* TakePilot();
    const String& GetPilotName() const { return m_pilotName.Get(); }
    const String& GetCallSign() const { return m_callSign.Get(); }
    // Set the stored texts; the call sign is also the short name.
    void SetPilotName(const char* text) { m_pilotName.Set(text); }
    void SetCallSign(const char* text);

    // Runs "Case_RescuePodDestruction" for a live pilot inside: he survives an answer of 1,
    // otherwise he dies; the pod lets go of him unless he survived.
    void OnDestroyed();

private:
    // The log line of the minimal record.
    void LogMinimal() const;

    StoredString m_pilotName{String()};
    StoredString m_callSign{String()};
    GameObjectRef m_pilot;
};
