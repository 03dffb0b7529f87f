// Kestrane: the program's entry.
#include "core/Log.h"
#include "game/Root.h"
#include "platform/ProgramFolder.h"

int main()
{
    // Every disk path of the game is relative to the program folder.
    if (!Platform::EnterProgramFolder())
        return 1;
    CreateVFS();
    LogOpen("LOGfile.txt");
    CreateRoot();
    DeleteRoot();
    LogClose();
    DeleteVFS();
    return 0;
}
