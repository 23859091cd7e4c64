/*
 * The extraction driver: walks every entry and writes, decodes or skips it.
 */
#ifndef QEL_EXTRACT_EXTRACT_H
#define QEL_EXTRACT_EXTRACT_H

#include <stdio.h>

#include "platform/platform.h"

enum {
    PASSWORD_EDIT_ID = 200,
    PASSWORD_NAME_ID = 201,
};

/* The output file being written; null when none is open. */
extern FILE *OutputStream;

/* Closes the output file and removes it; what its name named stays. */
void DropOutputFile();

/*
 * Walks every entry, writing the selected ones under destinationFolder.
 * Returns 1 when every selected entry was written, 0 after a failure
 * (exitStatus tells which; the last failure wins).
 */
int ExtractFiles();

/*
 * The module's password dialog: asks for the password of the current entry
 * (entryName) in its own modal dialog, owned by the main window.
 */
int AskForPassword();

INT_PTR CALLBACK PasswordDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

#endif
