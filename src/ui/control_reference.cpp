/*
 * Reads the tokens of dialog commands as windows and colours, with ParseNumber taking the digits
 * of both.
 */
#include "ui/control_reference.h"

#include "script/interpreter.h"
#include "script/tokens.h"

int IsControlReference(const char *token)
{
    return token[0] == '$';
}

/* Assumes a reference (IsControlReference); null when no such control. */
HWND ReferencedWindow(HWND window, const char *reference)
{
    int id = ParseNumber(reference + 1);
    return id == 0 ? window : GetDlgItem(window, id);
}

static COLORREF Component(BlockContext *block, int n)
{
    // Higher bits would spill into the next component: 300 becomes 44.
    return (COLORREF)ParseNumber(GetToken(block->line, n)) & 0xFF;
}

COLORREF ColourOfTokens(BlockContext *block, int first)
{
    // Red goes lowest: 255, 128, 0 gives 0x0080FF.
    return Component(block, first) | Component(block, first + 1) << 8 | Component(block, first + 2) << 16;
}
