/*
 * Defines the module's run-wide variables, zero or null at program start.
 */
#include "shell/run_state.h"

HINSTANCE appInstance;
HWND mainWindow;
HBRUSH dialogBrush;
DWORD ddeInstance;
HCONV ddeConversation;
DWORD scriptStartTime;
int idleRedrawDone;
