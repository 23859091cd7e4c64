/*
 * The interactive terminal renderer: when the program runs on a terminal
 * and no answers are given, modal dialogs are drawn in character cells
 * (terminal_draw.cpp) and keys become the dialog's input: Tab moves the
 * focus, Enter presses, Space toggles, Escape cancels, text goes to the
 * focused edit field.
 *
 * The session takes the terminal at the first dialog (keys one at a time
 * without echo, the alternate screen) and gives it back as it was when the
 * program ends, on a message for standard error, and while the program is
 * suspended (Ctrl+Z). Signal handlers only change the terminal's mode and
 * screen with async-signal-safe calls and set flags; drawing happens in the
 * loop: after a change of size, a continue, a key or a timer.
 */
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "platform/linux/codepages.h"
#include "platform/linux/signals.h"
#include "platform/linux/interrupt_hooks.h"
#include "platform/linux/terminal.h"

static const char enterScreen[] = "\x1b[?1049h";
static const char leaveScreen[] = "\x1b[0m\x1b[?25h\x1b[?1049l"; /* colours reset, cursor shown, the shell's screen */

static struct termios savedMode, rawMode;
static volatile sig_atomic_t sessionOn;  /* the terminal is in raw mode on the alternate screen */
static volatile sig_atomic_t redrawAll;  /* the terminal's screen is not what was last sent */
static int sessionStarted;               /* the dialogs are drawn here, not answered by the driver */
static int modesKnown;                   /* savedMode and rawMode hold the terminal's modes */
static int dialogShown = 1;              /* the innermost dialog fits the terminal, so keys go to it */
static sigset_t redrawSignals;           /* the signals whose handlers ask for a redraw */
static DWORD lastRender;

int qelScreen = 1;

/*
 * Non-zero when the keys come from a terminal (standard input) and the
 * dialogs can be drawn on one: standard output, else standard error (for
 * ./setup | tee log), else the controlling terminal, which qelScreen then
 * names.
 */
int QelTerminalAvailable(void)
{
    const char *term = getenv("TERM");
    if (!isatty(0) || (term && strcmp(term, "dumb") == 0))
        return 0;
    if (!isatty(1))
        qelScreen = isatty(2) ? 2 : open("/dev/tty", O_WRONLY | O_CLOEXEC);
    return qelScreen >= 0;
}

/* Writes all of a text at once, as a signal handler may (write is async-signal-safe). */
static void WriteNow(const char *text, size_t length)
{
    while (length) {
        ssize_t n = write(qelScreen, text, length);
        if (n <= 0)
            return;
        text += n, length -= (size_t)n;
    }
}

/* Gives the terminal back as it was: its mode, colours, cursor and the shell's screen. */
void QelTerminalGiveBack(void)
{
    if (!sessionOn)
        return;
    sessionOn = 0;
    QelOutputFlush();
    WriteNow(leaveScreen, sizeof leaveScreen - 1);
    tcsetattr(0, TCSANOW, &savedMode);
}

int QelTerminalHeld(void)
{
    return sessionOn;
}

/* Takes the terminal: keys one at a time without echo (signals stay), the alternate screen. */
static void TakeTerminal(void)
{
    if (sessionOn || !modesKnown)
        return;
    tcsetattr(0, TCSANOW, &rawMode);
    WriteNow(enterScreen, sizeof enterScreen - 1);
    QelScreenForget();
    sessionOn = 1;
    qelBeforeErrorText = QelTerminalGiveBack;
}

/* Ctrl+C, a hang-up or a termination: the terminal back as it was, then the signal ends the program. */
static void OnEnd(int signalNumber)
{
    /* an installation that can be undone ends itself, where it can */
    if (qelNoteInterrupt) {
        qelNoteInterrupt(signalNumber);
        return;
    }
    if (sessionOn) {
        WriteNow(leaveScreen, sizeof leaveScreen - 1);
        tcsetattr(0, TCSANOW, &savedMode);
    }
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

/*
 * Ctrl+Z: the terminal back as it was, then the program stops as it would
 * without this handler; when it is continued, OnContinue takes the
 * terminal again.
 */
static void OnStop(int signalNumber)
{
    int wasOn = sessionOn;
    if (wasOn) {
        WriteNow(leaveScreen, sizeof leaveScreen - 1);
        tcsetattr(0, TCSANOW, &savedMode);
        sessionOn = 0;
    }
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, signalNumber);
    signal(signalNumber, SIG_DFL);
    sigprocmask(SIG_UNBLOCK, &stop, 0);
    raise(signalNumber); /* stops here until continued */
    signal(signalNumber, OnStop);
    if (wasOn && !sessionOn) {
        tcsetattr(0, TCSANOW, &rawMode);
        WriteNow(enterScreen, sizeof enterScreen - 1);
        sessionOn = 1;
        redrawAll = 1;
    }
}

/* Continued (after Ctrl+Z or a stop from elsewhere): the mode set again and everything redrawn. */
static void OnContinue(int signalNumber)
{
    (void)signalNumber;
    if (sessionOn)
        tcsetattr(0, TCSANOW, &rawMode);
    redrawAll = 1;
}

/* The terminal's size changed: the loop redraws at the new size. */
static void OnResize(int signalNumber)
{
    (void)signalNumber;
    redrawAll = 1;
}

static void Handle(int signalNumber, void (*handler)(int))
{
    QelCatchSignal(signalNumber, handler);
}

/* The session's start, at the first dialog: the modes to switch between, the handlers, the end. */
static void StartSession(void)
{
    sessionStarted = 1;
    sigemptyset(&redrawSignals);
    sigaddset(&redrawSignals, SIGWINCH);
    sigaddset(&redrawSignals, SIGCONT);
    sigaddset(&redrawSignals, SIGTSTP);
    if (tcgetattr(0, &savedMode) != 0)
        return;
    rawMode = savedMode;
    rawMode.c_lflag &= ~(tcflag_t)(ICANON | ECHO);
    rawMode.c_iflag &= ~(tcflag_t)(ICRNL | IXON);
    rawMode.c_cc[VMIN] = 1;
    rawMode.c_cc[VTIME] = 0;
    modesKnown = 1;
    static const int ending[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
    for (size_t i = 0; i < sizeof ending / sizeof *ending; i++)
        Handle(ending[i], OnEnd);
    Handle(SIGTSTP, OnStop);
    Handle(SIGCONT, OnContinue);
    Handle(SIGWINCH, OnResize);
    atexit(QelTerminalGiveBack);
}

/* Draws every open modal dialog, innermost last, and sends what changed. */
static void Render(void)
{
    struct winsize size;
    int rows = 24, columns = 80, cursorRow, cursorColumn;
    if (ioctl(qelScreen, TIOCGWINSZ, &size) == 0 && size.ws_row && size.ws_col)
        rows = size.ws_row, columns = size.ws_col;
    if (rows > SCREEN_ROWS)
        rows = SCREEN_ROWS; /* a bigger terminal shows the dialogs in its top left part */
    if (columns > SCREEN_COLUMNS)
        columns = SCREEN_COLUMNS;
    TakeTerminal();
    int full = redrawAll;
    redrawAll = 0;
    dialogShown = QelDrawDialogs(rows, columns, &cursorRow, &cursorColumn);
    QelScreenShow(full, cursorRow, cursorColumn);
    lastRender = QelNow();
}

/* What the focused control makes of the arrows and the editing keys. */
enum { ON_CONTROL, ON_LINE_FIELD, ON_TEXT_FIELD, ON_LIST };

/*
 * The key an escape sequence (after its ESC) stands for, by what has the
 * focus: in a field the arrows left and right, Home, End and Delete edit,
 * in a multi-line one the arrows up and down and the page keys scroll; a
 * list takes the arrows up and down, the page keys, Home and End;
 * elsewhere arrow down or right moves on like Tab. 0 for a sequence that
 * means nothing here.
 */
static int SequenceKey(const unsigned char *sequence, ssize_t n, int focusKind, int *shift)
{
    static const char finals[] = "ABCDHF~PN";
    static const int keys[] = {VK_UP, VK_DOWN, VK_RIGHT, VK_LEFT, VK_HOME, VK_END, VK_DELETE, VK_PRIOR, VK_NEXT};
    if (n < 2 || (sequence[0] != '[' && sequence[0] != 'O'))
        return 0;
    int final = sequence[n - 1];
    /* a key with modifiers: ESC [ 1 ; 2 H is Shift+Home (2, 4, 6 and 8 hold Shift) */
    const unsigned char *semicolon = (const unsigned char *)memchr(sequence, ';', (size_t)n);
    *shift = semicolon && semicolon + 1 < sequence + n && ((semicolon[1] - '1') & 1);
    if (final == '~') /* the numbered keys: ESC [ 3 ~ is Delete */
        final = sequence[1] == '1' || sequence[1] == '7'   ? 'H'
                : sequence[1] == '4' || sequence[1] == '8' ? 'F'
                : sequence[1] == '3'                       ? '~'
                : sequence[1] == '5'                       ? 'P'
                : sequence[1] == '6'                       ? 'N'
                                                           : 0;
    const char *at = final ? strchr(finals, final) : 0;
    if (!at)
        return 0;
    int key = keys[at - finals];
    int vertical = key == VK_UP || key == VK_DOWN || key == VK_PRIOR || key == VK_NEXT;
    switch (focusKind) {
    case ON_TEXT_FIELD:
        return key;
    case ON_LIST:
        return vertical || key == VK_HOME || key == VK_END ? key : 0;
    case ON_LINE_FIELD:
        return key == VK_DOWN ? VK_TAB : vertical ? 0 : key;
    default:
        return key == VK_DOWN || key == VK_RIGHT ? VK_TAB : 0;
    }
}

/*
 * Reads the rest of an escape sequence, a byte at a time so that keys typed
 * after it stay for later: '[' or 'O', digits and ';', up to the final
 * byte. 0 when nothing follows the ESC at once (the Escape key itself).
 */
static ssize_t ReadSequence(unsigned char *sequence, size_t size)
{
    size_t n = 0;
    while (n < size) {
        struct pollfd more = {0, POLLIN, 0};
        if (poll(&more, 1, 30) <= 0 || read(0, &sequence[n], 1) != 1)
            break;
        unsigned char c = sequence[n++];
        if (n > 1 && !((c >= '0' && c <= '9') || c == ';'))
            break;
        if (n == 1 && c != '[' && c != 'O')
            break;
    }
    return (ssize_t)n;
}

/*
 * A character the terminal sent in UTF-8, from its first byte on, typed as
 * its Unicode value; bytes that make no character type nothing.
 */
static void TypeUtf8(HWND focus, unsigned char first)
{
    char sequence[5] = {(char)first, 0, 0, 0, 0};
    int length = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    for (int i = 1; i < length; i++) {
        struct pollfd more = {0, POLLIN, 0};
        if (poll(&more, 1, 30) <= 0 || read(0, &sequence[i], 1) != 1)
            return;
    }
    const char *p = sequence;
    uint32_t c = NextUtf8(&p);
    if (c >= 0xA0 && c != 0xFFFD)
        PostMessageA(focus, WM_CHAR, (WPARAM)c, 0);
}

/* Turns one key (or escape sequence) into the dialog's input. */
static void TakeKey(HWND dialog, unsigned char key)
{
    HWND focus = GetFocus();
    struct QelWindow *f = QelWindowOf(focus);
    if (key == 0x1B) {
        unsigned char sequence[8];
        ssize_t n = ReadSequence(sequence, sizeof sequence);
        if (n == 0) {
            QelDialogKey(dialog, VK_ESCAPE);
            return;
        }
        if (n == 1 && sequence[0] > 0x20 && sequence[0] < 0x7F) { /* Alt and a key */
            PostMessageA(focus ? focus : dialog, WM_SYSCHAR, sequence[0], 0);
            return;
        }
        if (n == 2 && sequence[0] == '[' && sequence[1] == 'Z') { /* Shift and Tab */
            QelDialogShiftKey(dialog, VK_TAB);
            return;
        }
        int kind = !f                        ? ON_CONTROL
                   : f->kind == KIND_LIST    ? ON_LIST
                   : f->kind != KIND_EDIT    ? ON_CONTROL
                   : f->style & ES_MULTILINE ? ON_TEXT_FIELD
                                             : ON_LINE_FIELD;
        int shift = 0;
        int mapped = SequenceKey(sequence, n, kind, &shift);
        if (kind == ON_TEXT_FIELD && (mapped == VK_UP || mapped == VK_DOWN || mapped == VK_PRIOR || mapped == VK_NEXT))
            QelScrollField(f, mapped);
        else if (mapped && shift && kind == ON_LINE_FIELD)
            QelDialogShiftKey(dialog, mapped);
        else if (mapped)
            QelDialogKey(dialog, mapped);
        return;
    }
    if (key == '\t')
        QelDialogKey(dialog, VK_TAB);
    else if (key == '\r' || key == '\n')
        QelDialogKey(dialog, VK_RETURN);
    else if (key == ' ' && f && f->kind != KIND_EDIT)
        QelDialogKey(dialog, VK_SPACE);
    else if ((key == 0x7F || key == 0x08) && focus)
        PostMessageA(focus, WM_CHAR, VK_BACK, 0);
    else if (key == 0x01 && f && f->kind == KIND_EDIT) /* Ctrl+A selects the whole field */
        PostMessageA(focus, WM_CHAR, key, 0);
    else if (key >= 0x80 && focus)
        TypeUtf8(focus, key);
    else if (key >= 0x20 && focus)
        PostMessageA(focus, WM_CHAR, key, 0);
}

/* Keys typed while no dialog can be seen are dropped, escape sequences and all. */
static void DropInput(void)
{
    unsigned char rest[64];
    struct pollfd more = {0, POLLIN, 0};
    while (poll(&more, 1, 30) > 0 && read(0, rest, sizeof rest) > 0) {
    }
}

/*
 * A label's text changed: while the program is busy (extracting, say) no
 * loop waits to draw it, so the screen is drawn now, at most ten times a
 * second. Only once the terminal shows the dialogs.
 */
void QelTerminalShowChange(void)
{
    if (!sessionStarted || QelNow() - lastRender < 100)
        return;
    Render();
}

/*
 * Waits for a key until the next timer falls due, or until a signal asks
 * for a redraw. Those signals stay blocked from before the drawing until
 * the wait takes them, so one that comes while the screen is drawn ends
 * the wait at once instead of waiting for the next key. False when no key
 * is ready.
 */
static int AwaitKey(const sigset_t *outside)
{
    int found;
    DWORD now = QelNow();
    LONG wait = (LONG)(QelNextTimerDue(now, &found) - now); /* a timer that fell due meanwhile: no wait */
    struct timespec due = {0, 0};
    if (found && wait > 0)
        due.tv_sec = wait / 1000, due.tv_nsec = (long)(wait % 1000) * 1000000;
    struct pollfd input = {0, POLLIN, 0};
    int ready = ppoll(&input, 1, found ? &due : 0, outside);
    sigprocmask(SIG_SETMASK, outside, 0);
    if (ready < 0)
        PlatformCheckInterrupt();
    return ready > 0;
}

/*
 * A loop waits on the terminal: draw, then wait for a key until the next
 * timer falls due; a signal (a change of size, a continue) ends the wait
 * early, and the loop comes back to draw. With nothing to wait for the run
 * cannot go on.
 */
void QelTerminalWait(HWND dialog)
{
    if (!dialog && !QelHasTimers())
        QelNeedAnswer(dialog);
    if (!sessionStarted)
        StartSession();
    sigset_t outside;
    sigprocmask(SIG_BLOCK, &redrawSignals, &outside);
    Render();
    if (!AwaitKey(&outside))
        return;
    unsigned char key = 0;
    ssize_t got = read(0, &key, 1);
    if (got < 0 && errno == EINTR)
        return;
    if (got <= 0)
        QelNeedAnswer(dialog); /* the terminal went away */
    if (!dialog)
        return;
    if (!dialogShown) {
        DropInput();
        return;
    }
    TakeKey(dialog, key);
}
