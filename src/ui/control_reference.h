/*
 * Control references of the dialog commands: "$" and a control identifier.
 */
#ifndef QEL_UI_CONTROL_REFERENCE_H
#define QEL_UI_CONTROL_REFERENCE_H

#include "platform/platform.h"

/* 1 when the token is a control reference (begins with "$"). */
int IsControlReference(const char *token);

/* The control a reference names in window; identifier 0 names the window itself. */
HWND ReferencedWindow(HWND window, const char *reference);

#endif
