/*
 * The headless driver: answer lines (from QEL_ANSWERS or a test) and a
 * test's handler get a turn whenever a modal loop waits; the virtual clock
 * jumps to the next timer when they have nothing to do.
 */
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "platform/common/answer_lines.h"
#include "platform/common/ascii_case.h"
#include "platform/linux/codepages.h"
#include "platform/linux/headless.h"
#include "platform/linux/window_system.h"

enum {
    TYPE_BUFFERS = 8,
    IDLE_BUDGET = 60000 /* virtual ms a waiting dialog may let timers run without an answer */
};

static AnswerLines answers;
static int answersLoaded;
static int forcedHeadless;
static HeadlessHandler handler;
static void *handlerContext;
static DWORD idleSpent;
// A posted QEL_WM_TYPE carries a pointer, so its text must outlive the call that posts it. The
// buffers are used in turn: a ninth text reuses the first, which must have been handled by then.
static char typeBuffers[TYPE_BUFFERS][1024];
static int nextTypeBuffer;

/* Ends the run: a dialog needs an answer that nobody can give. */
static void Fail(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    QelTerminalGiveBack();
    fputs("headless: ", stderr);
    vfprintf(stderr, format, args);
    fputc('\n', stderr);
    va_end(args);
    // Callers rely on Fail not coming back. Ending through exit also runs the exit handlers, such
    // as the one that removes a half-written entry file.
    exit(HEADLESS_NO_ANSWER);
}

/* The answers' end of a run they do not fit. */
[[noreturn]] static void AnswerFails(int number, const char *line, const char *why)
{
    Fail("answers line %d (%s): %s", number, line, why);
    exit(HEADLESS_NO_ANSWER);
}

/* "folder PATH" types PATH into the folder browser and presses OK;
   "folder" alone cancels it. */
static int AnswerFolder(HWND dialog, const char *path)
{
    if (!HeadlessDialogIs(dialog, HEADLESS_BROWSER_NAME))
        return 0;
    if (!*path)
        return HeadlessKey(dialog, VK_ESCAPE);
    return HeadlessType(GetDlgItem(dialog, HEADLESS_BROWSER_PATH), path) && HeadlessClick(GetDlgItem(dialog, IDOK));
}

static const AnswerHost layerAnswerHost = {HeadlessDialogIs, HeadlessType, HeadlessKey, AnswerFolder, AnswerFails};

/* A line that is no answer is refused with the lines after it. */
int HeadlessAddAnswers(const char *text)
{
    if (!text)
        return 1;
    if (!AddAnswers(&answers, text, strlen(text)))
        Fail("no memory for the answers");
    int number;
    const char *refused = CheckAnswers(&answers, &number);
    if (!refused)
        return 1;
    fprintf(stderr, "headless: answers line %d is not understood: %s\n", number, refused);
    answers.used = (size_t)(refused - answers.text);
    return 0;
}

int HeadlessPendingAnswers(void)
{
    return AnswersLeft(&answers);
}

/* Reads the answers file named by QEL_ANSWERS, once. */
static void LoadAnswers(void)
{
    if (answersLoaded)
        return;
    answersLoaded = 1;
    const char *name = getenv("QEL_ANSWERS");
    if (!name || !*name)
        return;
    FILE *file = fopen(name, "rb");
    if (!file)
        Fail("cannot read the answers file %s", name);
    static char text[1 << 16];
    size_t n = fread(text, 1, sizeof text - 1, file);
    fclose(file);
    text[n] = 0;
    if (!HeadlessAddAnswers(text))
        Fail("the answers file %s has lines that are not understood", name);
}

/*
 * Non-zero when dialogs are answered headless rather than on a terminal:
 * a test drives them, answers are given, or there is no terminal.
 */
int QelDriverActive(void)
{
    static int headless = -1;
    LoadAnswers();
    if (forcedHeadless || AnswersLeft(&answers))
        headless = 1;
    if (headless < 0)
        headless = !QelTerminalAvailable();
    return headless;
}

void HeadlessReset(void)
{
    QelResetWindows();
    QelResetMessages();
    QelResetGdi();
    ResetAnswers(&answers);
    answersLoaded = forcedHeadless = 1;
    handler = 0;
    handlerContext = 0;
    idleSpent = 0;
    QelSetVirtualClock(1);
}

void HeadlessSetHandler(HeadlessHandler newHandler, void *context)
{
    handler = newHandler;
    handlerContext = context;
}

HWND HeadlessActiveDialog(void)
{
    // The innermost dialog comes first; handles whose window is already gone are passed over.
    for (int i = qelModalDepth - 1; i >= 0; i--)
        if (QelWindowOf(qelModalStack[i]))
            return qelModalStack[i];
    return 0;
}

const char *HeadlessDialogName(HWND dialog)
{
    struct QelWindow *w = QelWindowOf(dialog);
    return w ? w->templateName : "";
}

int HeadlessDialogIs(HWND dialog, const char *name)
{
    struct QelWindow *w = QelWindowOf(dialog);
    return w && w->kind == KIND_DIALOG &&
           (CompareNoCase(w->templateName, name) == 0 || (w->text && CompareNoCase(w->text, name) == 0));
}

int HeadlessGetFont(HWND window, struct HeadlessFont *font)
{
    struct QelWindow *w = QelWindowOf(window);
    struct QelGdiObject *o = w ? QelGdiOf(w->font) : 0;
    if (!o || o->kind != GDI_FONT)
        return 0;
    QelCopyText(font->face, sizeof font->face, o->face);
    font->height = o->height;
    font->weight = o->weight;
    font->italic = o->italic;
    font->pitch = o->pitch;
    return 1;
}

// Returns 0 and leaves colours untouched while the window's paints is zero.
int HeadlessGetColours(HWND window, struct HeadlessColours *colours)
{
    struct QelWindow *w = QelWindowOf(window);
    if (!w || !w->paints)
        return 0;
    struct QelGdiObject *brush = QelGdiOf(w->brush);
    colours->message = w->colourMessage;
    colours->text = w->textColour;
    colours->back = w->backColour;
    colours->brush = w->brush;
    colours->brushColour = brush && brush->kind == GDI_BRUSH ? brush->colour : 0;
    colours->paints = w->paints;
    return 1;
}

int HeadlessType(HWND edit, const char *text)
{
    struct QelWindow *w = QelWindowOf(edit);
    if (!w || w->kind != KIND_EDIT || (w->style & (WS_DISABLED | ES_READONLY)) || !text)
        return 0;
    char *buffer = typeBuffers[nextTypeBuffer];
    nextTypeBuffer = (nextTypeBuffer + 1) % TYPE_BUFFERS;
    QelCopyText(buffer, sizeof typeBuffers[0], text);
    return PostMessageA(edit, QEL_WM_TYPE, 0, (LPARAM)buffer);
}

int HeadlessClick(HWND control)
{
    struct QelWindow *w = QelWindowOf(control);
    if (!w || w->kind != KIND_BUTTON || (w->style & WS_DISABLED) || !w->visible)
        return 0;
    return PostMessageA(control, BM_CLICK, 0, 0);
}

// Changes the box through posted clicks, so check still has the old state on return; let the loop
// handle them before asking for another state. A box that is not automatic gets one click, and its
// dialog has to set the mark. No click is posted when the state is already right.
int HeadlessSetCheck(HWND box, int state)
{
    struct QelWindow *w = QelWindowOf(box);
    if (!w || w->kind != KIND_BUTTON || state < 0 || state > 2)
        return 0;
    DWORD type = w->style & BS_TYPEMASK;
    int clicks;
    // Clicks step through 0, 1, 2 and back to 0, so going from 2 to 1 takes (1 - 2 + 3) % 3 = 2
    // clicks.
    if (type == BS_AUTO3STATE)
        clicks = (state - w->check + 3) % 3;
    else if (type == BS_AUTOCHECKBOX && state < 2)
        clicks = state != w->check;
    else if ((type == BS_CHECKBOX || type == BS_3STATE) && state != w->check)
        clicks = 1;
    else
        return state == w->check;
    for (int i = 0; i < clicks; i++)
        if (!HeadlessClick(box))
            return 0;
    return 1;
}

int HeadlessKey(HWND dialog, int key)
{
    struct QelWindow *w = QelWindowOf(dialog);
    if (!w || w->kind != KIND_DIALOG)
        return 0;
    QelDialogKey(dialog, key);
    return 1;
}

int HeadlessClose(HWND dialog)
{
    struct QelWindow *w = QelWindowOf(dialog);
    if (!w || w->kind != KIND_DIALOG)
        return 0;
    return PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void HeadlessAdvanceClock(DWORD milliseconds)
{
    QelAdvanceClock(milliseconds);
}

/*
 * The driver's turn while a loop waits: answer lines first, then the
 * test's handler. Returns 1 when it acted (input was posted).
 */
int QelDriverStep(HWND dialog)
{
    LoadAnswers();
    int result = StepAnswers(&answers, &layerAnswerHost, dialog);
    if (result == ANSWERS_ACTED)
        return 1;
    if (result != ANSWERS_NONE_LEFT)
        return 0;
    return handler ? handler(dialog, handlerContext) != 0 : 0;
}

/* Ends the run: the waiting dialog can get no answer. */
void QelNeedAnswer(HWND dialog)
{
    int number;
    const char *line = NextAnswer(&answers, &number);
    if (line)
        Fail("answers line %d (%s) does not fit dialog \"%s\", which waits for input", number, line,
             HeadlessDialogName(dialog));
    struct QelWindow *w = QelWindowOf(dialog);
    if (w)
        Fail("dialog \"%s\" (%s) waits for an answer; run the installer on a terminal, start it with --silent to "
             "take each dialog's default, or give it an answers file (--answers FILE)",
             w->templateName, w->text ? w->text : "");
    Fail("the program waits for input, but no window can get any");
}

/* The answer of a message box with more than an OK button, from the answers. */
static int MessageAnswer(UINT kind)
{
    static const char *const names[] = {"", "ok", "cancel", "abort", "retry", "ignore", "yes", "no"};
    const char *button;
    LoadAnswers();
    if (TakeAnswer(&answers, "message", &button, 0)) {
        int number;
        const char *line = NextAnswer(&answers, &number);
        for (int i = 1; i < 8; i++)
            if (CompareNoCase(button, names[i]) == 0) {
                TakeAnswer(&answers, "message", &button, 1);
                return i;
            }
        AnswerFails(number, line, "names no button");
    }
    return kind == 2 ? IDABORT : kind == 3 || kind == MB_YESNO ? IDYES : kind == 5 ? IDRETRY : IDOK;
}

/* Writes the message to stderr; OK-only boxes need no answer. */
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    (void)owner;
    QelTerminalGiveBack(); /* the message stays on the shell's screen */
    fprintf(stderr, "%s: %s\n", caption ? caption : "Message", text ? text : "");
    UINT kind = type & MB_TYPEMASK;
    return kind == MB_OK ? IDOK : MessageAnswer(kind);
}

/*
 * A loop has nothing to do: the driver acts, or virtual time jumps to the
 * next timer (or to the end of an answer's wait); with neither, the run ends.
 */
void QelWaitForInput(HWND dialog)
{
    if (!QelDriverActive()) {
        QelTerminalWait(dialog);
        return;
    }
    if (QelDriverStep(dialog)) {
        idleSpent = 0;
        return;
    }
    DWORD now = QelNow();
    int found;
    DWORD due = QelNextTimerDue(now, &found);
    DWORD target;
    if (answers.holding)
        target = found && (LONG)(due - answers.holdUntil) < 0 ? due : answers.holdUntil;
    else if (found)
        target = due;
    else
        QelNeedAnswer(dialog), target = now;
    if (!answers.holding) {
        idleSpent += target - now;
        if (idleSpent > IDLE_BUDGET)
            QelNeedAnswer(dialog);
    }
    if (!QelVirtualClock()) {
        usleep((useconds_t)(target - now) * 1000u);
        return;
    }
    QelAdvanceClock(target - now);
}
