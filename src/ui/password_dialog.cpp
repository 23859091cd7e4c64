#include "ui/password_dialog.h"

#include "archive/entry.h"
#include "run/host.h"
#include "run/run_state.h"
#include "ui/answers.h"
#include "ui/dialogs.h"

/* Shows the entry's name; the edit field starts empty. The script's
   initialisation block runs, for the texts in the user's language; its
   buttons stay the program's. */
static INT_PTR OnInitDialog(HWND dialog)
{
    passwordDialog = dialog;
    SetDlgItemTextA(dialog, PASSWORD_NAME_ID, entryState.entryName);
    char *copy = CopyDialogName(DIALOG_PASSWORD, DIALOG_MESSAGE);
    if (copy) {
        SetWindowLongPtrA(dialog, GWLP_USERDATA, (LONG_PTR)copy);
        RunDialogBlock(dialog, 0);
        /* a CloseDialog or Abort there has released it already */
        ReleaseDialogName(dialog);
    }
    return 1;
}

/* OK takes the typed password (at most 127 characters); Cancel leaves the
   buffer as it was, empty. */
static INT_PTR OnCommand(HWND dialog, WPARAM wParam)
{
    switch (LOWORD(wParam)) {
    case IDOK:
        GetDlgItemTextA(dialog, PASSWORD_EDIT_ID, passwordBuffer, PASSWORD_SIZE);
        EndDialog(dialog, 1);
        return 1;
    case IDCANCEL:
        EndDialog(dialog, 0);
        return 1;
    }
    return 0;
}

/* Non-zero when the message was handled. */
INT_PTR CALLBACK PasswordDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    switch (message) {
    case WM_INITDIALOG:
        return OnInitDialog(dialog);
    case WM_COMMAND:
        return OnCommand(dialog, wParam);
    }
    return 0;
}

/* The module asks in its own modal dialog, owned by the dialog the
   extraction runs in, as its messages are: that one waits meanwhile. */
int AskForPassword()
{
    HWND owner = currentDialog ? currentDialog : mainWindow;
    INT_PTR answer = PlatformDialogBox(appInstance, DIALOG_PASSWORD, owner, PasswordDialogProc, 0);
    passwordDialog = 0;
    if (answer == -1)
        return PASSWORD_UNAVAILABLE;
    return answer == 1 ? PASSWORD_GIVEN : PASSWORD_DECLINED;
}
