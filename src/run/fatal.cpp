#include "run/fatal.h"

#include <string.h>

#include "platform/platform.h"
#include "run/host.h"
#include "run/run_log.h"
#include "run/run_state.h"

void (*releaseRun)(int what);

/* The message first, while everything is intact; then the release, so
   that no host can end with streams open or the password in memory. */
void FatalExit(int messageNumber, int exitCode)
{
    coreHost->showFatal(messageNumber);
    WipePassword();
    if (releaseRun)
        releaseRun(RELEASE_BUFFERS | RELEASE_STREAMS);
    coreHost->endProcess(exitCode);
    ExitProcess((UINT)exitCode);
}

int damageQuiet;

void ReportDamage(const char *message)
{
    exitStatus = EXIT_DAMAGED;
    if (!damageQuiet)
        coreHost->showMessage(message);
}

void SetFailureStatus(int status)
{
    if (exitStatus != EXIT_DAMAGED)
        exitStatus = status;
}

void DamagedExit(int messageNumber)
{
    FatalExit(messageNumber, EXIT_DAMAGED);
}

void WriteErrorExit(const char *const *parts)
{
    runEndDetail[0] = 0;
    for (; *parts; parts++)
        strcat(runEndDetail, *parts);
    FatalExit(MESSAGE_END_DETAIL, EXIT_WRITE_ERROR);
}
