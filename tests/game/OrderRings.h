#pragma once
// The rings an order leaves in the world, read back by the run tests: the ring markers in the
// line layer, and the colour of the one an order has just made.

#include "engine/LayerManager.h"
#include "game/Root.h"
#include "interface/OrderVisuals.h"

#include <algorithm>
#include <vector>

// The ring markers in the line layer that are not on their way out.
inline std::vector<RingMarker*> OrderRings()
{
    std::vector<RingMarker*> rings;
    const Layer* layer = Root::GetLayerManager()->GetLayer(LAYER_LINEOBJECTS);
    for (const LayerLink* link = layer->GetFirstLink(); link != nullptr; link = link->next)
    {
        if (auto* ring = dynamic_cast<RingMarker*>(link->item); ring != nullptr && ring->GetDeleteFlag() == 0)
            rings.push_back(ring);
    }
    return rings;
}

// 'r' or 'g' by the colour of the first ring of the one marker not among those before, '-' for
// none or more.
inline char NewRingColour(const std::vector<RingMarker*>& before)
{
    std::vector<RingMarker*> made;
    for (RingMarker* ring : OrderRings())
    {
        if (std::find(before.begin(), before.end(), ring) == before.end())
            made.push_back(ring);
    }
    if (made.size() != 1)
        return '-';
    made[0]->UpdatePass2(made[0]->GetPeriod());
    const CircleLine* ring = made[0]->GetRing(0);
    if (ring == nullptr)
        return '?';
    const Color colour = ring->GetColor();
    return colour.r > colour.g ? 'r' : 'g';
}
