#include "run/run_state.h"
#include "script/tokens.h"
#include "ui/control_reference.h"
#include "ui/dialogs.h"
#include "ui/script_commands.h"

/* Paints dialogs in red, green, blue from now on; 0, 0, 0 gives the window
   system's colours back. */
void SetBackground(BlockContext *block)
{
    dialogBackground = ColourOfTokens(block, 1);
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
