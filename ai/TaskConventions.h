#pragma once
// The building blocks the strategies and composite tasks share: the test for
// a lost target, the gap to a target's surface, the timed random enemy search
// and the records of the helper lines that show a strategy's order.

#include "core/GameObjectRef.h"

class BaseCarcass;
class PilotServices;
class ShipCarcass;
class StreamIn;
class StreamOut;
class Task;

// The carcass a target reference holds (a dead one is let go of first); null for none or for an
// object that is no carcass.
BaseCarcass* GetTargetCarcass(GameObjectRef& target);

// Lost when the task is not attached, holds no target, the target died (the reference lets go) or
// the ship cannot see it.
bool IsTargetLost(const Task& task, GameObjectRef& target);

// The distance between the ship's and the target's centres less half of each one's size; 0 without
// a target or when the task is not attached.
float GetGapToTarget(const Task& task, GameObjectRef& target);

// At most once per AI.ini "enemySearchFrequency" seconds of the AI's clock (kept in
// lastSearchTime): a random ship among the enemies within the chase distance. Null when it is not
// time yet, for the player's mothership, when none is found and when the pick is no ship.
ShipCarcass* SearchEnemy(PilotServices& services, float& lastSearchTime);

// The records of a strategy's two helper lines, written as lines never set (the battle screen's
// pointer and the strategic map's), and read over on load: false when the stream is short.
bool SaveUnsetHelperLines(StreamOut& out);
bool SkipHelperLines(StreamIn& in);
