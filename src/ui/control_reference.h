/*
 * Arguments of the dialog commands: control references ("$" and a control
 * identifier) and colours.
 */
#ifndef QEL_UI_CONTROL_REFERENCE_H
#define QEL_UI_CONTROL_REFERENCE_H

#include "platform/platform.h"

struct BlockContext;

/* 1 when the token is a control reference (begins with "$"). */
int IsControlReference(const char *token);

/* The control a reference names in window; identifier 0 names the window itself. */
HWND ReferencedWindow(HWND window, const char *reference);

/* Red, green and blue from tokens first to first + 2, the low 8 bits of each. */
COLORREF ColourOfTokens(BlockContext *block, int first);

#endif
