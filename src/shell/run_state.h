/*
 * The module's own run-wide state: its instance, the hidden main window,
 * the dialog brush, the program-group conversation and the idle redraw.
 */
#ifndef QEL_SHELL_RUN_STATE_H
#define QEL_SHELL_RUN_STATE_H

#include <stdint.h>

#include "extract/run_state.h"
#include "platform/platform.h"

extern HINSTANCE appInstance;
extern HWND mainWindow;
extern HBRUSH dialogBrush;
extern DWORD ddeInstance;
extern HCONV ddeConversation;
extern DWORD scriptStartTime;
extern int idleRedrawDone;

#endif
