/*
 * The module's password dialog: the password of the current entry, asked
 * for in its own modal dialog owned by the main window.
 */
#ifndef QEL_UI_PASSWORD_DIALOG_H
#define QEL_UI_PASSWORD_DIALOG_H

#include "platform/platform.h"

enum {
    PASSWORD_EDIT_ID = 200,
    PASSWORD_NAME_ID = 201,
};

/* PASSWORD_GIVEN (passwordBuffer filled), PASSWORD_DECLINED, or
   PASSWORD_UNAVAILABLE when the dialog cannot be shown. */
int AskForPassword();

INT_PTR CALLBACK PasswordDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

#endif
