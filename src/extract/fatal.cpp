#include "extract/fatal.h"

#include "extract/host.h"
#include "extract/run_state.h"
#include "platform/platform.h"

/* The message first, while everything is intact; then the release, so
   that no host can end with streams open or the password in memory. */
void FatalExit(int messageNumber, int exitCode)
{
    coreHost->showFatal(messageNumber);
    ReleaseRun(RELEASE_BUFFERS | RELEASE_STREAMS);
    coreHost->endProcess(exitCode);
    ExitProcess((UINT)exitCode);
}
