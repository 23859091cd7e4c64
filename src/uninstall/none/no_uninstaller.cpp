/*
 * The uninstall interface of a module built without the uninstaller, for
 * installers whose script places none: qel joins such a script to this
 * smaller module. Without a record of its own it never acts as an
 * uninstaller, and an Uninstaller line (a script joined to it by hand)
 * places nothing and says so in the log.
 */
#include "run/run_log.h"
#include "uninstall/uninstall.h"

int32_t ownModuleSize;

void FinishInstallRecord()
{
}

int UninstallRecordBeside()
{
    return 0;
}

int NamedAsUninstaller()
{
    return 0;
}

int Uninstall()
{
    return 0;
}

int FinishUninstallerRemoval(const char *)
{
    return 0;
}

void Uninstaller(BlockContext *)
{
    LogLine("uninstaller not placed", "this installer's module carries no uninstaller");
}
