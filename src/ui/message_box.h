/*
 * A message where no dialog of the module can be: before the script runs,
 * and the uninstaller's own. A silent run shows no window of any kind: its
 * messages go to standard error, which on Windows is the console the
 * installer was started from when there is one.
 */
#ifndef QEL_UI_MESSAGE_BOX_H
#define QEL_UI_MESSAGE_BOX_H

#include "platform/platform.h"

/* Logs text; writes it to standard output for /CHECK, /LIST and --info,
   which answer there, to standard error in a silent run, and else shows it in a
   message box (caption, icon: MB_ICON*) owned by the main window. */
void ShowMessageBox(const char *caption, const char *text, UINT icon);

#endif
