/* The installer's windows keep painting and their timers tick while it
   extracts or waits for a program: what is waiting is dispatched. */
#include "platform/platform.h"

void PlatformDispatchWaiting(HWND dialog)
{
    MSG message;
    while (PeekMessageA(&message, 0, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            PostQuitMessage((int)message.wParam);
            return;
        }
        if (dialog && IsDialogMessageA(dialog, &message))
            continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

/* Waits for the process while dispatching; should the wait itself fail,
   the process's end is still waited for. */
void PlatformWaitForProgram(HANDLE process, HWND dialog)
{
    for (;;) {
        DWORD woken = MsgWaitForMultipleObjects(1, &process, FALSE, INFINITE, QS_ALLINPUT);
        if (woken == WAIT_OBJECT_0 + 1) {
            PlatformDispatchWaiting(dialog);
            continue;
        }
        if (woken != WAIT_OBJECT_0)
            WaitForSingleObject(process, INFINITE);
        return;
    }
}
