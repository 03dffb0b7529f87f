#pragma once
// The base of everything fitted to a ship: weapons, system modules, quest
// objects, rescue pods. It adds the rule of which hulls may carry it (its
// attach type), the record of where it hangs while fitted, and the receiver
// through which its ship hands it the AI commands whose type bits it accepts.
//
// Save record: the game-object record, then the attach type (int32).

#include "ai/FlagSet.h"
#include "ships/AbstractModule.h"

class Command;
class LimitedUseModule;
class ModuleAttachInfo;
class ShipCarcass;

// Which hulls accept a module.
enum AttachType : int32_t
{
    ALL_SHIPS = 0,
    NOT_ALLOWED = 1,
    ONLY_FIGHTER = 2,
    ONLY_BIGSHIP = 3,
};

// The word table of the "attach_type" text; no word at all means ONLY_FIGHTER.
std::span<const WordValue> GetAttachTypeWords();

class BaseModule : public AbstractModule
{
public:
    // Not fitted, attach type ALL_SHIPS until a description says otherwise.
    explicit BaseModule(const char* name);
    // A module deleted while it is fitted (the layers deleting every object at shut-down) lets
    // its attachment record know, so the record never reaches for it again.
    ~BaseModule() override;

    static const ClassID& GetStaticClassID();
    const ClassID& GetClassID() const override { return GetStaticClassID(); }
    bool IsKindOf(const ClassID& id) const override;

    // The game-object record, then the attach type; false at the first failure.
    bool SaveState(StreamOut& out) override;
    bool LoadState(StreamIn& in) override;
    // Restores full hit points on the live module first, then saves as SaveState does.
    bool MinimalSaveState(StreamOut& out) override;
    bool MinimalLoadState(StreamIn& in) override { return BaseModule::LoadState(in); }

    // Takes the technology and the attach-type words once the variables are read; true.
    bool OnLoaded(const XML::XMLElement& element) override;
    // The variables' defaults restored, or copied from another object's, as the stored variables
    // do; the ship the module hangs on is told, as of every other change of its values.
    void RestoreDefault() override;
    void AssignFrom(const StoredVariable& other) override;
    // Forgets where it hung before it goes to the trash.
    void MoveToTrash() override;

    // Non-zero when the module shows a mesh of its own at its reference point.
    virtual int32_t HasAttachMesh() const { return 0; }
    // False for modules only a big ship can use.
    virtual bool IsUsable() const { return m_attachType != ONLY_BIGSHIP; }
    // The limited-use interface of the modules that have one.
    virtual LimitedUseModule* GetLimitedUse() { return nullptr; }
    // Told when the module is fitted to a ship and when it is taken off; nothing here.
    virtual void OnAttach() {}
    virtual void OnDetach() {}

    // The module's command receiver: its word of accepted type bits; the messages it is handed
    // go to OnCommand, and its save and load are the module's SaveState and LoadState.
    FlagSet& GetReceiver() { return m_receiver; }
    // The module's handling of a command; 0 (not taken) here.
    virtual int OnCommand(Command* /*command*/) { return 0; }

    // Where the module hangs (not owned); null while it is not fitted. A record the module leaves
    // is told, so that its ship no longer counts on hearing of the module's changes.
    void SetAttachInfo(ModuleAttachInfo* attachInfo);
    ModuleAttachInfo* GetAttachInfo() const { return m_attachInfo; }
    // The live ship the module hangs on; null while it is not fitted.
    ShipCarcass* GetShip() const;
    int32_t GetAttachType() const { return m_attachType; }

protected:
    // Tells the record the module hangs on, when it is fitted, that the module died, was let go of or
    // changed a value its ship asks of it (every writer of such a value calls it): the ship then finds
    // again what it found of its modules and works out anew the values it keeps.
    void NoteChanged();
    // The value passed through the mission script's pilot hook of that name (the pilot's handle and
    // the value in, the first result out); the value itself without a ship or a live pilot.
    float CallPilotHook(const char* hook, float value);

private:
    class Receiver final : public FlagSet
    {
    public:
        explicit Receiver(BaseModule& module) : m_module(module) {}
        bool Save(StreamOut& out) override { return m_module.SaveState(out); }
        bool Load(StreamIn& in) override { return m_module.LoadState(in); }
        int OnCommand(Command* command) override { return m_module.OnCommand(command); }

    private:
        BaseModule& m_module;
    };

    Receiver m_receiver{*this};
    ModuleAttachInfo* m_attachInfo = nullptr;
    int32_t m_attachType = ALL_SHIPS;
};
