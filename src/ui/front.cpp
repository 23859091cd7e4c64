/*
 * Brings the current dialog back to the front on a timer while another process's window, or none,
 * is there. The tick count limits how long, and starting again refills it.
 */
#include "ui/front.h"

#include "run/run_state.h"
#include "ui/dialogs.h"

static int ticksLeft;

void KeepInFront()
{
    ticksLeft = FRONT_TICKS;
    SetTimer(mainWindow, FRONT_TIMER_ID, FRONT_PERIOD, 0);
}

void StopKeepingInFront()
{
    if (ticksLeft)
        KillTimer(mainWindow, FRONT_TIMER_ID);
    ticksLeft = 0;
}

void FrontStep()
{
    HWND front = GetForegroundWindow();
    DWORD process = 0;
    if (front)
        GetWindowThreadProcessId(front, &process);
    /* a window that went may leave no window in front at all */
    if ((!front || process != GetCurrentProcessId()) && currentDialog != mainWindow && IsWindow(currentDialog))
        SetForegroundWindow(currentDialog);
    // 20 ticks of 200 ms make about 4 seconds.
    if (--ticksLeft <= 0)
        StopKeepingInFront();
}
