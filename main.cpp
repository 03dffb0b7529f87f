// Kestrane: the program's entry.
#include "core/Log.h"
#include "core/VFS.h"
#include "game/CrashLog.h"
#include "game/Game.h"
#include "game/GameCommandLine.h"
#include "game/Root.h"
#include "game/StartUpFailure.h"
#include "platform/MessageBox.h"
#include "platform/ProgramFolder.h"

int main(int argc, char** argv)
{
    // The program also shows its own message boxes, each in a process of its own.
    if (const std::optional<int> boxStatus = Platform::RunAsMessageBox(argc, argv))
        return *boxStatus;
    // Every disk path of the game is relative to the program folder.
    if (!Platform::EnterProgramFolder())
        return 1;
    const String commandLine = BuildCommandLine(argc, argv);
    // A fatal fault writes its log entry and then ends the program as it would without it.
    InstallCrashLog();

    // The file system is made before the log and the root and goes after them.
    std::unique_ptr<VFS> vfs = CreateVFS();
    // What an earlier run, ended in the middle of writing a file, left behind.
    vfs->RemoveStaleTemporaryFiles();
    if (!LogOpen(kLogFileName))
        ReportUnwritableLog(kLogFileName);
    vfs->LogRefusedArchives();
    CreateRoot();
    Game* game = Root::GetGame();
    int status = 0;
    if (game && game->InitApplication(commandLine.c_str()))
    {
        game->MainLoop();
        status = game->GetExitStatus();
    }
    else
        status = ReportFailedStartUp();
    // The settings and profiles are written as the root goes.
    const int32_t failedWrites = vfs->GetFailedWrites();
    DeleteRoot();
    if (vfs->GetFailedWrites() != failedWrites)
        status = ReportLostSettings();
    LogClose();
    vfs.reset();
    return status;
}
