#include <string.h>

#include "platform/common/ascii_case.h"
#include "script/tokens.h"
#include "ui/control_reference.h"
#include "ui/dialogs.h"
#include "ui/script_commands.h"

enum { FONT_LIST_SIZE = 1024, FONT_NAME_SIZE = 100 };

static HFONT fonts[FONT_LIST_SIZE]; /* every font SetFont made, alive until Abort */
static int fontCount;

enum { WEIGHT_LIGHT = 200, WEIGHT_NORMAL = 400, WEIGHT_BOLD = 800 };

/* Copies text of at most 99 characters, upper-cased when asked; 0 when it
   is longer (a cut face name or style would ask for another font). */
static int CopyShort(char *out, const char *text, int upper)
{
    int i = 0;
    for (; text[i]; i++) {
        if (i == FONT_NAME_SIZE - 1)
            return 0;
        char c = text[i];
        out[i] = upper ? UpperAscii(c) : c;
    }
    out[i] = 0;
    return 1;
}

/* The weight the style letters ask for: L light, else B bold, else normal. */
static int StyleWeight(const char *style)
{
    if (strchr(style, 'L'))
        return WEIGHT_LIGHT;
    return strchr(style, 'B') ? WEIGHT_BOLD : WEIGHT_NORMAL;
}

enum { LARGEST_POINTS = 1000, POINTS_PER_INCH = 72, USUAL_DPI = 96 };

/* A size in points (up to 1000) as a character height on the screen, at
   its DPI. */
static int ScreenHeight(int points)
{
    HDC screen = GetDC(0);
    int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen)
        ReleaseDC(0, screen);
    if (dpi <= 0 || dpi > 10 * USUAL_DPI)
        dpi = USUAL_DPI;
    if (points > LARGEST_POINTS)
        points = LARGEST_POINTS;
    if (points < -LARGEST_POINTS)
        points = -LARGEST_POINTS;
    return (points * dpi + POINTS_PER_INCH / 2) / POINTS_PER_INCH;
}

/* Gives a control (identifier 0: the dialog) a font of face, size in points
   and style letters F (fixed pitch), I (italic), B (bold), L (light), in
   either case. A full font list, a face name or style of over 99
   characters, or a font that cannot be made changes nothing. */
void SetFont(BlockContext *block)
{
    const char *reference = GetToken(block->line, 1);
    if (!IsControlReference(reference) || fontCount >= FONT_LIST_SIZE)
        return;
    char face[FONT_NAME_SIZE], style[FONT_NAME_SIZE];
    if (!CopyShort(face, GetToken(block->line, 2), 0))
        return;
    int size = ParseNumber(GetToken(block->line, 3));
    if (!CopyShort(style, GetToken(block->line, 4), 1))
        return;
    DWORD pitch = strchr(style, 'F') ? FIXED_PITCH : 0;
    DWORD italic = strchr(style, 'I') ? 1 : 0;
    HFONT font = CreateFontA(-ScreenHeight(size), 0, 0, 0, StyleWeight(style), italic, 0, 0, 0, 0, 0, DRAFT_QUALITY, pitch, face);
    if (!font)
        return;
    fonts[fontCount++] = font;
    SendMessageA(ReferencedWindow(block->window, reference), WM_SETFONT, (WPARAM)font, 1);
}

void DeleteFonts()
{
    for (int i = 0; i < fontCount; i++)
        DeleteObject(fonts[i]);
    fontCount = 0;
}
