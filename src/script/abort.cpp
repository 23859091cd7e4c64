#include "script/commands.h"

#include "extract/fatal.h"
#include "script/tokens.h"
#include "shell/run_state.h"
#include "ui/dialogs.h"

/*
 * Ends the installation: sets quitting (from now on every command line any
 * running block reaches aborts too, closing the dialogs from the innermost
 * outward), stops the fade, drops the variables, ends the block's dialog and
 * destroys the main window, then deletes the fonts. The run's status becomes
 * 255 too, so that an installation stopped in one of the script's own
 * dialogs (which end without the named-dialog exit) is never reported to the
 * caller as one that ran to its end.
 */
void Abort(BlockContext *block)
{
    HWND window = block->window;
    int isDialog = window && window != mainWindow;
    quitting = 1;
    exitStatus = EXIT_ABORTED;
    StopFade();
    if (isDialog)
        ReleaseDialogName(window);
    ReleaseVariables();
    if (isDialog)
        EndDialog(window, 0);
    block->window = 0;
    if (mainWindow)
        DestroyWindow(mainWindow);
    DeleteFonts();
}
