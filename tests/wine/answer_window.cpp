/*
 * A stand-in for the person at the screen, for the windows that no install
 * script can close:
 *   answer_window ok CAPTION SECONDS     a system dialog: the message box
 *                                        shown before the script is loaded,
 *                                        the folder browser; prints its
 *                                        texts, presses OK
 *   answer_window cancel CAPTION SECONDS the same, pressing Cancel
 *   answer_window close CAPTION SECONDS  a window another program opened
 *                                        (the shell shows a new program
 *                                        group in a window): closes it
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

int main(int argc, char **argv)
{
    if (argc != 4 || (strcmp(argv[1], "ok") && strcmp(argv[1], "cancel") && strcmp(argv[1], "close")))
        return 2;
    int press = strcmp(argv[1], "close") ? (!strcmp(argv[1], "ok") ? IDOK : IDCANCEL) : 0;
    int tenths = atoi(argv[3]) * 10;
    for (int i = 0; i < tenths; i++) {
        HWND window = FindWindowA(press ? "#32770" : 0, argv[2]);
        if (window && IsWindowVisible(window)) {
            if (press) {
                EnumChildWindows(window, PrintText, 0);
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
