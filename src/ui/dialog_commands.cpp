#include <stdlib.h>

#include "run/fatal.h"
#include "run/run_state.h"
#include "script/tokens.h"
#include "ui/dialogs.h"
#include "ui/script_commands.h"

/* Runs the dialog named by token 1 modally, owned by the block window (or
   the main window when that is gone); the block waits here until it ends. */
void OpenDialog(BlockContext *block)
{
    StopFade();
    char *copy = CopyDialogName(GetToken(block->line, 1), DIALOG_BY_SCRIPT);
    if (!copy)
        FatalExit(MESSAGE_OUT_OF_MEMORY, EXIT_OUT_OF_MEMORY);
    HWND owner = block->window && IsWindow(block->window) ? block->window : mainWindow;
    /* A dialog that Abort ended in its initialisation block is reported as
       not created (it went with the main window), its name already released. */
    if (PlatformDialogBox(appInstance, copy, owner, ScriptDialogProc, (LPARAM)copy) == -1 && !quitting)
        free(copy);
}

/* Ends the block window's dialog; the block goes on without a window. */
void CloseDialog(BlockContext *block)
{
    StopFade();
    ReleaseDialogName(block->window);
    currentDialog = GetParent(block->window);
    EndDialog(block->window, 0);
    block->window = 0;
}
