/*
 * The run-wide state every layer shares, declared in this one place: the
 * current volume's path, the destination, the password, the status a
 * normal end reports, the stop, and the module's instance, main window and
 * program-group conversation. Each layer above keeps what only it needs and
 * resets it in its own reset, which calls the one below (ResetRunState is
 * the bottom of that chain).
 */
#ifndef QEL_RUN_RUN_STATE_H
#define QEL_RUN_RUN_STATE_H

#include <stdint.h>

#include "platform/platform.h"

enum {
    /* A path holds at most 259 characters, which in UTF-8 take up to four
       bytes each; the script's other lengths count characters too. */
    PATH_CHARACTERS = 259,
    PATH_SIZE = PLATFORM_PATH_SIZE,
    PASSWORD_SIZE = 128, /* bytes: the cipher's key is made of them */
};

/* The executable's path at start-up, later the current volume's. */
extern char modulePath[PATH_SIZE];
/* Empty means the current directory; otherwise ends in a backslash or a colon. */
extern char destinationFolder[PATH_SIZE];
extern char passwordBuffer[PASSWORD_SIZE];
/* The last failure that did not end the run (1 or 3), else 0. */
extern int exitStatus;
/* Set once the installation is being stopped: every script line aborts. */
extern int quitting;

/* The module's instance and its hidden main window (null outside the module). */
extern HINSTANCE appInstance;
extern HWND mainWindow;
extern HBRUSH dialogBrush;
extern DWORD ddeInstance;
extern HCONV ddeConversation;
/* Set once the run has connected to the program-group server or failed
   to: it is asked for only when the program menu needs it. */
extern int groupServerAsked;
extern DWORD scriptStartTime;
extern int idleRedrawDone;

/* Everything above back to its state before a run; the password wiped. */
void ResetRunState();

void WipePassword();

#endif
