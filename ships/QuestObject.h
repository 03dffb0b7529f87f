#pragma once
// An item that missions place in holds and ask for: a module with no behaviour
// of its own, described in the module database under the tag "QuestObject".

#include "ships/BaseModule.h"

class QuestObject final : public BaseModule
{
public:
    explicit QuestObject(const char* name = "no_name") : BaseModule(name) { SetVariableName("QuestObject"); }

    static const ClassID& GetStaticClassID();
    const ClassID& GetClassID() const override { return GetStaticClassID(); }
    bool IsKindOf(const ClassID& id) const override;
};
