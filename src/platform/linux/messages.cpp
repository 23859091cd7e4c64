/* The message queue, sending and posting, the quit message and timers. */
#include <string.h>

#include "platform/linux/window_system.h"

struct Timer {
    HWND window;
    UINT_PTR id;
    UINT elapse;
    DWORD due;
    TIMERPROC proc;
};

static MSG queue[QUEUE_SIZE];
static int queueHead, queueCount;
static int quitPosted, quitCode;
static struct Timer timers[TIMER_SLOTS];
static UINT_PTR nextTimerId = 0x7F00;

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (window && !QelWindowOf(window))
        return FALSE;
    if (queueCount == QUEUE_SIZE)
        return FALSE;
    MSG *m = &queue[(queueHead + queueCount++) % QUEUE_SIZE];
    memset(m, 0, sizeof *m);
    m->hwnd = window;
    m->message = message;
    m->wParam = wParam;
    m->lParam = lParam;
    m->time = QelNow();
    return TRUE;
}

void PostQuitMessage(int exitCode)
{
    quitPosted = 1;
    quitCode = exitCode;
}

/* A direct call of the window's procedure, as on the platform's own thread. */
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    struct QelWindow *w = QelWindowOf(window);
    if (!w || !w->proc)
        return 0;
    return w->proc(window, message, wParam, lParam);
}

/* Drops the queued messages of a window that goes away. */
void QelDropMessages(HWND window)
{
    for (int i = 0; i < queueCount; i++) {
        MSG *m = &queue[(queueHead + i) % QUEUE_SIZE];
        if (m->hwnd == window)
            m->message = WM_NULL, m->hwnd = 0;
    }
}

/* A due timer turned into its WM_TIMER message; 0 when none is due. */
static int DueTimer(MSG *msg)
{
    DWORD now = QelNow();
    for (int i = 0; i < TIMER_SLOTS; i++) {
        struct Timer *t = &timers[i];
        if (t->id && (LONG)(now - t->due) >= 0) {
            t->due = now + t->elapse;
            memset(msg, 0, sizeof *msg);
            msg->hwnd = t->window;
            msg->message = WM_TIMER;
            msg->wParam = t->id;
            msg->lParam = (LPARAM)t->proc;
            msg->time = now;
            return 1;
        }
    }
    return 0;
}

/*
 * Takes the next message in the platform's order: posted messages, the
 * quit message, painting, then due timers. PEEK_NONE when nothing waits.
 */
int QelPeekMessage(MSG *msg)
{
    while (queueCount) {
        *msg = queue[queueHead];
        queueHead = (queueHead + 1) % QUEUE_SIZE;
        queueCount--;
        if (msg->message != WM_NULL || msg->hwnd)
            return PEEK_MESSAGE;
    }
    if (quitPosted) {
        memset(msg, 0, sizeof *msg);
        msg->message = WM_QUIT;
        msg->wParam = (WPARAM)quitCode;
        quitPosted = 0;
        return PEEK_MESSAGE;
    }
    HWND invalid = QelFindInvalid();
    if (invalid) {
        memset(msg, 0, sizeof *msg);
        msg->hwnd = invalid;
        msg->message = WM_PAINT;
        return PEEK_MESSAGE;
    }
    return DueTimer(msg) ? PEEK_MESSAGE : PEEK_NONE;
}

/* Waits for the next message of any window; FALSE for WM_QUIT. */
BOOL GetMessageA(MSG *msg, HWND window, UINT filterMin, UINT filterMax)
{
    (void)window;
    (void)filterMin;
    (void)filterMax;
    while (QelPeekMessage(msg) == PEEK_NONE)
        QelWaitForInput(qelModalDepth ? qelModalStack[qelModalDepth - 1] : 0);
    return msg->message != WM_QUIT;
}

/* Characters arrive as WM_CHAR already; nothing to translate. */
BOOL TranslateMessage(const MSG *msg)
{
    (void)msg;
    return FALSE;
}

LRESULT DispatchMessageA(const MSG *msg)
{
    if (msg->message == WM_TIMER && msg->lParam) {
        ((TIMERPROC)msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, QelNow());
        return 0;
    }
    if (msg->message == WM_PAINT) {
        QelPaint(msg->hwnd);
        return 0;
    }
    if (msg->message == QEL_WM_FOCUS || msg->message == QEL_WM_TYPE) {
        QelDeliverInput(msg);
        return 0;
    }
    return SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

/*
 * Starts or restarts a timer. A window's timer is known by its id; a timer
 * without a window gets a fresh id. Returns the id, 0 when none is free.
 */
UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC timerProc)
{
    if (window && !QelWindowOf(window))
        return 0;
    if (!window)
        id = nextTimerId++;
    struct Timer *slot = 0;
    for (int i = 0; i < TIMER_SLOTS && !slot; i++)
        if (timers[i].id && timers[i].window == window && timers[i].id == id)
            slot = &timers[i];
    for (int i = 0; i < TIMER_SLOTS && !slot; i++)
        if (!timers[i].id)
            slot = &timers[i];
    if (!slot || !id)
        return 0;
    if (elapse < 10)
        elapse = 10;
    slot->window = window;
    slot->id = id;
    slot->elapse = elapse;
    slot->due = QelNow() + elapse;
    slot->proc = timerProc;
    return id;
}

BOOL KillTimer(HWND window, UINT_PTR id)
{
    for (int i = 0; i < TIMER_SLOTS; i++)
        if (timers[i].id && timers[i].window == window && timers[i].id == id) {
            memset(&timers[i], 0, sizeof timers[i]);
            return TRUE;
        }
    return FALSE;
}

/* Stops every timer of a window that goes away. */
void QelDropTimers(HWND window)
{
    for (int i = 0; i < TIMER_SLOTS; i++)
        if (timers[i].id && timers[i].window == window)
            memset(&timers[i], 0, sizeof timers[i]);
}

int QelHasTimers(void)
{
    for (int i = 0; i < TIMER_SLOTS; i++)
        if (timers[i].id)
            return 1;
    return 0;
}

/* The time at which the next timer falls due; *found is 0 without timers. */
DWORD QelNextTimerDue(DWORD now, int *found)
{
    DWORD best = 0;
    LONG bestWait = 0;
    *found = 0;
    for (int i = 0; i < TIMER_SLOTS; i++)
        if (timers[i].id) {
            LONG wait = (LONG)(timers[i].due - now);
            if (!*found || wait < bestWait)
                best = timers[i].due, bestWait = wait, *found = 1;
        }
    return best;
}

/* Empties the queue and stops all timers (tests only). */
void QelResetMessages(void)
{
    queueHead = queueCount = 0;
    quitPosted = quitCode = 0;
    memset(timers, 0, sizeof timers);
}
