/*
 * What an installation asks of Windows besides files: a named mutex for
 * the folder it installs into, and the console's interrupts while it can
 * be undone.
 */
#include "platform/platform.h"

#include <string.h>

#include "platform/common/ascii_case.h"

static HANDLE folderMutex;

int PlatformLockFolder(const char *folder, int waitSeconds)
{
    /* one name for the folder however it is written: its letters folded */
    char name[40];
    DWORD hash = 2166136261u;
    for (const char *p = folder; *p; p++)
        if (*p != '\\' || p[1])
            hash = (hash ^ (BYTE)UpperAscii(*p == '/' ? '\\' : *p)) * 16777619u;
    PlatformUnlockFolder();
    wsprintfA(name, "Global\\qel-folder-%08lx", (unsigned long)hash);
    folderMutex = CreateMutexA(0, FALSE, name);
    if (!folderMutex)
        folderMutex = CreateMutexA(0, FALSE, name + 7);
    if (!folderMutex)
        return -1;
    DWORD result = WaitForSingleObject(folderMutex, (DWORD)waitSeconds * 1000);
    if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED)
        return 1;
    CloseHandle(folderMutex);
    folderMutex = 0;
    return 0;
}

void PlatformUnlockFolder()
{
    if (!folderMutex)
        return;
    ReleaseMutex(folderMutex);
    CloseHandle(folderMutex);
    folderMutex = 0;
}

static void (*interruptHandler)(int);
static volatile LONG pendingInterrupt;

/* The console's handler runs in a thread of its own: it only notes the
   event, and gives the run the few seconds a closing console allows. */
static BOOL WINAPI OnConsoleEvent(DWORD event)
{
    InterlockedCompareExchange(&pendingInterrupt, event == CTRL_C_EVENT ? 2 : event == CTRL_BREAK_EVENT ? 21 : 1, 0);
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT)
        Sleep(5000);
    return TRUE;
}

void PlatformDeferInterrupts(void (*handler)(int signalNumber))
{
    if (!interruptHandler != !handler)
        SetConsoleCtrlHandler(OnConsoleEvent, handler != 0);
    interruptHandler = handler;
}

void PlatformCheckInterrupt()
{
    void (*handler)(int) = interruptHandler;
    if (pendingInterrupt && handler) {
        interruptHandler = 0;
        handler((int)pendingInterrupt);
    }
}

void PlatformEndByInterrupt(int)
{
    ExitProcess(0xC000013Au); /* as a console program ended by Ctrl+C */
}

int PlatformFreeSpace(const char *folder, uint64_t *bytes)
{
    ULARGE_INTEGER free;
    if (!GetDiskFreeSpaceExA(folder, &free, 0, 0))
        return 0;
    *bytes = free.QuadPart;
    return 1;
}

int PlatformOwnsFile(const char *)
{
    /* the folder's access rights decide who could have written it */
    return 1;
}
