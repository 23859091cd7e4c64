/*
 * The millisecond clock. Headless runs use a virtual clock that moves only
 * when the driver lets time pass or a loop would wait for a timer, so that
 * timed behaviour (fades) runs fast and the same on every run.
 */
#include <time.h>

#include "platform/linux/window_system.h"

static int virtualClock = -1; /* -1: not decided yet */
static DWORD virtualNow = 10000;

static DWORD RealNow(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (DWORD)((uint64_t)t.tv_sec * 1000u + (uint64_t)t.tv_nsec / 1000000u);
}

void QelSetVirtualClock(int on)
{
    virtualClock = on;
}

/* Non-zero when the clock is virtual; decided by the driver on first use. */
int QelVirtualClock(void)
{
    if (virtualClock < 0)
        virtualClock = QelDriverActive();
    return virtualClock;
}

DWORD QelNow(void)
{
    return QelVirtualClock() ? virtualNow : RealNow();
}

/* Moves the virtual clock on; the real clock cannot be moved. */
void QelAdvanceClock(DWORD milliseconds)
{
    if (QelVirtualClock())
        virtualNow += milliseconds;
}

DWORD GetTickCount(void)
{
    return QelNow();
}
