/*
 * The progress bar of the common controls: a range, a position kept inside
 * it and a step, changed by the PBM_ messages with the platform's results.
 * It paints in the system's colours without asking its dialog, as the
 * platform's does; the terminal draws it as a bar of cells with the
 * percentage.
 */
#include "platform/linux/window_system.h"

/* The classes are built in: there is nothing to load. */
BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX *controls)
{
    return controls && controls->dwSize == sizeof *controls;
}

int QelProgressPercent(const struct QelWindow *w)
{
    if (w->high <= w->low)
        return 0;
    return (int)(((long long)(w->position - w->low) * 100) / ((long long)w->high - w->low));
}

/* Moves the bar to a position, kept inside the range; returns the old one. */
static LRESULT SetPosition(HWND window, struct QelWindow *w, long long position)
{
    int old = w->position;
    w->position = (int)(position < w->low ? w->low : position > w->high ? w->high : position);
    if (w->position != old) {
        QelInvalidate(window, 0);
        QelTerminalShowChange(); /* the bar moves while the program is busy */
    }
    return old;
}

/* A new range; returns the old one as two 16-bit halves, as the platform does. */
static LRESULT SetRange(HWND window, struct QelWindow *w, int low, int high)
{
    LRESULT old = MAKELONG(w->low, w->high);
    w->low = low;
    w->high = high;
    SetPosition(window, w, w->position);
    QelInvalidate(window, 0);
    return old;
}

/* A step past either end of the range starts again from the other end. */
static LRESULT StepIt(HWND window, struct QelWindow *w)
{
    long long span = (long long)w->high - w->low, next = (long long)w->position + w->step;
    if (span <= 0)
        next = w->low;
    else if (next > w->high || next < w->low)
        next = w->low + ((next - w->low) % span + span) % span;
    int old = w->position;
    SetPosition(window, w, next);
    return old;
}

LRESULT QelProgressProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    struct QelWindow *w = QelWindowOf(window);
    switch (message) {
    case PBM_SETRANGE:
        return SetRange(window, w, LOWORD(lParam), HIWORD(lParam));
    case PBM_SETRANGE32:
        return SetRange(window, w, (int)wParam, (int)lParam);
    case PBM_GETRANGE:
        if (lParam) {
            ((PBRANGE *)lParam)->iLow = w->low;
            ((PBRANGE *)lParam)->iHigh = w->high;
        }
        return wParam ? w->low : w->high;
    case PBM_SETPOS:
        return SetPosition(window, w, (int)wParam);
    case PBM_DELTAPOS:
        return SetPosition(window, w, (long long)w->position + (int)wParam);
    case PBM_GETPOS:
        return w->position;
    case PBM_SETSTEP: {
        int old = w->step;
        w->step = (int)wParam;
        return old;
    }
    case PBM_STEPIT:
        return StepIt(window, w);
    case WM_PAINT:
        w->textColour = GetSysColor(COLOR_HIGHLIGHT);
        w->backColour = GetSysColor(COLOR_BTNFACE);
        w->paints++;
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}
