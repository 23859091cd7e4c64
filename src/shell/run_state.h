/*
 * Run-wide state of the installer and its reset and release.
 */
#ifndef QEL_SHELL_RUN_STATE_H
#define QEL_SHELL_RUN_STATE_H

#include <stdint.h>

#include "platform/platform.h"

enum {
    PATH_SIZE = 260,
    PASSWORD_SIZE = 128,

    RELEASE_BUFFERS = 1,
    RELEASE_STREAMS = 2,
};

extern HINSTANCE appInstance;
extern HWND mainWindow;
extern char modulePath[PATH_SIZE];
extern HBRUSH dialogBrush;
extern DWORD ddeInstance;
extern HCONV ddeConversation;
extern DWORD scriptStartTime;
extern int idleRedrawDone;
extern int quitting;
extern int exitStatus;
extern char passwordBuffer[PASSWORD_SIZE];

void ResetRunState();
void ReleaseRun(int what);
void FreeBuffers();

#endif
