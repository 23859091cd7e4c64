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

/*
 * Set by the qel tool's test command: entries that would be written are
 * decoded and their CRC compared, but nothing is created on disk. The
 * installer never sets it.
 */
extern int testMode;

void ExtractFiles();

/*
 * Asks for the password of the current entry (entryName) while none is set.
 * The module shows its password dialog; the qel tool asks on the terminal.
 */
void AskForPassword();

INT_PTR CALLBACK PasswordDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

#endif
