#include <stdlib.h>

#include "run/fatal.h"
#include "run/host.h"
#include "run/run_state.h"
#include "ui/dialogs.h"
#include "ui/named_dialog.h"

/* Shows one of the program's message dialogs, owned by the current dialog.
   0 when it cannot be shown, else the answer (ANSWER_*) once it ended; an
   installation stopped meanwhile ends the process with exit code 255. */
int OpenNamedDialog(const char *name)
{
    char *copy = CopyDialogName(name, DIALOG_MESSAGE);
    if (!copy)
        return 0;
    INT_PTR result = PlatformDialogBox(appInstance, copy, currentDialog, ScriptDialogProc, (LPARAM)copy);
    /* An Abort in the dialog's initialisation block destroys the main window
       and with it this dialog before it is shown, which the window system
       reports as a dialog not created; Abort has released the name then. */
    if (quitting)
        FatalExit(MESSAGE_NONE, EXIT_ABORTED);
    if (result == -1) {
        free(copy);
        return ANSWER_NONE;
    }
    /* a block of the script that closed it went on */
    return result == 0 ? ANSWER_GO_ON : (int)result;
}
