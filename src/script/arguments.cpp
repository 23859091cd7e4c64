#include "script/interpreter.h"

#include "script/tokens.h"

/* A token the command may act on only as a whole: none when cut. */
const char *GetWholeToken(BlockContext *block, int n)
{
    int cut;
    const char *token = TakeToken(block->line, n, &cut);
    if (block->lineCut || cut)
        return 0;
    return token;
}

/* The text of the control a "$" reference names, bounded by size. */
int ReadControlText(BlockContext *block, const char *reference, char *buffer, int size, int whole)
{
    HWND control = GetDlgItem(block->window, ParseNumber(reference + 1));
    if (!control)
        return 1;
    if (whole && SendMessageA(control, WM_GETTEXTLENGTH, 0, 0) >= size)
        return 0;
    SendMessageA(control, WM_GETTEXT, (WPARAM)size, (LPARAM)buffer);
    return 1;
}
