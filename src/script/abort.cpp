#include "script/commands.h"

#include "run/fatal.h"
#include "run/run_state.h"
#include "script/script_host.h"
#include "script/tokens.h"

/*
 * Ends the installation: sets quitting (from now on every command line any
 * running block reaches aborts too, closing the dialogs from the innermost
 * outward), drops the variables, and has the host stop the fade, end the
 * block's dialog, destroy the main window and delete the fonts (while an
 * extraction runs, only the dialog: the extraction stops after its current
 * file, and its Extract aborts then). The run's
 * status becomes 255 too, so that an installation stopped in one of the
 * script's own dialogs (which end without the named-dialog exit) is never
 * reported to the caller as one that ran to its end.
 */
void Abort(BlockContext *block)
{
    HWND window = block->window;
    quitting = 1;
    exitStatus = EXIT_ABORTED;
    ReleaseVariables();
    if (scriptHost->abortDialogs)
        scriptHost->abortDialogs(window);
    block->window = 0;
}
