/*
 * The run state every host of the core shares: the current volume's path,
 * the destination, the password, the status a normal end reports, and the
 * reset and release of the run.
 */
#ifndef QEL_EXTRACT_RUN_STATE_H
#define QEL_EXTRACT_RUN_STATE_H

enum {
    PATH_SIZE = 260,
    PASSWORD_SIZE = 128,

    RELEASE_BUFFERS = 1,
    RELEASE_STREAMS = 2,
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

void ResetRunState();
/* The password is wiped on every call, whatever else is released; an
   entry file being written is removed. */
void ReleaseRun(int what);
void WipePassword();
void FreeBuffers();

#endif
