#include "shell/fatal.h"

#include "shell/messages.h"
#include "shell/run_state.h"
#include "ui/named_dialog.h"

/* Shows the message first, while everything is intact, then releases the
   run (streams closed, so written data reaches the disk) and ends. */
void FatalExit(int messageNumber, int exitCode)
{
    if (messageNumber == MESSAGE_OUT_OF_MEMORY)
        OpenNamedDialog(DIALOG_OUT_OF_MEMORY);
    ReleaseRun(RELEASE_BUFFERS | RELEASE_STREAMS);
    if (mainWindow)
        DestroyWindow(mainWindow);
    ExitProcess((UINT)exitCode);
}
