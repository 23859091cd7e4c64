/*
 * The named-dialog routine through which every message of the program is
 * shown (the qel tool supplies its own, which writes a line instead).
 */
#ifndef QEL_UI_NAMED_DIALOG_H
#define QEL_UI_NAMED_DIALOG_H

/* 0 when the dialog cannot be shown, else 1 after it ended. Ends the
   process with exit code 255 when the dialog returns after an abort. */
int OpenNamedDialog(const char *name);

#endif
