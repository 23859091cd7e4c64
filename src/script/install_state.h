/*
 * State of the installation commands that the extraction driver reads.
 */
#ifndef QEL_SCRIPT_INSTALL_STATE_H
#define QEL_SCRIPT_INSTALL_STATE_H

#include "platform/platform.h"

/* Empty means the current directory; otherwise ends in a backslash or a colon. */
extern char destinationFolder[260];
extern int extractionRunning;
extern HWND progressControl;

#endif
