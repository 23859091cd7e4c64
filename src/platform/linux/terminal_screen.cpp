/*
 * The terminal's screen as cells: each render draws every cell anew, and
 * only the cells that differ from what the terminal shows are sent, so a
 * key press redraws a few cells without a flicker. Colours go out as the
 * terminal offers them: 24-bit, the 256-colour palette, the 16 basic
 * colours, or none (NO_COLOR).
 */
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

#include "platform/linux/codepages.h"
#include "platform/linux/locale_settings.h"
#include "platform/linux/terminal.h"

enum { OUTPUT_SIZE = 16384 };

/* A cell whose content the terminal's screen may not show as recorded,
   and the right half of a wide character (drawn with the cell before it). */
static const uint32_t UNKNOWN_GLYPH = 0xFFFFFFFFu, TAIL_GLYPH = 0xFFFFFFFEu;

struct Cell {
    uint32_t glyph;
    uint16_t flags;
    COLORREF text, back;
};

/* This render's cells and what the terminal shows, allocated at the first
   render (a run without a terminal never needs their megabyte): static
   data that big would keep the arm64 module's code from its short
   addresses (cmake/aarch64-linux-gnu.cmake). */
static struct Cell *drawn, *shown;
static int screenRows, screenColumns;
static int clipTop, clipLeft, clipBottom, clipRight; /* bottom and right: past the last cell */
static int shownRows, shownColumns;                  /* the size the shown cells were sent at */
static char output[OUTPUT_SIZE];
static int outputUsed;

void QelOutputFlush(void)
{
    for (int done = 0; done < outputUsed;) {
        ssize_t n = write(qelScreen, output + done, (size_t)(outputUsed - done));
        /* a signal while the terminal's reader lags loses nothing */
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += (int)n;
    }
    outputUsed = 0;
}

void QelOutput(const char *text, int length)
{
    if (length > OUTPUT_SIZE - outputUsed)
        QelOutputFlush();
    if (length > OUTPUT_SIZE)
        length = OUTPUT_SIZE;
    memcpy(output + outputUsed, text, (size_t)length);
    outputUsed += length;
}

static void OutputText(const char *text)
{
    QelOutput(text, (int)strlen(text));
}

/*
 * The colours the terminal offers: none when NO_COLOR is set (to anything
 * but an empty text), 24-bit when COLORTERM says so, the 256-colour
 * palette when TERM names it, else the 16 basic colours.
 */
int QelColourDepth(void)
{
    static int depth = -1;
    if (depth < 0) {
        const char *none = getenv("NO_COLOR"), *colourTerm = getenv("COLORTERM"), *term = getenv("TERM");
        if (none && *none)
            depth = 0;
        else if (colourTerm && (strcmp(colourTerm, "truecolor") == 0 || strcmp(colourTerm, "24bit") == 0))
            depth = 24;
        else if (term && strstr(term, "256"))
            depth = 256;
        else
            depth = 16;
    }
    return depth;
}

/* UTF-8 when the locale's character set says so. */
int QelLocaleIsUtf8(void)
{
    static int utf8 = -1;
    if (utf8 < 0) {
        const char *locale = QelLocaleSetting("LC_CTYPE");
        const char *set = locale ? strchr(locale, '.') : 0;
        utf8 = set && (!strncasecmp(set, ".utf-8", 6) || !strncasecmp(set, ".utf8", 5));
    }
    return utf8;
}

void QelScreenStart(int rows, int columns)
{
    enum { CELLS = SCREEN_ROWS * SCREEN_COLUMNS };
    if (!drawn && (drawn = (struct Cell *)malloc(2 * CELLS * sizeof *drawn)) != 0)
        shown = drawn + CELLS;
    if (!drawn)
        rows = columns = 0; /* no memory for a screen: nothing is drawn */
    screenRows = rows < SCREEN_ROWS ? rows : SCREEN_ROWS;
    screenColumns = columns < SCREEN_COLUMNS ? columns : SCREEN_COLUMNS;
    struct Cell blank = {' ', 0, TERMINAL_COLOUR, TERMINAL_COLOUR};
    for (int i = 0; i < screenRows * screenColumns; i++)
        drawn[i] = blank;
    QelClip(0, 0, screenRows, screenColumns);
}

void QelClip(int top, int left, int height, int width)
{
    clipTop = top < 0 ? 0 : top;
    clipLeft = left < 0 ? 0 : left;
    clipBottom = top + height < screenRows ? top + height : screenRows;
    clipRight = left + width < screenColumns ? left + width : screenColumns;
}

/* A cell about to change: a wide character it is half of loses its other
   half too, so that a wide character is always drawn whole. */
static void Unpair(int row, int column)
{
    struct Cell *c = &drawn[row * screenColumns + column];
    if (c->glyph == TAIL_GLYPH && column > 0)
        c[-1].glyph = ' ';
    else if (column + 1 < screenColumns && c[1].glyph == TAIL_GLYPH)
        c[1].glyph = ' ';
}

static void PutCell(struct Cell *c, uint32_t glyph, const struct QelPen *pen)
{
    c->glyph = glyph;
    c->flags = (uint16_t)pen->flags;
    c->text = pen->text;
    c->back = pen->back;
}

void QelSetCell(int row, int column, uint32_t glyph, const struct QelPen *pen)
{
    if (row < clipTop || row >= clipBottom || column < clipLeft || column >= clipRight)
        return;
    /* nothing the terminal would take as a command reaches it */
    if (glyph < 0x20 || (glyph >= 0x7F && glyph < 0xA0) || glyph > 0x10FFFF)
        glyph = '?';
    int width = QelCellWidth(glyph);
    if (width == 0)
        glyph = ' ';
    else if (width == 2 && column + 1 >= clipRight)
        glyph = ' ', width = 1;
    Unpair(row, column);
    struct Cell *c = &drawn[row * screenColumns + column];
    PutCell(c, glyph, pen);
    if (width == 2) {
        Unpair(row, column + 1);
        PutCell(c + 1, TAIL_GLYPH, pen);
    }
}


/* A shadow darkens what lies under it: the characters stay, in grey on black. */
void QelShade(int top, int left, int height, int width)
{
    for (int row = top; row < top + height; row++)
        for (int column = left; column < left + width; column++)
            if (row >= clipTop && row < clipBottom && column >= clipLeft && column < clipRight) {
                struct Cell *c = &drawn[row * screenColumns + column];
                c->text = 0x808080;
                c->back = 0x000000;
                c->flags &= ~(CELL_INVERSE | CELL_MONO_INVERSE | CELL_MONO_UNDERLINE);
            }
}

void QelScreenForget(void)
{
    shownRows = shownColumns = 0;
}

/* A colour's channel: 0 red, 1 green, 2 blue. */
static int Channel(COLORREF colour, int i)
{
    return (int)(colour >> (8 * i)) & 0xFF;
}

/* The nearest of the 16 basic colours, in the platform's classic shades. */
static int Basic(COLORREF colour)
{
    static const COLORREF palette[16] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080,
                                         0x808000, 0xC0C0C0, 0x808080, 0x0000FF, 0x00FF00, 0x00FFFF,
                                         0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};
    int best = 0, bestDistance = 1 << 30;
    for (int i = 0; i < 16; i++) {
        int distance = 0;
        for (int c = 0; c < 3; c++) {
            int d = Channel(colour, c) - Channel(palette[i], c);
            distance += d * d;
        }
        if (distance < bestDistance)
            best = i, bestDistance = distance;
    }
    return best;
}

/*
 * The nearest colour of the 256-colour palette: of its 6x6x6 colour cube
 * (levels 0, 95, 135, 175, 215, 255) or of its grey ramp (8 to 238).
 */
static int Palette256(COLORREF colour)
{
    static const int weights[3] = {36, 6, 1};
    int cube = 16, cubeDistance = 0, greyDistance = 0, sum = 0;
    for (int c = 0; c < 3; c++) {
        int v = Channel(colour, c), level = v < 48 ? 0 : v < 115 ? 1 : (v - 35) / 40;
        int d = v - (level ? 55 + 40 * level : 0);
        cube += weights[c] * level, cubeDistance += d * d, sum += v;
    }
    int grey = sum / 3, step = grey < 8 ? 0 : grey > 238 ? 23 : (grey - 3) / 10;
    for (int c = 0; c < 3; c++) {
        int d = Channel(colour, c) - (8 + 10 * step);
        greyDistance += d * d;
    }
    return greyDistance < cubeDistance ? 232 + step : cube;
}

/* Appends the SGR parameters of one colour, foreground (base 30) or background (base 40). */
static int ColourCode(char *out, int size, COLORREF colour, int base)
{
    int depth = QelColourDepth();
    if (colour == TERMINAL_COLOUR || depth == 0)
        return 0;
    if (depth == 24)
        return snprintf(out, (size_t)size, ";%d;2;%d;%d;%d", base + 8, Channel(colour, 0), Channel(colour, 1),
                        Channel(colour, 2));
    if (depth == 256)
        return snprintf(out, (size_t)size, ";%d;5;%d", base + 8, Palette256(colour));
    int basic = Basic(colour);
    return snprintf(out, (size_t)size, ";%d", basic < 8 ? base + basic : base + 60 + basic - 8);
}

/* Sets the terminal to a cell's colours and attributes. */
static void PutStyle(const struct Cell *c)
{
    char sgr[80];
    int flags = c->flags, mono = QelColourDepth() == 0;
    int inverse = (flags & CELL_INVERSE) || (mono && (flags & CELL_MONO_INVERSE));
    int underline = (flags & CELL_UNDERLINE) || (mono && (flags & CELL_MONO_UNDERLINE));
    int faint = (flags & CELL_FAINT) || (mono && (flags & CELL_MONO_FAINT));
    int n = snprintf(sgr, sizeof sgr, "\x1b[0%s%s%s%s%s", (flags & CELL_BOLD) ? ";1" : "", faint ? ";2" : "", (flags & CELL_ITALIC) ? ";3" : "", underline ? ";4" : "",
                     inverse ? ";7" : "");
    n += ColourCode(sgr + n, (int)sizeof sgr - n, c->text, 30);
    n += ColourCode(sgr + n, (int)sizeof sgr - n, c->back, 40);
    if (n < (int)sizeof sgr - 1)
        sgr[n++] = 'm';
    QelOutput(sgr, n);
}

static void MoveCursor(int row, int column)
{
    char move[24];
    QelOutput(move, snprintf(move, sizeof move, "\x1b[%d;%dH", row + 1, column + 1));
}

/* Non-zero when two cells show alike but for their characters (without colours, colours do not count). */
static int SameStyle(const struct Cell *a, const struct Cell *b)
{
    return a->flags == b->flags && ((a->text == b->text && a->back == b->back) || QelColourDepth() == 0);
}

static int SameCell(const struct Cell *a, const struct Cell *b)
{
    return a->glyph == b->glyph && SameStyle(a, b);
}

/* The frames, bars and marks in ASCII, for a locale that is not UTF-8. */
static uint32_t AsciiGlyph(uint32_t glyph)
{
    switch (glyph) {
    case 0x2500: return '-';
    case 0x2502: return '|';
    case 0x250C: case 0x2510: case 0x2514: case 0x2518: return '+';
    case 0x2591: return ':';
    case 0x2588: return '#';
    case 0x00D7: return 'x';
    }
    return glyph;
}

/* Sends one cell's character. */
static void PutGlyph(const struct Cell *c)
{
    char utf8[8];
    size_t length = 0;
    PutUtf8(QelLocaleIsUtf8() ? c->glyph : AsciiGlyph(c->glyph), utf8, sizeof utf8, &length);
    QelOutput(utf8, (int)length);
}

/*
 * Sends the cells that changed since the last show (all of them after a
 * change of size, or when full is set), then puts the cursor at the
 * caret, or hides it.
 */
void QelScreenShow(int full, int cursorRow, int cursorColumn)
{
    if (full || shownRows != screenRows || shownColumns != screenColumns) {
        OutputText("\x1b[0m\x1b[2J");
        for (int i = 0; i < screenRows * screenColumns; i++)
            shown[i].glyph = UNKNOWN_GLYPH;
        shownRows = screenRows;
        shownColumns = screenColumns;
    }
    OutputText("\x1b[?25l");
    const struct Cell *style = 0;
    /*
     * A wide character is sent with its head and stands for its tail. A
     * terminal clears both halves of a wide character when one is written
     * over; the drawn cells never keep half of one (Unpair), so the half
     * that goes differs from what is drawn there and is sent as well.
     */
    for (int row = 0; row < screenRows; row++) {
        int next = -1; /* the column the terminal's cursor stands at, when known */
        for (int column = 0; column < screenColumns; column++) {
            struct Cell *d = &drawn[row * screenColumns + column], *s = &shown[row * screenColumns + column];
            int wide = column + 1 < screenColumns && d[1].glyph == TAIL_GLYPH;
            if (d->glyph == TAIL_GLYPH || (SameCell(d, s) && (!wide || SameCell(d + 1, s + 1))))
                continue;
            if (next != column)
                MoveCursor(row, column);
            if (!style || !SameStyle(style, d))
                PutStyle(d);
            PutGlyph(d);
            *s = *d;
            if (wide)
                s[1] = d[1];
            style = s;
            next = column + 1 + wide;
        }
    }
    OutputText("\x1b[0m");
    if (cursorRow >= 0 && cursorRow < screenRows && cursorColumn >= 0 && cursorColumn < screenColumns) {
        MoveCursor(cursorRow, cursorColumn);
        OutputText("\x1b[?25h");
    }
    QelOutputFlush();
}
