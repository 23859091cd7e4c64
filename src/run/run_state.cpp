#include "run/run_state.h"

char modulePath[PATH_SIZE];
char destinationFolder[PATH_SIZE];
char passwordBuffer[PASSWORD_SIZE];
int exitStatus;
int quitting;

HINSTANCE appInstance;
HWND mainWindow;
HBRUSH dialogBrush;
DWORD ddeInstance;
HCONV ddeConversation;
int groupServerAsked;
DWORD scriptStartTime;
int idleRedrawDone;

void ResetRunState()
{
    modulePath[0] = 0;
    destinationFolder[0] = 0;
    WipePassword();
    exitStatus = 0;
    quitting = 0;
    mainWindow = 0;
    dialogBrush = 0;
    ddeConversation = 0;
    groupServerAsked = 0;
    scriptStartTime = 0;
    idleRedrawDone = 0;
}

void WipePassword()
{
    volatile char *p = passwordBuffer;
    for (int i = 0; i < PASSWORD_SIZE; i++)
        p[i] = 0;
}
