/*
 * The interactive terminal renderer: when the program runs on a terminal
 * and no answers are given, modal dialogs are drawn in character cells
 * (a dialog unit is a quarter cell across and an eighth down) in the
 * colours the dialogs chose, and keys become the dialog's input: Tab moves
 * the focus, Enter presses, Space toggles, Escape cancels, text goes to the
 * focused edit field.
 */
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "platform/linux/window_system.h"

enum { SCREEN_SIZE = 65536 };

static char screen[SCREEN_SIZE];
static int screenUsed;
static int rawMode;
static struct termios savedMode;

/* Non-zero when both standard input and output are a usable terminal. */
int QelTerminalAvailable(void)
{
    const char *term = getenv("TERM");
    return isatty(0) && isatty(1) && !(term && strcmp(term, "dumb") == 0);
}

static void Put(const char *text, int n)
{
    if (n > SCREEN_SIZE - screenUsed)
        n = SCREEN_SIZE - screenUsed;
    memcpy(screen + screenUsed, text, (size_t)n);
    screenUsed += n;
}

static void PutText(const char *text)
{
    Put(text, (int)strlen(text));
}

static void Flush(void)
{
    for (int done = 0; done < screenUsed;) {
        ssize_t n = write(1, screen + done, (size_t)(screenUsed - done));
        if (n <= 0)
            break;
        done += (int)n;
    }
    screenUsed = 0;
}

/*
 * Gives the terminal back after each wait, so that a run that ends at
 * once (a fatal error ends the process without exit handlers) leaves it
 * usable, with the last dialog still to be seen.
 */
static void RestoreTerminal(void)
{
    if (!rawMode)
        return;
    rawMode = 0;
    tcsetattr(0, TCSANOW, &savedMode);
    PutText("\x1b[0m\x1b[?25h");
    Flush();
}

static void OnSignal(int signalNumber)
{
    RestoreTerminal();
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

/* Keys one at a time without echo; restored after the wait and on interrupt. */
static void EnterRawMode(void)
{
    static int handlersSet;
    if (rawMode || tcgetattr(0, &savedMode) != 0)
        return;
    struct termios raw = savedMode;
    raw.c_lflag &= ~(tcflag_t)(ICANON | ECHO);
    raw.c_iflag &= ~(tcflag_t)(ICRNL | IXON);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(0, TCSANOW, &raw);
    rawMode = 1;
    if (!handlersSet) {
        handlersSet = 1;
        signal(SIGINT, OnSignal);
        signal(SIGTERM, OnSignal);
    }
}

static void MoveTo(int row, int column)
{
    char text[32];
    Put(text, snprintf(text, sizeof text, "\x1b[%d;%dH", row + 1, column + 1));
}

/* Sets the colours (24-bit) and the font's weight and slant. */
static void Style(COLORREF text, COLORREF back, HFONT font, int inverse)
{
    char out[96];
    struct QelGdiObject *f = QelGdiOf(font);
    int bold = f && f->weight >= 600, faint = f && f->weight && f->weight <= 300, italic = f && f->italic;
    Put(out, snprintf(out, sizeof out, "\x1b[0;%s%s%s%s38;2;%u;%u;%u;48;2;%u;%u;%um", bold ? "1;" : "",
                      faint ? "2;" : "", italic ? "3;" : "", inverse ? "7;" : "", GetRValue(text),
                      GetGValue(text), GetBValue(text), GetRValue(back), GetGValue(back), GetBValue(back)));
}

/*
 * Writes width cells from one line of text, padded with blanks; with prefix
 * set a mnemonic '&' is dropped (labels), else every character shows (fields,
 * captions). Returns the next line, or null.
 */
static const char *Cells(const char *text, int width, int align, char mask, int prefix)
{
    char line[512];
    int n = 0;
    while (text && *text && *text != '\r' && *text != '\n' && n < (int)sizeof line - 1) {
        if (prefix && *text == '&' && text[1])
            text++;
        line[n++] = mask ? mask : *text;
        text++;
    }
    if (n > width)
        n = width;
    int left = align == 1 ? (width - n) / 2 : align == 2 ? width - n : 0;
    for (int i = 0; i < left; i++)
        Put(" ", 1);
    Put(line, n);
    for (int i = left + n; i < width; i++)
        Put(" ", 1);
    if (text && *text == '\r')
        text++;
    return text && *text == '\n' ? text + 1 : text && *text ? text : 0;
}

/* The background a window was painted on: its brush's colour, else the context's. */
static COLORREF Background(struct QelWindow *w)
{
    struct QelGdiObject *brush = QelGdiOf(w->brush);
    if (brush && brush->kind == GDI_BRUSH)
        return brush->colour;
    return w->paints ? w->backColour : GetSysColor(COLOR_BTNFACE);
}

/*
 * The first character a single-line field shows: it scrolls no further than
 * it must to keep the caret in view.
 */
static size_t FirstShown(struct QelWindow *c, int width)
{
    size_t caret = QelEditCaret(c);
    return !(c->style & ES_MULTILINE) && caret >= (size_t)width ? caret - (size_t)(width - 1) : 0;
}

/* The cell of a field's caret, from the field's top left corner, kept inside the field. */
static void CaretCell(struct QelWindow *f, int *row, int *column)
{
    int width = f->cx / 4 > 1 ? f->cx / 4 : 1, height = f->cy / 8 > 1 ? f->cy / 8 : 1;
    size_t caret = QelEditCaret(f), lineStart = FirstShown(f, width);
    *row = 0;
    for (size_t i = lineStart; i < caret; i++)
        if (f->text[i] == '\n')
            ++*row, lineStart = i + 1;
    *column = (int)(caret - lineStart);
    if (*row >= height)
        *row = height - 1;
    if (*column >= width)
        *column = width - 1;
}

static void DrawControl(struct QelWindow *c, int top, int left, HWND focus)
{
    int row = top + c->y / 8, column = left + c->x / 4;
    int width = c->cx / 4 > 0 ? c->cx / 4 : 1, height = c->cy / 8 > 0 ? c->cy / 8 : 1;
    COLORREF text = (c->style & WS_DISABLED) ? GetSysColor(COLOR_GRAYTEXT) : c->paints ? c->textColour : 0;
    COLORREF back = Background(c);
    int focused = (HWND)c == focus;
    DWORD type = c->style & BS_TYPEMASK;
    char label[300];
    const char *body = c->text ? c->text : "";
    MoveTo(row, column);
    if (c->kind == KIND_BUTTON && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON)) {
        Style(text, back, c->font, focused);
        snprintf(label, sizeof label, type == BS_DEFPUSHBUTTON ? "<%s>" : "[%s]", body);
        Cells(label, width, 1, 0, 1);
    } else if (c->kind == KIND_BUTTON && type == BS_GROUPBOX) {
        Style(text, back, c->font, 0);
        Cells(body, width, 0, 0, 1);
    } else if (c->kind == KIND_BUTTON) {
        static const char marks[] = " x-";
        snprintf(label, sizeof label, "[%c] %s", marks[c->check % 3], body);
        Style(text, back, c->font, focused);
        Cells(label, width, 0, 0, 1);
    } else if (c->kind == KIND_EDIT) {
        int readOnly = (c->style & (ES_READONLY | WS_DISABLED)) != 0;
        Style(text, readOnly ? back : 0xFFFFFF, c->font, 0);
        char mask = (c->style & ES_PASSWORD) ? '*' : 0;
        const char *shown = body + FirstShown(c, width);
        for (int line = 0; line < height; line++) {
            MoveTo(row + line, column);
            shown = Cells(shown, width, 0, mask, 0);
            if (!(c->style & ES_MULTILINE))
                break;
        }
    } else {
        Style(text, back, c->font, 0);
        DWORD align = c->style & SS_TYPEMASK;
        for (int line = 0; line < height; line++) {
            MoveTo(row + line, column);
            body = Cells(body, width, align == SS_CENTER ? 1 : align == SS_RIGHT ? 2 : 0, 0, !(c->style & SS_NOPREFIX));
        }
    }
}

/* Draws a dialog centred on the screen: a title bar, the face, the controls. */
static void DrawDialog(HWND dialog, int rows, int columns)
{
    struct QelWindow *d = QelWindowOf(dialog);
    int width = d->cx / 4 + 2, height = d->cy / 8 + 2;
    int top = (rows - height) / 2, left = (columns - width) / 2;
    if (top < 0)
        top = 0;
    if (left < 0)
        left = 0;
    MoveTo(top, left);
    Style(0xFFFFFF, 0x800000, d->font, 0);
    Put(" ", 1);
    Cells(d->text, width - 2, 0, 0, 0);
    Put("x", 1);
    COLORREF face = Background(d);
    for (int row = 1; row < height; row++) {
        MoveTo(top + row, left);
        Style(0, face, 0, 0);
        Cells("", width, 0, 0, 0);
    }
    HWND focus = GetFocus();
    for (HWND child = QelFirstChild(dialog); child; child = QelNextChild(dialog, child)) {
        struct QelWindow *c = QelWindowOf(child);
        if (c->visible && !(c->kind == KIND_BUTTON && (c->style & BS_TYPEMASK) == BS_GROUPBOX))
            DrawControl(c, top + 1, left + 1, focus);
        else if (c->visible)
            DrawControl(c, top + 1, left + 1, 0);
    }
    struct QelWindow *f = QelWindowOf(focus);
    if (f && f->kind == KIND_EDIT && f->parent == dialog) {
        int row, column;
        CaretCell(f, &row, &column);
        MoveTo(top + 1 + f->y / 8 + row, left + 1 + f->x / 4 + column);
        PutText("\x1b[?25h");
    } else {
        PutText("\x1b[?25l");
    }
}

/* Draws every open modal dialog, innermost last. */
static void Render(void)
{
    struct winsize size;
    int rows = 24, columns = 80;
    if (ioctl(1, TIOCGWINSZ, &size) == 0 && size.ws_row && size.ws_col)
        rows = size.ws_row, columns = size.ws_col;
    EnterRawMode();
    PutText("\x1b[0m\x1b[H\x1b[2J");
    for (int i = 0; i < qelModalDepth; i++)
        if (QelWindowOf(qelModalStack[i]) && QelWindowOf(qelModalStack[i])->visible)
            DrawDialog(qelModalStack[i], rows, columns);
    Flush();
}

/*
 * The key an escape sequence (after its ESC) stands for: in an edit field
 * the arrows left and right, Home, End and Delete edit; elsewhere arrow
 * down or right moves on like Tab. 0 for a sequence that means nothing here.
 */
static int SequenceKey(const unsigned char *sequence, ssize_t n, int inField)
{
    if (n < 2 || (sequence[0] != '[' && sequence[0] != 'O'))
        return 0;
    int final = sequence[1];
    if (n >= 3 && sequence[2] == '~') /* the numbered keys: ESC [ 3 ~ is Delete */
        final = final == '1' || final == '7' ? 'H' : final == '4' || final == '8' ? 'F' : final == '3' ? '~' : 0;
    if (final == 'B' || (final == 'C' && !inField))
        return VK_TAB;
    if (!inField)
        return 0;
    switch (final) {
    case 'C':
        return VK_RIGHT;
    case 'D':
        return VK_LEFT;
    case 'H':
        return VK_HOME;
    case 'F':
        return VK_END;
    case '~':
        return VK_DELETE;
    default:
        return 0;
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

/* Turns one key (or escape sequence) into the dialog's input. */
static void TakeKey(HWND dialog, unsigned char key)
{
    HWND focus = GetFocus();
    if (key == 0x1B) {
        unsigned char sequence[8];
        ssize_t n = ReadSequence(sequence, sizeof sequence);
        if (n == 0) {
            QelDialogKey(dialog, VK_ESCAPE);
            return;
        }
        int inField = QelWindowOf(focus) && QelWindowOf(focus)->kind == KIND_EDIT;
        int mapped = SequenceKey(sequence, n, inField);
        if (mapped)
            QelDialogKey(dialog, mapped);
        return;
    }
    if (key == '\t')
        QelDialogKey(dialog, VK_TAB);
    else if (key == '\r' || key == '\n')
        QelDialogKey(dialog, VK_RETURN);
    else if (key == ' ' && QelWindowOf(focus) && QelWindowOf(focus)->kind != KIND_EDIT)
        QelDialogKey(dialog, VK_SPACE);
    else if ((key == 0x7F || key == 0x08) && focus)
        PostMessageA(focus, WM_CHAR, VK_BACK, 0);
    else if (key >= 0x20 && focus)
        PostMessageA(focus, WM_CHAR, key, 0);
}

/*
 * A loop waits on the terminal: draw, then wait for a key until the next
 * timer falls due. With nothing to wait for the run cannot go on.
 */
void QelTerminalWait(HWND dialog)
{
    if (!dialog && !QelHasTimers())
        QelNeedAnswer(dialog);
    Render();
    int found;
    DWORD now = QelNow(), due = QelNextTimerDue(now, &found);
    int timeout = found ? (int)(due - now) : -1;
    struct pollfd input = {0, POLLIN, 0};
    unsigned char key = 0;
    int ready = poll(&input, 1, timeout);
    int got = ready > 0 ? (int)read(0, &key, 1) : 0;
    if (got > 0 && dialog)
        TakeKey(dialog, key);
    RestoreTerminal();
    if (got < 0 || (ready > 0 && got == 0))
        QelNeedAnswer(dialog);
}
