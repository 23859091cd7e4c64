/*
 * The hidden main window: its class, its procedure, and the run inside its
 * creation message.
 */
#ifndef QEL_SHELL_MAIN_WINDOW_H
#define QEL_SHELL_MAIN_WINDOW_H

#include "platform/platform.h"

/* Set once the creation message has started the run, so that WinMain can
   tell a finished run from a window that could not be made. */
extern int runStarted;

/* The decoder's buffers, kept for the whole run, and the module's dialogs
   and texts unpacked with them, before anything is shown; ends the process
   when memory is short. */
void AllocateRunBuffers();

/* The class atom, 0 when the class cannot be registered. */
ATOM RegisterMainClass(HINSTANCE instance);

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

#endif
