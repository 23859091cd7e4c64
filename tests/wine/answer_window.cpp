/*
 * A stand-in for the person at the screen, for the windows that no install
 * script can close:
 *   answer_window ok CAPTION SECONDS [TEXT]
 *                                        a dialog that no script answers:
 *                                        the message box shown before the
 *                                        script is loaded, the password
 *                                        dialog, the folder browser; prints
 *                                        its texts, types TEXT into its edit
 *                                        field, presses OK
 *   answer_window cancel CAPTION SECONDS the same, pressing Cancel
 *   answer_window look CAPTION SECONDS   a script dialog left open: after a
 *                                        while (its text fades meanwhile)
 *                                        prints the colours it is painted
 *                                        in and which buttons are enabled,
 *                                        then presses its button 1
 *   answer_window close CAPTION SECONDS  a window another program opened
 *                                        (the shell shows a new program
 *                                        group in a window), or a dialog
 *                                        left open: closes it as its close
 *                                        box does
 * Waits up to SECONDS for a visible top-level window with that caption.
 * Exits 0 when it answered one, 1 when none came.
 */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The texts of a dialog are its static controls. */
static BOOL CALLBACK PrintText(HWND child, LPARAM)
{
    char className[16], text[1024];
    if (GetClassNameA(child, className, sizeof className) && !lstrcmpiA(className, "Static") &&
        GetWindowTextA(child, text, sizeof text) > 0) {
        printf("%s\n", text);
        fflush(stdout);
    }
    return TRUE;
}

enum { LOOK_DELAY = 3000, LOOKED_CONTROL = 100, MOST_COLOURS = 64 };

static void PrintColour(const char *what, COLORREF colour)
{
    printf("%s %02x%02x%02x\n", what, GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

/* The dialog's own colour (a corner of its client area), the menu colour
   of the system, whether buttons 1 and 2 are enabled, and the colours of
   control 100 from the most used down. */
static void PrintColours(HWND dialog)
{
    HDC context = GetDC(dialog);
    PrintColour("dialog", GetPixel(context, 1, 1));
    ReleaseDC(dialog, context);
    PrintColour("menu", GetSysColor(COLOR_MENU));
    for (int id = IDOK; id <= IDCANCEL; id++)
        printf("button %d %s\n", id, IsWindowEnabled(GetDlgItem(dialog, id)) ? "enabled" : "disabled");
    HWND control = GetDlgItem(dialog, LOOKED_CONTROL);
    RECT area;
    if (!control || !GetWindowRect(control, &area))
        return;
    MapWindowPoints(0, dialog, (POINT *)&area, 2);
    COLORREF colours[MOST_COLOURS];
    int counts[MOST_COLOURS], used = 0;
    context = GetDC(dialog);
    for (int y = area.top; y < area.bottom; y++)
        for (int x = area.left; x < area.right; x++) {
            COLORREF c = GetPixel(context, x, y);
            int i = 0;
            while (i < used && colours[i] != c)
                i++;
            if (i == used) {
                if (used == MOST_COLOURS)
                    continue;
                colours[used] = c;
                counts[used++] = 0;
            }
            counts[i]++;
        }
    ReleaseDC(dialog, context);
    for (int n = 0; n < used; n++) {
        int best = n;
        for (int i = n + 1; i < used; i++)
            if (counts[i] > counts[best])
                best = i;
        COLORREF c = colours[best];
        int k = counts[best];
        colours[best] = colours[n], counts[best] = counts[n];
        colours[n] = c, counts[n] = k;
        printf("control %02x%02x%02x %d\n", GetRValue(c), GetGValue(c), GetBValue(c), k);
    }
    fflush(stdout);
}

int main(int argc, char **argv)
{
    if (argc < 4 || argc > 5 || (strcmp(argv[1], "ok") && strcmp(argv[1], "cancel") && strcmp(argv[1], "look") &&
                      strcmp(argv[1], "close")))
        return 2;
    int press = strcmp(argv[1], "close") ? (strcmp(argv[1], "cancel") ? IDOK : IDCANCEL) : 0;
    int look = !strcmp(argv[1], "look");
    int tenths = atoi(argv[3]) * 10;
    for (int i = 0; i < tenths; i++) {
        HWND window = FindWindowA(press ? "#32770" : 0, argv[2]);
        if (window && IsWindowVisible(window)) {
            if (look) {
                Sleep(LOOK_DELAY);
                PrintColours(window);
            }
            if (press) {
                EnumChildWindows(window, PrintText, 0);
                HWND field = FindWindowExA(window, 0, "Edit", 0);
                if (argc == 5 && field)
                    SendMessageA(field, WM_SETTEXT, 0, (LPARAM)argv[4]);
                PostMessageA(window, WM_COMMAND, press, 0);
            } else {
                PostMessageA(window, WM_CLOSE, 0, 0);
            }
            return 0;
        }
        Sleep(100);
    }
    return 1;
}
