/*
 * The installer module as the core's host: messages are its dialogs, the
 * password is asked for in its own dialog, files are written where the
 * script's destination says.
 */
#include "shell/module_host.h"

#include <string.h>

#include "extract/extract.h"
#include "extract/fatal.h"
#include "extract/host.h"
#include "script/install_state.h"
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
    } else if (messageNumber == MESSAGE_DAMAGED_VOLUME) {
        before = TEXT_DAMAGED_VOLUME_BEFORE;
        after = TEXT_DAMAGED_VOLUME_AFTER;
    }
    message[0] = 0;
    Append(message, sizeof message, before);
    Append(message, sizeof message, modulePath);
    Append(message, sizeof message, after);
    MessageBoxA(mainWindow, message, STARTUP_CAPTION, MB_OK | MB_ICONEXCLAMATION);
}

/* 8: the out-of-memory dialog; 71 to 73: a message box naming the volume. */
static void ShowFatalMessage(int messageNumber)
{
    if (messageNumber == MESSAGE_OUT_OF_MEMORY)
        OpenNamedDialog(DIALOG_OUT_OF_MEMORY);
    else if (messageNumber >= MESSAGE_NO_VOLUME_NAME && messageNumber <= MESSAGE_DAMAGED_VOLUME)
        ShowVolumeMessage(messageNumber);
}

/* The main window's end releases what only the module holds. */
static void EndModule(int)
{
    if (mainWindow)
        DestroyWindow(mainWindow);
}

/* The name of the file being written goes into the script's control. */
static void ShowEntryName(const char *entryName)
{
    if (progressControl)
        SendMessageA(progressControl, WM_SETTEXT, 0, (LPARAM)entryName);
}

static const CoreHost moduleHost = {
    OpenNamedDialog, AskForPassword, ShowFatalMessage, EndModule,
    CreateOutputFile, CreateFolderEntry, ShowEntryName, 0,
};

void UseModuleHost()
{
    coreHost = &moduleHost;
}
