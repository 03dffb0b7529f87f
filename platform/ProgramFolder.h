#pragma once
// The program folder: the folder of the executable, against which every disk
// path of the game resolves.

#include <string>

namespace Platform
{
// The absolute folder of the running executable, without a trailing separator;
// empty when it cannot be found.
std::string GetProgramFolder();
// Makes the program folder the current folder; false when it cannot.
bool EnterProgramFolder();
} // namespace Platform
