// Kestrane: the program's entry.
#include "platform/ProgramFolder.h"

int main()
{
    // Every disk path of the game is relative to the program folder.
    if (!Platform::EnterProgramFolder())
        return 1;
    return 0;
}
