/*
 * Drawing the open dialogs into the terminal's cells: each dialog centred,
 * innermost last, with a caption bar, a frame and a shadow; its controls at
 * the places its template gives them (a dialog unit is a quarter cell
 * across and an eighth down), in the colours the dialog chose for them.
 */
#include <stdio.h>
#include <string.h>

#include "platform/common/text_form.h"
#include "platform/linux/terminal.h"

enum { LINE_ROOM = 512 };

/* Box-drawing and block characters. */
enum {
    GLYPH_HORIZONTAL = 0x2500,
    GLYPH_VERTICAL = 0x2502,
    GLYPH_TOP_LEFT = 0x250C,
    GLYPH_TOP_RIGHT = 0x2510,
    GLYPH_BOTTOM_LEFT = 0x2514,
    GLYPH_BOTTOM_RIGHT = 0x2518,
    GLYPH_TRACK = 0x2591,
    GLYPH_THUMB = 0x2588,
    GLYPH_CLOSE = 0x00D7
};

/* One line of a text as it shows: a character per cell, a wide one in the
   first of its two cells (the second holds TAIL). */
struct Line {
    uint32_t glyphs[LINE_ROOM];
    int length; /* cells */
    int mark;   /* the cell of the mnemonic letter, or -1 */
};

enum { TAIL = 0 };

/*
 * One line of text as it shows in width cells: up to a line break or, with
 * wrap set, up to the last blank that lets the line fit (the blank is not
 * shown; a word longer than the width is cut, never inside a character: a
 * wide character without room for both its cells goes to the next line;
 * combining marks and other characters of no width are not shown).
 * With prefix set a mnemonic '&' is dropped and the letter after it marked
 * ("&&" shows one '&'). Returns where the next line starts, or null after
 * the last line.
 */
static const char *TakeLine(const char *text, int width, int wrap, int prefix, struct Line *line)
{
    int n = 0, fitted = -1, full = 0; /* fitted: the length up to the last blank met */
    const char *p = text, *resume = 0;
    if (width > LINE_ROOM)
        width = LINE_ROOM;
    line->length = 0;
    line->mark = -1;
    if (!p)
        return 0;
    while (*p && *p != '\r' && *p != '\n') {
        const char *next = p;
        int marked = 0;
        if (prefix && *p == '&' && p[1]) {
            next++;
            marked = *next != '&';
        }
        uint32_t c = NextUtf8(&next);
        int cells = QelCellWidth(c);
        if (cells == 0) {
            p = next;
            continue;
        }
        if (wrap && n + cells > width) {
            if (c == ' ')
                fitted = n, resume = next;
            if (n == 0) /* not even one character fits: it is passed over */
                return *next ? next : 0;
            line->length = fitted >= 0 ? fitted : n;
            return fitted >= 0 ? resume : p;
        }
        if (marked && line->mark < 0)
            line->mark = n;
        if (wrap && c == ' ')
            fitted = n, resume = next;
        if (n + cells <= width && !full) {
            line->glyphs[n] = c;
            if (cells == 2)
                line->glyphs[n + 1] = TAIL;
            line->length = n + cells;
        } else {
            full = 1;
        }
        n += cells;
        p = next;
    }
    if (*p == '\r')
        p++;
    return *p == '\n' ? p + 1 : *p ? p : 0;
}

/* The lines a text takes in width cells. */
static int LineCount(const char *text, int width, int wrap)
{
    struct Line line;
    int lines = 0;
    for (const char *p = text ? text : ""; p; p = TakeLine(p, width, wrap, 0, &line))
        lines++;
    return lines;
}

/* The cells the bytes of text from `from` to `to` take on one line. */
static int CellsBetween(const char *text, size_t from, size_t to)
{
    int cells = 0;
    for (const char *p = text + from; p < text + to && *p;)
        cells += QelCellWidth(NextUtf8(&p));
    return cells;
}

/*
 * Writes a line into width cells from (row, column), aligned (0 left, 1
 * centred, 2 right): its characters with textPen, its mnemonic letter
 * underlined, the rest blank with pen.
 */
static void PutLine(int row, int column, const struct Line *line, int width, int align, const struct QelPen *pen,
                    const struct QelPen *textPen)
{
    int n = line->length, left = align == 1 ? (width - n) / 2 : align == 2 ? width - n : 0;
    for (int i = 0; i < width; i++) {
        int at = i - left;
        if (at < 0 || at >= n) {
            QelSetCell(row, column + i, ' ', pen);
            continue;
        }
        if (line->glyphs[at] == TAIL)
            continue;
        struct QelPen letter = *textPen;
        if (at == line->mark)
            letter.flags |= CELL_UNDERLINE;
        QelSetCell(row, column + i, line->glyphs[at], &letter);
    }
}

/* Writes one line of text (no wrapping) in width cells; see TakeLine for prefix. */
static void PutText(int row, int column, const char *text, int width, int align, int prefix,
                    const struct QelPen *pen)
{
    struct Line line;
    TakeLine(text, width, 0, prefix, &line);
    PutLine(row, column, &line, width, align, pen, pen);
}

/* Draws height rows of a text from its line `first` on; rows past its end are blank. */
static void PutLines(const char *text, struct Place at, int first, int wrap, int align, int prefix,
                     const struct QelPen *pen, const struct QelPen *textPen)
{
    struct Line line;
    for (int i = 0; i < first && text; i++)
        text = TakeLine(text, at.width, wrap, prefix, &line);
    for (int i = 0; i < at.height; i++) {
        text = TakeLine(text, at.width, wrap, prefix, &line);
        PutLine(at.row + i, at.column, &line, at.width, align, pen, textPen);
    }
}

static void Fill(int row, int column, int height, int width, uint32_t glyph, const struct QelPen *pen)
{
    for (int r = row; r < row + height; r++)
        for (int c = column; c < column + width; c++)
            QelSetCell(r, c, glyph, pen);
}

/* A rectangle's outline in box-drawing characters. */
static void Outline(struct Place at, const struct QelPen *pen)
{
    int bottom = at.row + at.height - 1, right = at.column + at.width - 1;
    Fill(at.row, at.column + 1, 1, at.width - 2, GLYPH_HORIZONTAL, pen);
    Fill(bottom, at.column + 1, 1, at.width - 2, GLYPH_HORIZONTAL, pen);
    Fill(at.row + 1, at.column, at.height - 2, 1, GLYPH_VERTICAL, pen);
    Fill(at.row + 1, right, at.height - 2, 1, GLYPH_VERTICAL, pen);
    QelSetCell(at.row, at.column, GLYPH_TOP_LEFT, pen);
    QelSetCell(at.row, right, GLYPH_TOP_RIGHT, pen);
    QelSetCell(bottom, at.column, GLYPH_BOTTOM_LEFT, pen);
    QelSetCell(bottom, right, GLYPH_BOTTOM_RIGHT, pen);
}

/*
 * A scroll bar in one column: a track with a thumb whose place and length
 * show which of `lines` lines the `shown` rows from `first` on are.
 */
static void ScrollBar(int row, int column, int height, int lines, int first, const struct QelPen *pen)
{
    Fill(row, column, height, 1, GLYPH_TRACK, pen);
    if (lines <= height)
        return;
    int thumb = height * height / lines, room;
    if (thumb < 1)
        thumb = 1;
    room = height - thumb;
    int top = lines - height > 0 ? (first * room + (lines - height) / 2) / (lines - height) : 0;
    Fill(row + top, column, thumb, 1, GLYPH_THUMB, pen);
}

/* The background a window was painted on: its brush's colour, else the context's. */
static COLORREF Background(struct QelWindow *w)
{
    struct QelGdiObject *brush = QelGdiOf(w->brush);
    if (brush && brush->kind == GDI_BRUSH)
        return brush->colour;
    return w->paints ? w->backColour : GetSysColor(COLOR_BTNFACE);
}

/* Bold, faint and italic from a font's weight and slant. */
static int FontFlags(HFONT font)
{
    struct QelGdiObject *f = QelGdiOf(font);
    if (!f)
        return 0;
    return (f->weight >= 600 ? CELL_BOLD : 0) | (f->weight && f->weight <= 300 ? CELL_FAINT : 0) |
           (f->italic ? CELL_ITALIC : 0);
}

static int NearestCell(int units, int perCell)
{
    return (units + perCell / 2) / perCell;
}

/*
 * Where a control lies in cells, from the dialog's face: a cell is four
 * dialog units across and eight down, and each edge goes to the nearest
 * cell line, so that controls a unit or two apart still line up. At least
 * one cell each way.
 */
struct Place QelPlaceOf(const struct QelWindow *c)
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

/*
 * Where the text a single-line field shows begins: it scrolls no further
 * than it must to keep the caret in view, a whole character at a time.
 */
static size_t FirstShown(struct QelWindow *c, int width)
{
    const char *text = c->text ? c->text : "";
    size_t caret = QelEditCaret(c), first = 0;
    while (first < caret && CellsBetween(text, first, caret) >= width) {
        const char *p = text + first;
        NextUtf8(&p);
        first = (size_t)(p - text);
    }
    return first;
}

/* A multi-line field wraps its lines at its width unless it scrolls sideways. */
static int Wraps(struct QelWindow *c)
{
    return !(c->style & ES_AUTOHSCROLL);
}

/*
 * The columns a multi-line field's text takes: all of its width, less the
 * last column for a scroll bar when it has one (WS_VSCROLL) or its text
 * needs more rows than it has.
 */
static int TextWidth(struct QelWindow *c, struct Place at)
{
    if (at.width > 1 && ((c->style & WS_VSCROLL) || LineCount(c->text, at.width, Wraps(c)) > at.height))
        return at.width - 1;
    return at.width;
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
            caretLine = line, *column = CellsBetween(text, (size_t)(p - text), caret);
    }
    *lines = line;
    return caretLine;
}

/*
 * The first line a multi-line field shows. The view follows the caret when
 * typing or the caret keys moved it (not when all the text is selected, as
 * focusing the field does), and the scroll keys move it on their own.
 */
static int ScrollTop(struct QelWindow *c, int width, int height, int *lines)
{
    int column, caretLine = CaretLine(c, width, &column, lines);
    if (!c->selectAll && c->caret != c->scrollCaret) {
        if (caretLine < c->scrollTop)
            c->scrollTop = caretLine;
        if (caretLine >= c->scrollTop + height)
            c->scrollTop = caretLine - height + 1;
        c->scrollCaret = c->caret;
    }
    if (c->scrollTop > *lines - height)
        c->scrollTop = *lines - height;
    if (c->scrollTop < 0)
        c->scrollTop = 0;
    return c->scrollTop;
}

/* Scrolls a multi-line field's view by a line or a page; drawing keeps it inside the text. */
void QelScrollField(struct QelWindow *f, int key)
{
    int page = QelPlaceOf(f).height;
    f->scrollTop += key == VK_UP ? -1 : key == VK_DOWN ? 1 : key == VK_PRIOR ? -page : page;
    if (f->scrollTop < 0)
        f->scrollTop = 0;
}

/* The cell of a field's caret from the field's top left corner; 0 when it is scrolled out of view. */
static int CaretCell(struct QelWindow *f, int *row, int *column)
{
    struct Place at = QelPlaceOf(f);
    int width = at.width, height = at.height;
    *row = 0;
    if (f->style & ES_MULTILINE) {
        int lines;
        width = TextWidth(f, at);
        *row = CaretLine(f, width, column, &lines);
        *row -= ScrollTop(f, width, height, &lines);
    } else {
        *column = CellsBetween(f->text ? f->text : "", FirstShown(f, width), QelEditCaret(f));
    }
    if (*column >= width)
        *column = width - 1;
    return *row >= 0 && *row < height;
}

/* The pen of the platform's selection and highlight: white on dark blue. */
static struct QelPen Highlight(void)
{
    struct QelPen pen = {GetSysColor(COLOR_HIGHLIGHTTEXT), GetSysColor(COLOR_HIGHLIGHT), CELL_MONO_INVERSE};
    return pen;
}

/* An edit field: on white unless read-only, its text selected when all of it is and it has the focus. */
static void DrawEdit(struct QelWindow *c, struct Place at, struct QelPen pen, int focused)
{
    int readOnly = (c->style & (ES_READONLY | WS_DISABLED)) != 0;
    const char *body = c->text ? c->text : "";
    struct QelPen textPen = pen;
    if (!readOnly)
        pen.back = textPen.back = GetSysColor(COLOR_WINDOW);
    if (c->selectAll && focused && *body) {
        textPen = Highlight();
        textPen.flags |= pen.flags;
    }
    if (!(c->style & ES_MULTILINE)) {
        if (!readOnly)
            pen.flags |= CELL_MONO_UNDERLINE, textPen.flags |= CELL_MONO_UNDERLINE;
        struct Line line;
        size_t first = FirstShown(c, at.width), from, to;
        TakeLine(body + first, at.width, 0, 0, &line);
        if (c->style & ES_PASSWORD) /* a star for each cell, so the caret keeps its place */
            for (int i = 0; i < line.length; i++)
                line.glyphs[i] = '*';
        PutLine(at.row, at.column, &line, at.width, 0, &pen, &textPen);
        /* a part selected with Shift shows as the selection does, its
           characters' cells counted from the first shown */
        QelEditSelection(c, &from, &to);
        struct QelPen selected = Highlight();
        selected.flags |= pen.flags;
        int cell = 0;
        for (const char *p = body + first; focused && !c->selectAll && *p && cell < line.length;) {
            size_t offset = (size_t)(p - body);
            int width = QelCellWidth(NextUtf8(&p));
            if (offset >= from && offset < to && width)
                QelSetCell(at.row, at.column + cell, line.glyphs[cell], &selected);
            cell += width;
        }
        return;
    }
    struct Place text = at;
    int lines;
    text.width = TextWidth(c, at);
    int first = ScrollTop(c, text.width, text.height, &lines);
    PutLines(body, text, first, Wraps(c), 0, 0, &pen, &textPen);
    if (text.width < at.width)
        ScrollBar(at.row, at.column + text.width, at.height, lines, first, &pen);
}

/* A progress bar: its filled part in the highlight colour, the percentage in its middle. */
static void DrawProgress(struct QelWindow *c, struct Place at)
{
    struct QelPen filled = Highlight(), empty = {0x000000, GetSysColor(COLOR_WINDOW), CELL_MONO_UNDERLINE};
    int percent = QelProgressPercent(c);
    long long span = (long long)c->high - c->low;
    int cells = span > 0 ? (int)((long long)(c->position - c->low) * at.width / span) : 0;
    char label[8];
    int length = snprintf(label, sizeof label, "%d%%", percent), start = (at.width - length) / 2;
    int middle = at.row + (at.height - 1) / 2;
    for (int row = at.row; row < at.row + at.height; row++)
        for (int i = 0; i < at.width; i++) {
            int inLabel = row == middle && i >= start && i < start + length;
            QelSetCell(row, at.column + i, inLabel ? (unsigned char)label[i - start] : ' ', i < cells ? &filled : &empty);
        }
}

/* A list box: its items from the first shown, the current one highlighted. */
static void DrawList(struct QelWindow *c, struct Place at, struct QelPen pen, int focused)
{
    struct QelPen current = focused ? Highlight() : pen;
    if (!focused)
        current.back = GetSysColor(COLOR_BTNFACE);
    pen.back = GetSysColor(COLOR_WINDOW);
    int width = c->itemCount > at.height && at.width > 1 ? at.width - 1 : at.width;
    if (c->caret < c->scrollTop)
        c->scrollTop = c->caret;
    if (c->caret >= c->scrollTop + at.height)
        c->scrollTop = c->caret - at.height + 1;
    if (c->scrollTop > c->itemCount - at.height)
        c->scrollTop = c->itemCount - at.height;
    if (c->scrollTop < 0)
        c->scrollTop = 0;
    for (int i = 0; i < at.height; i++) {
        int index = c->scrollTop + i;
        const char *item = QelListItem(c, index);
        const struct QelPen *line = item && index == c->caret ? &current : &pen;
        struct Line shown;
        TakeLine(item, width, 0, 0, &shown);
        PutLine(at.row + i, at.column, &shown, width, 0, line, line);
    }
    if (width < at.width)
        ScrollBar(at.row, at.column + width, at.height, c->itemCount, c->scrollTop, &pen);
}

/* Draws a control; the face's top left cell is (top, left). */
static void DrawControl(struct QelWindow *c, int top, int left, int focused)
{
    struct Place at = QelPlaceOf(c);
    at.row += top, at.column += left;
    COLORREF text = (c->style & WS_DISABLED) ? GetSysColor(COLOR_GRAYTEXT) : c->paints ? c->textColour : 0;
    struct QelPen pen = {text, Background(c), FontFlags(c->font) | ((c->style & WS_DISABLED) ? CELL_MONO_FAINT : 0)};
    DWORD type = c->style & BS_TYPEMASK;
    char label[1100];
    const char *body = c->text ? c->text : "";
    if (c->kind == KIND_BUTTON && (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON)) {
        if (focused)
            pen.flags |= CELL_INVERSE;
        snprintf(label, sizeof label, type == BS_DEFPUSHBUTTON ? "<%s>" : "[%s]", body);
        PutText(at.row, at.column, label, at.width, 1, 1, &pen);
    } else if (c->kind == KIND_BUTTON && type == BS_GROUPBOX) {
        if (at.height > 1 && at.width > 2)
            Outline(at, &pen);
        snprintf(label, sizeof label, " %s ", body);
        struct Line line;
        TakeLine(label, at.width - 2, 0, 1, &line);
        PutLine(at.row, at.column + 1, &line, line.length, 0, &pen, &pen);
    } else if (c->kind == KIND_BUTTON) {
        static const char marks[] = " x-";
        snprintf(label, sizeof label, "[%c] %s", marks[c->check % 3], body);
        if (focused)
            pen.flags |= CELL_INVERSE;
        PutText(at.row, at.column, label, at.width, 0, 1, &pen);
    } else if (c->kind == KIND_EDIT) {
        DrawEdit(c, at, pen, focused);
    } else if (c->kind == KIND_PROGRESS) {
        DrawProgress(c, at);
    } else if (c->kind == KIND_LIST) {
        DrawList(c, at, pen, focused);
    } else {
        DWORD type = c->style & SS_TYPEMASK;
        int wrap = type != SS_SIMPLE && type != SS_LEFTNOWORDWRAP; /* a label wraps at blanks as the platform's does */
        PutLines(body, at, 0, wrap, type == SS_CENTER ? 1 : type == SS_RIGHT ? 2 : 0, !(c->style & SS_NOPREFIX),
                 &pen, &pen);
    }
}

/* Where a dialog's box lies: centred, its face with a caption row above and a frame row below. */
static struct Place BoxOf(const struct QelWindow *d, int rows, int columns)
{
    struct Place box;
    box.width = NearestCell(d->cx, 4) + 2;
    box.height = NearestCell(d->cy, 8) + 2;
    box.row = rows > box.height ? (rows - box.height) / 2 : 0;
    box.column = columns > box.width ? (columns - box.width) / 2 : 0;
    return box;
}

/*
 * Draws a dialog: its shadow on what lies below, the caption bar (in the
 * active colours for the one that takes input), the framed face, the
 * controls. Returns where the caret is when a field of it has the focus.
 */
static void DrawDialog(HWND dialog, int active, int rows, int columns, int *cursorRow, int *cursorColumn)
{
    struct QelWindow *d = QelWindowOf(dialog);
    struct Place box = BoxOf(d, rows, columns);
    QelShade(box.row + 1, box.column + 2, box.height, box.width);
    struct QelPen face = {GetSysColor(COLOR_GRAYTEXT), Background(d), 0};
    Fill(box.row + 1, box.column, box.height - 1, box.width, ' ', &face);
    Outline(box, &face);
    struct QelPen caption = {0xFFFFFF, GetSysColor(COLOR_ACTIVECAPTION), CELL_BOLD | CELL_MONO_INVERSE};
    if (!active)
        caption.text = GetSysColor(COLOR_BTNFACE), caption.back = GetSysColor(COLOR_INACTIVECAPTION);
    caption.flags |= FontFlags(d->font);
    Fill(box.row, box.column, 1, box.width, ' ', &caption); /* the caption bar covers the frame's top */
    PutText(box.row, box.column + 1, d->text, box.width - 4, 0, 0, &caption);
    if (d->style & WS_SYSMENU)
        QelSetCell(box.row, box.column + box.width - 2, GLYPH_CLOSE, &caption);
    HWND focus = GetFocus();
    QelClip(box.row + 1, box.column + 1, box.height - 2, box.width - 2);
    for (HWND child = QelFirstChild(dialog); child; child = QelNextChild(dialog, child)) {
        struct QelWindow *c = QelWindowOf(child);
        if (c->visible)
            DrawControl(c, box.row + 1, box.column + 1, active && child == focus);
    }
    QelClip(0, 0, rows, columns);
    struct QelWindow *f = QelWindowOf(focus);
    int row, column;
    if (active && f && f->kind == KIND_EDIT && f->parent == dialog && CaretCell(f, &row, &column)) {
        *cursorRow = box.row + 1 + QelPlaceOf(f).row + row;
        *cursorColumn = box.column + 1 + QelPlaceOf(f).column + column;
    }
}

/* The screen a dialog cannot fit in: one clear request for a bigger terminal. */
static void DrawTooSmall(struct Place box, int rows, int columns)
{
    char text[160];
    snprintf(text, sizeof text, "Please make the terminal at least %d columns wide and %d rows high (it is %d by %d).",
             box.width, box.height, columns, rows);
    struct QelPen pen = {TERMINAL_COLOUR, TERMINAL_COLOUR, CELL_BOLD};
    struct Place at = {0, 0, columns, rows};
    int lines = LineCount(text, columns, 1);
    at.row = rows > lines ? (rows - lines) / 2 : 0;
    at.height = lines;
    PutLines(text, at, 0, 1, 1, 0, &pen, &pen);
}

int QelDrawDialogs(int rows, int columns, int *cursorRow, int *cursorColumn)
{
    int innermost = -1;
    *cursorRow = *cursorColumn = -1;
    for (int i = 0; i < qelModalDepth; i++)
        if (QelWindowOf(qelModalStack[i]) && QelWindowOf(qelModalStack[i])->visible)
            innermost = i;
    QelScreenStart(rows, columns);
    if (innermost >= 0) {
        struct Place box = BoxOf(QelWindowOf(qelModalStack[innermost]), rows, columns);
        if (box.width > columns || box.height > rows) {
            DrawTooSmall(box, rows, columns);
            return 0;
        }
    }
    struct QelPen desktop = {0xFFFFFF, GetSysColor(COLOR_BACKGROUND), 0};
    Fill(0, 0, rows, columns, ' ', &desktop);
    for (int i = 0; i <= innermost; i++)
        if (QelWindowOf(qelModalStack[i]) && QelWindowOf(qelModalStack[i])->visible)
            DrawDialog(qelModalStack[i], i == innermost, rows, columns, cursorRow, cursorColumn);
    return 1;
}
