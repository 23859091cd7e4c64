#include "shell/fatal.h"

#include <string.h>

#include "shell/messages.h"
#include "shell/run_state.h"
#include "ui/named_dialog.h"

/* Appends text to the message, cut at its end rather than past it. */
static void Append(char *message, size_t size, const char *text)
{
    size_t used = strlen(message);
    size_t length = strlen(text);
    if (length > size - 1 - used)
        length = size - 1 - used;
    memcpy(message + used, text, length);
    message[used + length] = 0;
}

/* A failed volume change that no dialog reports: a message box with the
   volume's path and what to do, in the style of the start-up messages. */
static void ShowVolumeMessage(int messageNumber)
{
    static char message[PATH_SIZE + 256];
    const char *before = TEXT_NO_CONTINUATION_BEFORE;
    const char *after = TEXT_NO_CONTINUATION_AFTER;
    if (messageNumber == MESSAGE_NO_VOLUME_NAME) {
        before = TEXT_NO_VOLUME_NAME_BEFORE;
        after = TEXT_NO_VOLUME_NAME_AFTER;
    } else if (messageNumber == MESSAGE_NOT_A_VOLUME) {
        before = TEXT_NOT_A_VOLUME_BEFORE;
        after = TEXT_NOT_A_VOLUME_AFTER;
    }
    message[0] = 0;
    Append(message, sizeof message, before);
    Append(message, sizeof message, modulePath);
    Append(message, sizeof message, after);
    MessageBoxA(mainWindow, message, STARTUP_CAPTION, MB_OK | MB_ICONEXCLAMATION);
}

/* Shows the message first, while everything is intact, then releases the
   run (streams closed, so written data reaches the disk) and ends. */
void FatalExit(int messageNumber, int exitCode)
{
    if (messageNumber == MESSAGE_OUT_OF_MEMORY)
        OpenNamedDialog(DIALOG_OUT_OF_MEMORY);
    else if (messageNumber >= MESSAGE_NO_VOLUME_NAME && messageNumber <= MESSAGE_NO_CONTINUATION)
        ShowVolumeMessage(messageNumber);
    ReleaseRun(RELEASE_BUFFERS | RELEASE_STREAMS);
    if (mainWindow)
        DestroyWindow(mainWindow);
    ExitProcess((UINT)exitCode);
}
