/* The terminal shows each change as it is made: while the installer works
   or waits for a program, nothing waits to be painted. */
#include "platform/platform.h"

void PlatformDispatchWaiting(HWND)
{
}

void PlatformWaitForProgram(HANDLE process, HWND)
{
    WaitForSingleObject(process, INFINITE);
}
