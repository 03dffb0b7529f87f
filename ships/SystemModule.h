#pragma once
// The base of every system module (radars, shields, cloaks, engines, repairers,
// jammers and the rest): the kind of module that fills a ship's systems array
// and hangs on one of the ship's virtual SYSTEM points. No system module is
// made from this class itself.

#include "ships/BaseModule.h"

class SystemModule : public BaseModule
{
public:
    explicit SystemModule(const char* name) : BaseModule(name) {}

    static const ClassID& GetStaticClassID();
    const ClassID& GetClassID() const override { return GetStaticClassID(); }
    // True for SystemModule and its ancestors (BaseModule, AbstractModule, GameObject).
    bool IsKindOf(const ClassID& id) const override;
};
