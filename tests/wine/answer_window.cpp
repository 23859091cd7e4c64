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
 *   answer_window look CAPTION SECONDS COLOUR
 *                                        a script dialog left open: once its
 *                                        control 100 shows COLOUR (rrggbb;
 *                                        its text fades in to it), prints
 *                                        the colours it is painted in and
 *                                        which buttons are enabled, then
 *                                        presses its button 1
 *   answer_window close CAPTION SECONDS  a window another program opened
 *                                        (the shell shows a new program
 *                                        group in a window), or a dialog
 *                                        left open: closes it as its close
 *                                        box does
 *   answer_window shot CAPTION SECONDS FILE [ACTION...]
 *                                        a dialog waiting for the user:
 *                                        saves what the screen shows of it,
 *                                        once that stays the same (a fading
 *                                        text has faded in), as a PNG
 *                                        picture, prints whether it is in
 *                                        front, the control with the focus,
 *                                        and the selection and first line
 *                                        of its edit field 101, then does
 *                                        the ACTIONs
 *   answer_window do CAPTION SECONDS ACTION...
 *                                        does the ACTIONs in that dialog:
 *                                        press ID, check ID (clicks the
 *                                        check box), type ID TEXT
 *   answer_window wait CAPTION SECONDS   a window of any kind with that
 *                                        caption, for what comes after it
 *   answer_window watch SECONDS DONE FILE
 *                                        the screen while a run that should
 *                                        show nothing goes: until the file
 *                                        DONE exists (SECONDS at most),
 *                                        prints "window CLASS CAPTION" for
 *                                        each visible top-level window that
 *                                        comes, then saves the whole screen
 *                                        as a PNG picture
 *   answer_window busy CAPTION SECONDS   a dialog whose installer waits for
 *                                        a program (this one, started by
 *                                        its RunWait): prints whether it
 *                                        answers a message within a second
 *                                        ("responding"), then clicks its
 *                                        Cancel button
 * Waits up to SECONDS for a visible top-level window with that caption that
 * takes input (not disabled under a dialog it opened). After pressing a
 * button it waits, up to SECONDS again, until the window has taken the
 * answer: it is gone, or disabled under the next dialog. A picture is of
 * the whole window, its caption and frame (drawn by Wine: the virtual
 * display has no window manager) with it. "look" also
 * prints whether it is the foreground window, and the position of its
 * progress bar 105 when it has one. Exits 0 when it answered one, 1 when
 * none came or it did not take the answer, 2 for wrong arguments.
 */
#include <windows.h>
#include <commctrl.h>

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

enum { LOOKED_CONTROL = 100, MOST_COLOURS = 64, TENTH = 100 /* ms: how often a wait looks again */, SETTLED = 3 };

static void PrintColour(const char *what, COLORREF colour)
{
    printf("%s %02x%02x%02x\n", what, GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

/* The colours control 100 of the dialog is painted in, the most used
   first (up to MOST_COLOURS); returns how many. */
static int ControlColours(HWND dialog, COLORREF *colours, int *counts)
{
    HWND control = GetDlgItem(dialog, LOOKED_CONTROL);
    RECT area;
    if (!control || !GetWindowRect(control, &area))
        return 0;
    MapWindowPoints(0, dialog, (POINT *)&area, 2);
    int used = 0;
    HDC context = GetDC(dialog);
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
    }
    return used;
}

/* Waits up to tenths of a second until control 100 shows the colour. */
static void WaitForColour(HWND dialog, COLORREF colour, int tenths)
{
    for (int i = 0; i < tenths; i++) {
        COLORREF colours[MOST_COLOURS];
        int counts[MOST_COLOURS];
        int used = ControlColours(dialog, colours, counts);
        for (int n = 0; n < used; n++)
            if (colours[n] == colour)
                return;
        Sleep(TENTH);
    }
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
    COLORREF colours[MOST_COLOURS];
    int counts[MOST_COLOURS];
    int used = ControlColours(dialog, colours, counts);
    for (int n = 0; n < used; n++)
        printf("control %02x%02x%02x %d\n", GetRValue(colours[n]), GetGValue(colours[n]), GetBValue(colours[n]),
               counts[n]);
    fflush(stdout);
}

/* Whether the dialog is in front, which control has the focus, and for an
   edit field 101 what is selected and which line shows first. */
static void PrintState(HWND dialog)
{
    printf("foreground %d\n", GetForegroundWindow() == dialog);
    GUITHREADINFO thread;
    memset(&thread, 0, sizeof thread);
    thread.cbSize = sizeof thread;
    if (GetGUIThreadInfo(GetWindowThreadProcessId(dialog, 0), &thread) && thread.hwndFocus)
        printf("focus %d\n", GetDlgCtrlID(thread.hwndFocus));
    HWND field = GetDlgItem(dialog, 101);
    char name[16];
    if (field && GetClassNameA(field, name, sizeof name) && !lstrcmpiA(name, "Edit")) {
        DWORD selection = (DWORD)SendMessageA(field, EM_GETSEL, 0, 0);
        printf("selection %u %u\n", (unsigned)LOWORD(selection), (unsigned)HIWORD(selection));
        printf("first line %d\n", (int)SendMessageA(field, EM_GETFIRSTVISIBLELINE, 0, 0));
    }
    fflush(stdout);
}

/* A PNG file of 8-bit RGB rows: the picture's data in stored (not
   compressed) deflate blocks, which every reader takes. */
static unsigned long crcTable[256];

static unsigned long Crc(unsigned long crc, const unsigned char *p, size_t n)
{
    if (!crcTable[1])
        for (unsigned long k = 0; k < 256; k++) {
            unsigned long c = k;
            for (int j = 0; j < 8; j++)
                c = c & 1 ? 0xEDB88320UL ^ (c >> 1) : c >> 1;
            crcTable[k] = c;
        }
    crc ^= 0xFFFFFFFFUL;
    while (n--)
        crc = crcTable[(crc ^ *p++) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFUL;
}

static void Big(unsigned char *p, unsigned long v)
{
    p[0] = (unsigned char)(v >> 24), p[1] = (unsigned char)(v >> 16), p[2] = (unsigned char)(v >> 8), p[3] = (unsigned char)v;
}

static void Chunk(FILE *out, const char *type, const unsigned char *data, size_t n)
{
    unsigned char head[8];
    Big(head, (unsigned long)n);
    memcpy(head + 4, type, 4);
    fwrite(head, 1, 8, out);
    fwrite(data, 1, n, out);
    unsigned long crc = Crc(Crc(0, head + 4, 4), data, n);
    Big(head, crc);
    fwrite(head, 1, 4, out);
}

static int WritePng(const char *path, const unsigned char *rgb, int width, int height)
{
    size_t row = (size_t)width * 3 + 1, raw = row * (size_t)height;
    unsigned char *filtered = (unsigned char *)malloc(raw);
    size_t blocks = raw / 65535 + 1;
    unsigned char *z = (unsigned char *)malloc(raw + blocks * 5 + 6);
    FILE *out = fopen(path, "wb");
    if (!filtered || !z || !out)
        return 0;
    for (int y = 0; y < height; y++) {
        filtered[row * (size_t)y] = 0;
        memcpy(filtered + row * (size_t)y + 1, rgb + (size_t)width * 3 * (size_t)y, (size_t)width * 3);
    }
    size_t n = 0;
    z[n++] = 0x78, z[n++] = 0x01;
    unsigned long a = 1, b = 0;
    for (size_t at = 0; at < raw || at == 0;) {
        size_t part = raw - at > 65535 ? 65535 : raw - at;
        z[n++] = at + part == raw;
        z[n++] = (unsigned char)part, z[n++] = (unsigned char)(part >> 8);
        z[n++] = (unsigned char)~part, z[n++] = (unsigned char)(~part >> 8);
        memcpy(z + n, filtered + at, part);
        for (size_t i = 0; i < part; i++) {
            a = (a + filtered[at + i]) % 65521;
            b = (b + a) % 65521;
        }
        n += part;
        at += part;
        if (!part)
            break;
    }
    Big(z + n, b << 16 | a);
    n += 4;
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    fwrite(signature, 1, 8, out);
    unsigned char header[13];
    Big(header, (unsigned long)width);
    Big(header + 4, (unsigned long)height);
    header[8] = 8, header[9] = 2, header[10] = header[11] = header[12] = 0;
    Chunk(out, "IHDR", header, 13);
    Chunk(out, "IDAT", z, n);
    Chunk(out, "IEND", 0, 0);
    fclose(out);
    free(filtered);
    free(z);
    return 1;
}

/* What the screen shows of the window, caption and frame included (of
   the desktop: the whole screen): its width and height, and its pixels as
   8-bit RGB rows (to be freed); null when it cannot be read. */
static unsigned char *Capture(HWND window, int *width, int *height)
{
    RECT area;
    if (!GetWindowRect(window, &area))
        return 0;
    int w = area.right - area.left, h = area.bottom - area.top;
    HDC screen = GetDC(0);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP picture = CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ old = SelectObject(memory, picture);
    BitBlt(memory, 0, 0, w, h, screen, area.left, area.top, SRCCOPY);
    SelectObject(memory, old);
    BITMAPINFO info;
    memset(&info, 0, sizeof info);
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h; /* top row first */
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    unsigned char *pixels = (unsigned char *)malloc((size_t)w * h * 4);
    unsigned char *rgb = (unsigned char *)malloc((size_t)w * h * 3 + 1);
    int got = w > 0 && h > 0 && pixels && rgb && GetDIBits(memory, picture, 0, (UINT)h, pixels, &info, DIB_RGB_COLORS) == h;
    for (int i = 0; got && i < w * h; i++) {
        rgb[3 * i] = pixels[4 * i + 2];
        rgb[3 * i + 1] = pixels[4 * i + 1];
        rgb[3 * i + 2] = pixels[4 * i];
    }
    free(pixels);
    DeleteObject(picture);
    DeleteDC(memory);
    ReleaseDC(0, screen);
    if (!got) {
        free(rgb);
        return 0;
    }
    *width = w, *height = h;
    return rgb;
}

/* Has the window painted now, then waits (up to tenths of a second) until
   what the screen shows of it has stayed the same for SETTLED tenths, which
   is longer than a step of a fading text (200 ms), and saves that as a PNG
   file. */
static int SaveShot(HWND window, const char *path, int tenths)
{
    RedrawWindow(window, 0, 0, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    int width = 0, height = 0, same = 0;
    unsigned char *last = Capture(window, &width, &height);
    for (int i = 0; last && i < tenths && same < SETTLED; i++) {
        Sleep(TENTH);
        int w = 0, h = 0;
        unsigned char *now = Capture(window, &w, &h);
        same = now && w == width && h == height && !memcmp(now, last, (size_t)w * h * 3) ? same + 1 : 0;
        free(last);
        last = now, width = w, height = h;
    }
    int saved = last && WritePng(path, last, width, height);
    free(last);
    return saved;
}

struct Wanted {
    const char *caption;
    int dialogOnly;
    HWND found;
};

static BOOL CALLBACK Match(HWND window, LPARAM parameter)
{
    Wanted *wanted = (Wanted *)parameter;
    char text[256], className[16];
    if (!IsWindowVisible(window) || !IsWindowEnabled(window) || !GetWindowTextA(window, text, sizeof text) ||
        strcmp(text, wanted->caption))
        return TRUE;
    if (wanted->dialogOnly && (!GetClassNameA(window, className, sizeof className) || strcmp(className, "#32770")))
        return TRUE;
    wanted->found = window;
    return FALSE;
}

/* A visible top-level window with that caption (of the dialog class when
   dialogOnly) that takes input, waited for up to tenths of a second. */
static HWND WaitForWindow(const char *caption, int dialogOnly, int tenths)
{
    for (int i = 0; i < tenths; i++) {
        Wanted wanted = {caption, dialogOnly, 0};
        EnumWindows(Match, (LPARAM)&wanted);
        if (wanted.found)
            return wanted.found;
        Sleep(TENTH);
    }
    return 0;
}

/* Waits up to tenths of a second until the window has taken what it was
   sent: it is gone, hidden, or disabled under a dialog it opened. */
static int WaitForAnswerTaken(HWND window, int tenths)
{
    for (int i = 0; i < tenths; i++) {
        if (!IsWindow(window) || !IsWindowVisible(window) || !IsWindowEnabled(window))
            return 1;
        Sleep(TENTH);
    }
    return 0;
}

/* The windows shown when the watch began, which are not reported. */
enum { MOST_WINDOWS = 512 };
struct Seen {
    HWND windows[MOST_WINDOWS];
    int count;
};

static BOOL CALLBACK NoteNew(HWND window, LPARAM parameter)
{
    Seen *seen = (Seen *)parameter;
    if (!IsWindowVisible(window))
        return TRUE;
    for (int i = 0; i < seen->count; i++)
        if (seen->windows[i] == window)
            return TRUE;
    if (seen->count < MOST_WINDOWS)
        seen->windows[seen->count++] = window;
    return TRUE;
}

/* Until done exists: each visible top-level window that was not there at
   the start, then the whole screen into path. */
static int Watch(const char *done, const char *path, int tenths)
{
    static Seen seen;
    EnumWindows(NoteNew, (LPARAM)&seen);
    int before = seen.count;
    for (int i = 0; i < tenths * 5 && GetFileAttributesA(done) == INVALID_FILE_ATTRIBUTES; i++) {
        Sleep(TENTH / 5);
        int reported = seen.count;
        EnumWindows(NoteNew, (LPARAM)&seen);
        for (int n = reported; n < seen.count; n++) {
            char className[64] = "", text[256] = "";
            GetClassNameA(seen.windows[n], className, sizeof className);
            GetWindowTextA(seen.windows[n], text, sizeof text);
            printf("window %s %s\n", className, text);
            fflush(stdout);
        }
    }
    int width = 0, height = 0;
    unsigned char *screen = Capture(GetDesktopWindow(), &width, &height);
    int saved = screen && WritePng(path, screen, width, height);
    free(screen);
    printf("%d window(s) came\n", seen.count - before);
    return saved ? 0 : 1;
}

static void Press(HWND window, int id)
{
    PostMessageA(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)GetDlgItem(window, id));
}

/* The actions of shot and do, from argv[0] on: press ID, check ID, type ID
   TEXT. Returns 1 when a button was pressed, 0 when none, -1 for an action
   it does not know. */
static int Act(HWND window, int argc, char **argv)
{
    int pressed = 0;
    for (int i = 0; i < argc; i += 2) {
        if (i + 1 >= argc)
            return -1;
        int id = atoi(argv[i + 1]);
        if (!strcmp(argv[i], "press")) {
            Press(window, id);
            pressed = 1;
        } else if (!strcmp(argv[i], "check")) {
            PostMessageA(GetDlgItem(window, id), BM_CLICK, 0, 0);
        } else if (!strcmp(argv[i], "type") && i + 2 < argc) {
            SendMessageA(GetDlgItem(window, id), WM_SETTEXT, 0, (LPARAM)argv[i + 2]);
            i++;
        } else {
            return -1;
        }
    }
    return pressed;
}

int main(int argc, char **argv)
{
    enum { OK, CANCEL, LOOK, CLOSE, SHOT, DO, BUSY, WAIT, WATCH, VERBS };
    const char *verbs[VERBS] = {"ok", "cancel", "look", "close", "shot", "do", "busy", "wait", "watch"};
    int verb = -1;
    for (int i = 0; argc >= 4 && i < VERBS; i++)
        if (!strcmp(argv[1], verbs[i]))
            verb = i;
    if (verb == WATCH)
        return argc == 5 ? Watch(argv[3], argv[4], atoi(argv[2]) * 10) : 2;
    int fixed = verb == LOOK || verb == SHOT ? 5 : 4; /* the arguments before the actions or TEXT */
    if (verb < 0 || argc < fixed || ((verb == OK || verb == CANCEL) && argc > 5) ||
        ((verb == LOOK || verb == CLOSE || verb == BUSY || verb == WAIT) && argc != fixed))
        return 2;
    int tenths = atoi(argv[3]) * 10;
    HWND window = WaitForWindow(argv[2], verb != CLOSE && verb != WAIT, tenths);
    if (!window)
        return 1;
    if (verb == WAIT)
        return 0;
    int pressed = 1;
    switch (verb) {
    case OK:
    case CANCEL: {
        EnumChildWindows(window, PrintText, 0);
        HWND field = FindWindowExA(window, 0, "Edit", 0);
        if (argc == 5 && field)
            SendMessageA(field, WM_SETTEXT, 0, (LPARAM)argv[4]);
        PostMessageA(window, WM_COMMAND, verb == OK ? IDOK : IDCANCEL, 0);
        break;
    }
    case LOOK: {
        unsigned colour = (unsigned)strtoul(argv[4], 0, 16);
        WaitForColour(window, RGB(colour >> 16 & 0xFF, colour >> 8 & 0xFF, colour & 0xFF), tenths);
        PrintColours(window);
        printf("foreground %d\n", GetForegroundWindow() == window);
        if (GetDlgItem(window, 105))
            printf("bar %d\n", (int)SendMessageA(GetDlgItem(window, 105), PBM_GETPOS, 0, 0));
        fflush(stdout);
        EnumChildWindows(window, PrintText, 0);
        PostMessageA(window, WM_COMMAND, IDOK, 0);
        break;
    }
    case CLOSE:
        PostMessageA(window, WM_CLOSE, 0, 0);
        break;
    case SHOT:
    case DO:
        if (verb == SHOT) {
            int saved = SaveShot(window, argv[4], tenths);
            PrintState(window);
            if (!saved)
                return 1;
        }
        pressed = Act(window, argc - fixed, argv + fixed);
        if (pressed < 0)
            return 2;
        break;
    case BUSY: {
        DWORD_PTR ignored;
        printf("%s\n", SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &ignored) ? "responding"
                                                                                                 : "not responding");
        fflush(stdout);
        PostMessageA(GetDlgItem(window, IDCANCEL), BM_CLICK, 0, 0);
        return 0;
    }
    }
    return !pressed || WaitForAnswerTaken(window, tenths) ? 0 : 1;
}
