#pragma once
// What a radar a group keeps must offer: its own record, and the carcasses it
// makes visible to the group. A registered class (181) without a create
// function: the concrete radars derive from it and a group's record names
// each by its class id.

#include "core/IndexedList.h"
#include "core/SerializableObject.h"

#include <cstdint>

class BaseCarcass;

class MapRadarInterface : public SerializableObject
{
public:
    ~MapRadarInterface() override = default;

    static const ClassID& GetStaticClassID();
    const ClassID& GetClassID() const override { return GetStaticClassID(); }
    bool IsKindOf(const ClassID& id) const override;

    bool SaveState(StreamOut& out) override = 0;
    bool LoadState(StreamIn& in) override = 0;
    // Every radar answers 1.
    virtual int IsRadar() const { return 1; }
    // Appends the carcasses this radar makes visible to the list.
    virtual void CollectDetected(IndexedList<BaseCarcass>& list) = 0;
};
