#pragma once
// The base of every system module (radars, shields, cloaks, engines, repairers,
// jammers and the rest): the kind of module that fills a ship's systems array
// and hangs on one of the ship's virtual SYSTEM points. No system module is
// made from this class itself. Fitted to a ship, a member changes what the ship
// computes (the ship asks it), gives or takes back a bonus on attach and detach,
// or works on the ship in its update; unfitted it does nothing to any ship.
//
// The three limited-use members also carry the LimitedUseModule interface, run
// for their time once activated, then leave their ship and die; a ship placed
// into a hangar hands them CommandPlaceToHangarNotification, which discards a
// used one.

#include "ships/BaseModule.h"

class ShipCarcass;

// The class identity of a system module class: its id (defined with DEFINE_SYSTEM_MODULE) and the
// kind test, which walks up to its parent.
#define SYSTEM_MODULE_CLASS(Parent)                                                                          \
    static const ClassID& GetStaticClassID();                                                                \
    const ClassID& GetClassID() const override                                                               \
    {                                                                                                        \
        return GetStaticClassID();                                                                           \
    }                                                                                                        \
    bool IsKindOf(const ClassID& id) const override                                                          \
    {                                                                                                        \
        return id == GetStaticClassID() || Parent::IsKindOf(id);                                             \
    }

// The registry row, the default-instance creator and the static class id of a member class.
#define DEFINE_SYSTEM_MODULE(Class, Id, ParentId)                                                            \
    namespace                                                                                                \
    {                                                                                                        \
    const ClassRegistrar k##Class##Row(Id, #Class, ParentId);                                                \
    const ClassFactoryRegistrar k##Class##Creator(ClassID(Id), &CreateNew<Class>);                           \
    }                                                                                                        \
    const ClassID& Class::GetStaticClassID()                                                                 \
    {                                                                                                        \
        static const ClassID id(Id);                                                                         \
        return id;                                                                                           \
    }

// What the battle screen asks of a limited-use module: activate it, whether it runs, and its total
// and remaining seconds for the progress it shows.
class LimitedUseModule
{
public:
    virtual void Activate() = 0;
    virtual int IsActivated() = 0;
    virtual float GetTotalTime() = 0;
    virtual float GetRemainingTime() = 0;
    virtual ~LimitedUseModule() = default;
};

class SystemModule : public BaseModule
{
public:
    explicit SystemModule(const char* name) : BaseModule(name) {}

    static const ClassID& GetStaticClassID();
    const ClassID& GetClassID() const override { return GetStaticClassID(); }
    // True for SystemModule and its ancestors (BaseModule, AbstractModule, GameObject).
    bool IsKindOf(const ClassID& id) const override;

    // The layers' game-time pass runs the module's update.
    void UpdatePass2(float dt) override { Update(dt); }
    // The module's work on its ship each tick; nothing here.
    virtual void Update(float /*dt*/) {}

    // The command type bit of CommandPlaceToHangarNotification, which the limited-use members take.
    static constexpr uint32_t kPlaceToHangarBit = 0x8000000;

protected:
    // A limited-use module's end: off its ship, then dead in the trash unless it already is.
    void LeaveShipAndDie();
};
