#pragma once
// The developer starts: with main.ini "StartGame" off, the level loading runs
// these instead of a level's scripts, then enters the level loaded directly.

// The AI tests, then each developer level that main.ini [START_OPTION] asks for, in a fixed order.
void RunTestModes();
// Runs "DATA\Scripts\MapInitialization.script", then the ship measures when
// "DATA\AI\AItests.ini" [Ship measures] "measure" is set.
void RunAITests();
// Writes "shipTTX.txt": for every mesh of "DATA\OBJECT\", its size and masses; no file without
// meshes.
void ShipMeasures();
