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

#include "platform/linux/codepages.h"
#include "platform/linux/headless.h"
#include "platform/linux/window_system.h"

// Plays the user for dialogs that run without a terminal. Text from the environment or a test is
// split into lines, checked and queued; QelWaitForInput lets QelDriverStep work through the queue,
// and a line that acts becomes messages or keys for the dialog's own loop to handle. A line that
// does not fit yet stays at the front and blocks those behind it. Message boxes take their button
// from the same queue. The state is static and shared, so a test starts with HeadlessReset, and a
// wait that nobody can answer ends the process.
enum {
    ANSWER_LINES = 1024,
    ANSWER_SIZE = 512,
    TYPE_BUFFERS = 8,
    IDLE_BUDGET = 60000 /* virtual ms a waiting dialog may let timers run without an answer */
};

// Entries from nextAnswer up to answerCount are still to be carried out. Used entries are not
// freed, so ANSWER_LINES limits all the lines added since the last reset.
static char answers[ANSWER_LINES][ANSWER_SIZE];
static int answerCount, nextAnswer;
static int answersLoaded;
static int forcedHeadless;
static HeadlessHandler handler;
static void *handlerContext;
// Set while a wait line at the front of the queue is running; holdUntil has a meaning only then.
static int holding;
static DWORD holdUntil;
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

/* The verb of an answer line and where its arguments start. */
static const char *Verb(const char *line, char *verb, int size)
{
    int n = 0;
    while (*line == ' ' || *line == '\t')
        line++;
    while (*line && *line != ' ' && *line != '\t' && n < size - 1)
        verb[n++] = *line++;
    verb[n] = 0;
    // One separator is skipped and further blanks belong to the arguments: "dialog  About" with
    // two spaces leaves " About".
    if (*line == ' ' || *line == '\t')
        line++;
    return line;
}

static const char *const verbs[] = {"dialog", "type", "press", "check", "enter", "escape", "tab",
                                    "close", "folder", "message", "wait", "expect"};

// Blank lines and those starting with # are skipped. An unknown verb or a full queue is reported
// and makes the result 0, but the loop still goes on to the next line.
int HeadlessAddAnswers(const char *text)
{
    int ok = 1;
    while (text && *text) {
        const char *end = strchr(text, '\n');
        size_t n = end ? (size_t)(end - text) : strlen(text);
        char line[ANSWER_SIZE];
        if (n >= sizeof line)
            n = sizeof line - 1;
        memcpy(line, text, n);
        line[n] = 0;
        while (n && (line[n - 1] == '\r' || line[n - 1] == ' ' || line[n - 1] == '\t'))
            line[--n] = 0;
        // Moves on before the checks below, since their continue statements would otherwise read
        // the same line again.
        text = end ? end + 1 : text + strlen(text);
        char verb[16];
        Verb(line, verb, sizeof verb);
        if (!verb[0] || verb[0] == '#')
            continue;
        int known = 0;
        for (size_t i = 0; i < sizeof verbs / sizeof *verbs; i++)
            known |= strcmp(verb, verbs[i]) == 0;
        if (!known || answerCount == ANSWER_LINES) {
            fprintf(stderr, "headless: answer not understood: %s\n", line);
            ok = 0;
            continue;
        }
        memcpy(answers[answerCount++], line, n + 1);
    }
    return ok;
}

int HeadlessPendingAnswers(void)
{
    return answerCount - nextAnswer;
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
    static char text[ANSWER_LINES * 64];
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
    // Answers added later still switch a run to headless after a terminal was found. The terminal
    // is probed at most once, and the result is kept.
    if (forcedHeadless || answerCount)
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
    answerCount = nextAnswer = 0;
    // Counts the answers as loaded so that QEL_ANSWERS cannot add lines to a test, and keeps
    // dialogs off the terminal.
    answersLoaded = forcedHeadless = 1;
    handler = 0;
    handlerContext = 0;
    holding = 0;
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

// Matches the template name or the title, ignoring case, so an answer line can use either.
int HeadlessDialogIs(HWND dialog, const char *name)
{
    struct QelWindow *w = QelWindowOf(dialog);
    return w && w->kind == KIND_DIALOG &&
           (QelCompareNoCase(w->templateName, name) == 0 || (w->text && QelCompareNoCase(w->text, name) == 0));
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

/* The control an answer line names by its number, or null. */
static HWND AnswerControl(HWND dialog, const char **args)
{
    char *end;
    // For "7 Tools" the number is 7 and args moves on to "Tools". Without digits the result is
    // null, on which RunAnswer ends the run.
    long id = strtol(*args, &end, 10);
    if (end == *args)
        return 0;
    *args = *end == ' ' ? end + 1 : end;
    return GetDlgItem(dialog, (int)id);
}

/* Carries out one answer line for the waiting dialog; 0 when it must wait. */
static int RunAnswer(HWND dialog, const char *line)
{
    // The result is 1 when the dialog's loop must run next, and 2 when the line is finished
    // without input and the next one may follow at once.
    char verb[16];
    const char *args = Verb(line, verb, sizeof verb);
    // Counts queued lines from 1, so blank and # lines of the file are left out of the number.
    int at = nextAnswer + 1;
    if (strcmp(verb, "dialog") == 0)
        return HeadlessDialogIs(dialog, args) ? 2 : 0;
    if (strcmp(verb, "wait") == 0) {
        // The first turn fixes the end time; later turns only compare with it.
        if (!holding)
            holding = 1, holdUntil = QelNow() + (DWORD)atol(args);
        // The signed difference survives a wrap of the clock: at 0xFFFFFFF0 a wait of 32 ends at
        // 0x10, and the difference is -32, so it still waits.
        if ((LONG)(QelNow() - holdUntil) < 0)
            return 0;
        holding = 0;
        return 2;
    }
    if (strcmp(verb, "folder") == 0) {
        if (!HeadlessDialogIs(dialog, HEADLESS_BROWSER_NAME))
            return 0;
        if (!*args)
            return HeadlessKey(dialog, VK_ESCAPE);
        // Posted in this order, the path is in the field before OK is pressed.
        return HeadlessType(GetDlgItem(dialog, HEADLESS_BROWSER_PATH), args) &&
               HeadlessClick(GetDlgItem(dialog, IDOK));
    }
    // The verbs above may wait for a dialog to appear; those below need one now.
    if (!dialog)
        Fail("answer %d (%s) finds no dialog waiting", at, line);
    // MessageAnswer takes these lines when a box opens, so one that gets here came out of turn.
    if (strcmp(verb, "message") == 0)
        Fail("answer %d (%s) expects a message box, but dialog \"%s\" waits", at, line, HeadlessDialogName(dialog));
    if (strcmp(verb, "enter") == 0)
        return HeadlessKey(dialog, VK_RETURN);
    if (strcmp(verb, "escape") == 0)
        return HeadlessKey(dialog, VK_ESCAPE);
    if (strcmp(verb, "tab") == 0)
        return HeadlessKey(dialog, VK_TAB);
    if (strcmp(verb, "close") == 0)
        return HeadlessClose(dialog);
    HWND control = AnswerControl(dialog, &args);
    if (!control)
        Fail("answer %d (%s): dialog \"%s\" has no such control", at, line, HeadlessDialogName(dialog));
    if (strcmp(verb, "expect") == 0) {
        char text[ANSWER_SIZE];
        struct QelWindow *w = QelWindowOf(control);
        if (w->kind == KIND_PROGRESS) /* a bar shows where it stands */
            snprintf(text, sizeof text, "%d%%", QelProgressPercent(w));
        else
            GetWindowTextA(control, text, sizeof text);
        // The match is exact, case included, and a mismatch ends the run instead of waiting for
        // the text to change.
        if (strcmp(text, args) != 0)
            Fail("answer %d (%s): the control shows \"%s\"", at, line, text);
        return 2;
    }
    // The last branch is check, the one verb left of those HeadlessAddAnswers admits; a new verb
    // needs its own branch before it. A check line without a state counts as 0.
    int done = strcmp(verb, "type") == 0    ? HeadlessType(control, args)
               : strcmp(verb, "press") == 0 ? HeadlessClick(control)
                                            : HeadlessSetCheck(control, atoi(args));
    if (!done)
        Fail("answer %d (%s): the control of dialog \"%s\" cannot take it", at, line, HeadlessDialogName(dialog));
    return 1;
}

/*
 * The driver's turn while a loop waits: answer lines first, then the
 * test's handler. Returns 1 when it acted (input was posted).
 */
int QelDriverStep(HWND dialog)
{
    LoadAnswers();
    while (nextAnswer < answerCount) {
        int result = RunAnswer(dialog, answers[nextAnswer]);
        // The line is tried again on the next turn, and the handler is not asked meanwhile.
        if (!result)
            return 0;
        nextAnswer++;
        if (result == 1)
            return 1;
    }
    return handler ? handler(dialog, handlerContext) != 0 : 0;
}

/* Ends the run: the waiting dialog can get no answer. */
void QelNeedAnswer(HWND dialog)
{
    if (nextAnswer < answerCount)
        Fail("answer %d (%s) does not fit dialog \"%s\", which waits for input", nextAnswer + 1,
             answers[nextAnswer], HeadlessDialogName(dialog));
    struct QelWindow *w = QelWindowOf(dialog);
    if (w)
        Fail("dialog \"%s\" (%s) waits for an answer; run it on a terminal or name an answers file in QEL_ANSWERS",
             w->templateName, w->text ? w->text : "");
    Fail("the program waits for input, but no window can get any");
}

/* The answer of a message box with more than an OK button, from the answers. */
static int MessageAnswer(UINT kind)
{
    // The position is the result, matching the button codes from IDOK (1) to IDNO (7): "message
    // no" gives 7.
    static const char *const names[] = {"", "ok", "cancel", "abort", "retry", "ignore", "yes", "no"};
    char verb[16];
    LoadAnswers();
    // Only the front line is looked at. If it is not a message line, the default below is taken
    // and the queue stays as it is.
    if (nextAnswer < answerCount) {
        const char *args = Verb(answers[nextAnswer], verb, sizeof verb);
        if (strcmp(verb, "message") == 0) {
            for (int i = 1; i < 8; i++)
                if (QelCompareNoCase(args, names[i]) == 0) {
                    nextAnswer++;
                    return i;
                }
            Fail("answer %d (%s) names no button", nextAnswer + 1, answers[nextAnswer]);
        }
    }
    return kind == 2 ? IDABORT : kind == 3 || kind == MB_YESNO ? IDYES : kind == 5 ? IDRETRY : IDOK;
}

/* Writes the message to stderr; OK-only boxes need no answer. */
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    (void)owner;
    char title[512], body[4096]; /* the module's texts are code page 1252; the terminal's UTF-8 */
    if (AnsiToUtf8(caption ? caption : "Message", title, sizeof title) < 0)
        QelCopyText(title, sizeof title, caption);
    if (AnsiToUtf8(text ? text : "", body, sizeof body) < 0)
        QelCopyText(body, sizeof body, text);
    QelTerminalGiveBack(); /* the message stays on the shell's screen */
    fprintf(stderr, "%s: %s\n", title, body);
    UINT kind = type & MB_TYPEMASK;
    // An OK-only box takes nothing from the queue, not even a message line meant for it.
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
    // A timer due before the wait ends goes first: with one due at 50 and the end at 200, the
    // target is 50 and the rest of the wait follows on later turns.
    if (holding)
        target = found && (LONG)(due - holdUntil) < 0 ? due : holdUntil;
    else if (found)
        target = due;
    else
        QelNeedAnswer(dialog), target = now;
    // Adds up the time passed since the last input, leaving out wait lines, so that a repeating
    // timer cannot keep an unanswered dialog going forever. With a 1000 ms timer alone, 60 jumps
    // reach 60000 and pass; the 61st ends the run.
    if (!holding) {
        idleSpent += target - now;
        if (idleSpent > IDLE_BUDGET)
            QelNeedAnswer(dialog);
    }
    // On the real clock the time has to pass, so the process sleeps, with milliseconds turned into
    // the microseconds usleep takes.
    if (!QelVirtualClock()) {
        usleep((useconds_t)(target - now) * 1000u);
        return;
    }
    QelAdvanceClock(target - now);
}
