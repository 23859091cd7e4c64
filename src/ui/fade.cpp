#include "ui/fade.h"

#include "run/run_state.h"

HWND fadeControls[FADE_ENTRIES];
COLORREF fadeCurrent[FADE_ENTRIES];
COLORREF fadeTarget[FADE_ENTRIES];
int32_t fadeSpeed[FADE_ENTRIES];
uint32_t fadeCount;
UINT_PTR fadeTimerId;
HBRUSH fadeBrush;
COLORREF fadeBackground;

/* current moved one unit toward target in each of its three components. */
static COLORREF MoveColour(COLORREF current, COLORREF target)
{
    COLORREF result = current & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        int now = (int)((current >> shift) & 0xFF);
        int goal = (int)((target >> shift) & 0xFF);
        if (now > goal)
            now--;
        else if (now < goal)
            now++;
        result |= (COLORREF)now << shift;
    }
    return result;
}

/* One tick: every entry moves fadeSpeed + 1 units per component and repaints
   when it changed; a tick that changes nothing stops the timer. */
void FadeStep()
{
    if (fadeCount == 0)
        return;
    int changed = 0;
    for (uint32_t i = 0; i < fadeCount; i++) {
        COLORREF before = fadeCurrent[i];
        /* More than 255 units reach any target; larger speeds change nothing more. */
        int32_t steps = fadeSpeed[i] < 255 ? fadeSpeed[i] + 1 : 256;
        for (int32_t k = 0; k < steps && fadeCurrent[i] != fadeTarget[i]; k++)
            fadeCurrent[i] = MoveColour(fadeCurrent[i], fadeTarget[i]);
        if (fadeCurrent[i] != before) {
            RedrawWindow(fadeControls[i], 0, 0, RDW_INVALIDATE | RDW_NOERASE | RDW_UPDATENOW);
            changed = 1;
        }
    }
    if (!changed && fadeTimerId) {
        KillTimer(mainWindow, fadeTimerId);
        fadeTimerId = 0;
    }
}
