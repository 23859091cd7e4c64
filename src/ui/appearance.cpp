#include "script/commands.h"
#include "script/tokens.h"
#include "shell/run_state.h"
#include "ui/dialogs.h"

/* The low 8 bits of token n as a colour component. */
static COLORREF Component(BlockContext *block, int n)
{
    return (COLORREF)ParseNumber(GetToken(block->line, n)) & 0xFF;
}

/* Paints dialogs in red, green, blue from now on; 0, 0, 0 gives the window
   system's colours back. */
void SetBackground(BlockContext *block)
{
    dialogBackground = Component(block, 1) | Component(block, 2) << 8 | Component(block, 3) << 16;
    DeleteObject(dialogBrush);
    dialogBrush = CreateSolidBrush(dialogBackground);
}

/* Token 1 without its first character is the control identifier. */
static HWND ControlOf(BlockContext *block)
{
    const char *reference = GetToken(block->line, 1);
    return GetDlgItem(block->window, ParseNumber(reference[0] ? reference + 1 : reference));
}

void Enable(BlockContext *block)
{
    EnableWindow(ControlOf(block), 1);
}

void Disable(BlockContext *block)
{
    EnableWindow(ControlOf(block), 0);
}
