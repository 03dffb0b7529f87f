#pragma once
// The common base of every registered class: it can save itself and tell its class.

#include "core/ClassInfoSource.h"
#include "core/Serializable.h"
#include "core/UniqID.h"

class SerializableObject : public Serializable, public ClassInfoSource
{
public:
    // The end of every class's IsKindOf chain: false.
    bool IsKindOf(const ClassID& id) const override;
    // The object's UniqID; game objects override it, 0 for the others.
    virtual UniqID GetUniqID() const { return UniqID(); }

    // Reads 4 bytes and checks them against the separator; false without a message when they
    // cannot be read, false with a logged message naming the class when they differ.
    bool ReadSeparator(StreamIn& in) const;
};
