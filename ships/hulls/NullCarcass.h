#pragma once
// The holder that puts one module into space as a floating object that can be
// picked up. It has no mesh of its own: it takes its module's mesh, mass and
// short name, shows a sign over itself while the floating-module display is on,
// and stands in the module manager's list of floating holders.
//
// Record: the hull's full record, then the held module's UniqID (0 for none).

#include "core/GameObjectRef.h"
#include "ships/hulls/BaseCarcass.h"
#include "ships/hulls/ObjectSign.h"

class BaseModule;

class NullCarcass : public BaseCarcass
{
public:
    NullCarcass();
    // Leaves the list and kills a module still held.
    ~NullCarcass() override;

    static const ClassID& GetStaticClassID();
    const ClassID& GetClassID() const override { return GetStaticClassID(); }
    bool IsKindOf(const ClassID& id) const override;

    bool SaveState(StreamOut& out) override;
    // Registers the holder when the record and the module reference read.
    bool LoadState(StreamIn& in) override;
    // Leaves the list, hides the sign and takes the held module with it.
    void MoveToTrash() override;

    // Holds the module and takes its mesh, mass and name; false (nothing changed) while a live
    // module is held, and for none.
    bool SetModule(BaseModule* module);
    // The held module; a dead one is let go first.
    BaseModule* GetModule();
    // Lets go of the module and hands it out; its mesh and mass leave the holder. Null for none.
    BaseModule* TakeModule();
    // Enters the module manager's floating list (once) and shows the sign when the display is on.
    void Register();
    void HideSign() { m_sign.DeleteSign(); }
    const ObjectSign& GetSign() const { return m_sign; }

private:
    // Leaves the mesh to its layer's deletion.
    void DiscardMesh();
    void LeaveFloatingList();

    GameObjectRef m_module;
    ObjectSign m_sign;
};
