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

#include "platform/linux/codepages.h"
#include "platform/linux/window_system.h"

enum { SCREEN_SIZE = 65536 };

static char screen[SCREEN_SIZE];
static int screenUsed;
static int rawMode;
static struct termios savedMode;
static int sessionStarted; /* the dialogs are drawn here, not answered by the driver */
static DWORD lastRender;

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

enum { LINE_ROOM = 512 };

/* One line of a text as it shows. */
struct Line {
    char text[LINE_ROOM];
    int length;
    int mark; /* where the mnemonic letter is, or -1 */
};

/*
 * One line of text as it shows in width cells: up to a line break or, with
 * wrap set, up to the last blank that lets the line fit (the blank is not
 * shown; a word longer than the width is cut). With prefix set a mnemonic
 * '&' is dropped and the letter after it marked ("&&" shows one '&').
 * Returns where the next line starts, or null after the last line.
 */
static const char *TakeLine(const char *text, int width, int wrap, int prefix, struct Line *line)
{
    int n = 0, fitted = -1; /* fitted: the length up to the last blank met */
    const char *p = text, *resume = 0;
    if (width > LINE_ROOM)
        width = LINE_ROOM;
    line->length = 0;
    line->mark = -1;
    if (!p)
        return 0;
    while (*p && *p != '\r' && *p != '\n') {
        if (wrap && n == width) {
            if (*p == ' ')
                fitted = n, resume = p + 1;
            line->length = fitted >= 0 ? fitted : n;
            return fitted >= 0 ? resume : p;
        }
        if (prefix && *p == '&' && p[1]) {
            p++;
            if (*p != '&' && line->mark < 0)
                line->mark = n;
        }
        if (wrap && *p == ' ')
            fitted = n, resume = p + 1;
        if (n < width)
            line->text[n] = *p;
        n++, p++;
    }
    line->length = n < width ? n : width;
    if (*p == '\r')
        p++;
    return *p == '\n' ? p + 1 : *p ? p : 0;
}

/* Writes one character of code page 1252 (the module's texts) in UTF-8, the terminal's. */
static void PutAnsi(char c)
{
    char one[2] = {c, 0}, utf8[8];
    if ((unsigned char)c < 0x80 || AnsiToUtf8(one, utf8, sizeof utf8) < 0)
        Put(&c, 1);
    else
        PutText(utf8);
}

/*
 * Writes a line in width cells, aligned (0 left, 1 centred, 2 right) and
 * padded with blanks, its mnemonic letter underlined; mask, when not 0,
 * stands for every character (a password).
 */
static void PutCells(const struct Line *line, int width, int align, char mask)
{
    int n = line->length, left = align == 1 ? (width - n) / 2 : align == 2 ? width - n : 0;
    for (int i = 0; i < left; i++)
        Put(" ", 1);
    for (int i = 0; i < n; i++) {
        if (i == line->mark)
            PutText("\x1b[4m");
        PutAnsi(mask ? mask : line->text[i]);
        if (i == line->mark)
            PutText("\x1b[24m");
    }
    for (int i = left + n; i < width; i++)
        Put(" ", 1);
}

/* Writes one line of text (no wrapping) in width cells; see TakeLine for prefix. */
static void Cells(const char *text, int width, int align, char mask, int prefix)
{
    struct Line line;
    TakeLine(text, width, 0, prefix, &line);
    PutCells(&line, width, align, mask);
}

/* Draws height rows of a text from its line `first` on; rows past its end are blank. */
static void DrawLines(const char *text, int row, int column, int width, int height, int first, int wrap,
                      int align, int prefix)
{
    struct Line line;
    for (int i = 0; i < first && text; i++)
        text = TakeLine(text, width, wrap, prefix, &line);
    for (int i = 0; i < height; i++) {
        MoveTo(row + i, column);
        text = TakeLine(text, width, wrap, prefix, &line);
        PutCells(&line, width, align, 0);
    }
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
    return caret >= (size_t)width ? caret - (size_t)(width - 1) : 0;
}

/* A multi-line field wraps its lines at its width unless it scrolls sideways. */
static int Wraps(struct QelWindow *c)
{
    return !(c->style & ES_AUTOHSCROLL);
}

/* The line of a multi-line field that holds the caret, its column there, and the field's line count. */
static int CaretLine(struct QelWindow *c, int width, int *column, int *lines)
{
    const char *text = c->text ? c->text : "";
    size_t caret = QelEditCaret(c);
    struct Line shown;
    int line = 0, caretLine = 0;
    *column = 0;
    for (const char *p = text, *next; p; p = next, line++) {
        next = TakeLine(p, width, Wraps(c), 0, &shown);
        if ((size_t)(p - text) <= caret)
            caretLine = line, *column = (int)(caret - (size_t)(p - text));
    }
    *lines = line;
    return caretLine;
}

/*
 * The first line a multi-line field shows. The view follows the caret when
 * typing or the caret keys moved it (not when all the text is selected, as
 * focusing the field does), and the scroll keys move it on their own.
 */
static int ScrollTop(struct QelWindow *c, int width, int height)
{
    int column, lines, caretLine = CaretLine(c, width, &column, &lines);
    if (!c->selectAll && c->caret != c->scrollCaret) {
        if (caretLine < c->scrollTop)
            c->scrollTop = caretLine;
        if (caretLine >= c->scrollTop + height)
            c->scrollTop = caretLine - height + 1;
        c->scrollCaret = c->caret;
    }
    if (c->scrollTop > lines - height)
        c->scrollTop = lines - height;
    if (c->scrollTop < 0)
        c->scrollTop = 0;
    return c->scrollTop;
}

/*
 * Where a control lies in cells, from the dialog's face: a cell is four
 * dialog units across and eight down, and each edge goes to the nearest
 * cell line, so that controls a unit or two apart still line up. At least
 * one cell each way.
 */
struct Place {
    int row, column, width, height;
};

static int NearestCell(int units, int perCell)
{
    return (units + perCell / 2) / perCell;
}

static struct Place PlaceOf(const struct QelWindow *c)
{
    struct Place at;
    at.row = NearestCell(c->y, 8);
    at.column = NearestCell(c->x, 4);
    at.height = NearestCell(c->y + c->cy, 8) - at.row;
    at.width = NearestCell(c->x + c->cx, 4) - at.column;
    if (at.height < 1)
        at.height = 1;
    if (at.width < 1)
        at.width = 1;
    return at;
}

/* The cell of a field's caret from the field's top left corner; 0 when it is scrolled out of view. */
static int CaretCell(struct QelWindow *f, int *row, int *column)
{
    struct Place at = PlaceOf(f);
    int width = at.width, height = at.height;
    *row = 0;
    if (f->style & ES_MULTILINE) {
        int lines;
        *row = CaretLine(f, width, column, &lines) - ScrollTop(f, width, height);
    } else {
        *column = (int)(QelEditCaret(f) - FirstShown(f, width));
    }
    if (*column >= width)
        *column = width - 1;
    return *row >= 0 && *row < height;
}

static void DrawControl(struct QelWindow *c, int top, int left, HWND focus)
{
    struct Place at = PlaceOf(c);
    int row = top + at.row, column = left + at.column, width = at.width, height = at.height;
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
        if (c->style & ES_MULTILINE)
            DrawLines(body, row, column, width, height, ScrollTop(c, width, height), Wraps(c), 0, 0);
        else
            Cells(body + FirstShown(c, width), width, 0, (c->style & ES_PASSWORD) ? '*' : 0, 0);
    } else {
        Style(text, back, c->font, 0);
        DWORD type = c->style & SS_TYPEMASK;
        int wrap = type != SS_SIMPLE && type != SS_LEFTNOWORDWRAP; /* a label wraps at blanks as the platform's does */
        DrawLines(body, row, column, width, height, 0, wrap, type == SS_CENTER ? 1 : type == SS_RIGHT ? 2 : 0,
                  !(c->style & SS_NOPREFIX));
    }
}

/* Draws a dialog centred on the screen: a title bar, the face, the controls. */
static void DrawDialog(HWND dialog, int rows, int columns)
{
    struct QelWindow *d = QelWindowOf(dialog);
    int width = NearestCell(d->cx, 4) + 2, height = NearestCell(d->cy, 8) + 2;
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
        if (CaretCell(f, &row, &column)) {
            MoveTo(top + 1 + PlaceOf(f).row + row, left + 1 + PlaceOf(f).column + column);
            PutText("\x1b[?25h");
        } else {
            PutText("\x1b[?25l");
        }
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
 * The key an escape sequence (after its ESC) stands for, by what has the
 * focus (0 another control, 1 a one-line field, 2 a multi-line one): in a
 * field the arrows left and right, Home, End and Delete edit, in a
 * multi-line one the arrows up and down and the page keys scroll; elsewhere
 * arrow down or right moves on like Tab. 0 for a sequence that means
 * nothing here.
 */
static int SequenceKey(const unsigned char *sequence, ssize_t n, int field)
{
    if (n < 2 || (sequence[0] != '[' && sequence[0] != 'O'))
        return 0;
    int final = sequence[1];
    if (n >= 3 && sequence[2] == '~') /* the numbered keys: ESC [ 3 ~ is Delete */
        final = final == '1' || final == '7'   ? 'H'
                : final == '4' || final == '8' ? 'F'
                : final == '3'                 ? '~'
                : final == '5'                 ? 'P'
                : final == '6'                 ? 'N'
                                               : 0;
    if (field == 2 && (final == 'A' || final == 'B' || final == 'P' || final == 'N'))
        return final == 'A' ? VK_UP : final == 'B' ? VK_DOWN : final == 'P' ? VK_PRIOR : VK_NEXT;
    if (final == 'B' || (final == 'C' && !field))
        return VK_TAB;
    if (!field)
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

/* Scrolls a multi-line field's view by a line or a page; drawing keeps it inside the text. */
static void ScrollField(struct QelWindow *f, int key)
{
    int page = PlaceOf(f).height;
    f->scrollTop += key == VK_UP ? -1 : key == VK_DOWN ? 1 : key == VK_PRIOR ? -page : page;
    if (f->scrollTop < 0)
        f->scrollTop = 0;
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
 * A character the terminal sent in UTF-8, from its first byte on: typed in
 * code page 1252, the module's; one the page lacks is not typed.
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
    int c = UnicodeToCp1252(NextUtf8(&p));
    if (c >= 0x20)
        PostMessageA(focus, WM_CHAR, (WPARAM)c, 0);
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
        if (n == 1 && sequence[0] > 0x20 && sequence[0] < 0x7F) { /* Alt and a key */
            PostMessageA(focus ? focus : dialog, WM_SYSCHAR, sequence[0], 0);
            return;
        }
        if (n == 2 && sequence[0] == '[' && sequence[1] == 'Z') { /* Shift and Tab */
            QelDialogShiftKey(dialog, VK_TAB);
            return;
        }
        struct QelWindow *f = QelWindowOf(focus);
        int field = f && f->kind == KIND_EDIT ? ((f->style & ES_MULTILINE) ? 2 : 1) : 0;
        int mapped = SequenceKey(sequence, n, field);
        if (mapped == VK_UP || mapped == VK_DOWN || mapped == VK_PRIOR || mapped == VK_NEXT)
            ScrollField(f, mapped);
        else if (mapped)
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
    else if (key >= 0x80 && focus)
        TypeUtf8(focus, key);
    else if (key >= 0x20 && focus)
        PostMessageA(focus, WM_CHAR, key, 0);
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
    RestoreTerminal();
    lastRender = QelNow();
}

/*
 * A loop waits on the terminal: draw, then wait for a key until the next
 * timer falls due. With nothing to wait for the run cannot go on.
 */
void QelTerminalWait(HWND dialog)
{
    if (!dialog && !QelHasTimers())
        QelNeedAnswer(dialog);
    sessionStarted = 1;
    Render();
    lastRender = QelNow();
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
