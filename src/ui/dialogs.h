/*
 * Script dialogs: the one dialog procedure, the lookup of a dialog's blocks,
 * and the colour and font state the dialog commands keep.
 */
#ifndef QEL_UI_DIALOGS_H
#define QEL_UI_DIALOGS_H

#include "platform/platform.h"

extern HWND currentDialog;        /* owner of dialogs opened by OpenNamedDialog */
extern COLORREF dialogBackground; /* 0: the window system's colours */

INT_PTR CALLBACK ScriptDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

/* 1 when a block of that dialog for commandId (0: initialisation) ran. */
int RunDialogBlock(HWND dialog, int commandId);

/* Stops the fade timer and deletes the fade brush, if they exist. */
void StopFade();

/* Releases the name copy attached to a dialog and clears the attachment. */
void ReleaseDialogName(HWND dialog);

/* Deletes every font SetFont created and empties the font list. */
void DeleteFonts();

/* How a dialog was opened: by the script, or as one of the program's messages. */
enum { DIALOG_BY_SCRIPT = 0, DIALOG_MESSAGE = 1 };

/* A heap copy of a template name with its kind kept after the NUL; null when
   memory is short. The same copy names the template and is attached to the dialog. */
char *CopyDialogName(const char *name, int kind);

/* The kind stored with a name copy. */
int DialogNameKind(const char *copy);

/* The name copy attached to a dialog, or null. */
char *AttachedDialogName(HWND dialog);

/* The identifier of the dialog's default push button, 0 when it has none. */
int DefaultButtonId(HWND dialog);

/* Presses the dialog's default button as a silent run does. */
void AnswerDialogSilently(HWND dialog);

#endif
