#include "run/run_state.h"
#include "script/tokens.h"
#include "ui/control_reference.h"
#include "ui/dialogs.h"
#include "ui/fade.h"
#include "ui/script_commands.h"

/* Enters a control into the fade table: its text starts in the colour of
   the dialog it is painted on (the script's background, else the system's
   colour of dialogs) and moves toward red, green, blue by speed + 1 units
   per tick. A full table changes nothing. */
void FadeText(BlockContext *block)
{
    const char *reference = GetToken(block->line, 1);
    if (!IsControlReference(reference) || fadeCount >= FADE_ENTRIES)
        return;
    uint32_t i = fadeCount;
    fadeControls[i] = GetDlgItem(block->window, ParseNumber(reference + 1));
    fadeTarget[i] = ColourOfTokens(block, 2);
    fadeSpeed[i] = ParseNumber(GetToken(block->line, 5));
    StopFade();
    COLORREF start = dialogBrush && dialogBackground ? dialogBackground : GetSysColor(COLOR_BTNFACE);
    fadeBackground = start;
    fadeCurrent[i] = start;
    fadeBrush = CreateSolidBrush(start);
    fadeCount++;
    fadeTimerId = SetTimer(mainWindow, FADE_TIMER_ID, FADE_PERIOD, 0);
}

void StopFade()
{
    if (fadeTimerId) {
        KillTimer(mainWindow, fadeTimerId);
        fadeTimerId = 0;
    }
    if (fadeBrush) {
        DeleteObject(fadeBrush);
        fadeBrush = 0;
    }
}
