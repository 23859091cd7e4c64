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
 *   answer_window shot CAPTION SECONDS FILE
 *                                        a dialog that an answers file
 *                                        holds open: after a moment, prints
 *                                        whether it is in front, the
 *                                        control with the focus, and the
 *                                        selection and first line of its
 *                                        edit field 101, then saves what
 *                                        the screen shows of it as a PNG
 *                                        picture; presses nothing
 *   answer_window busy CAPTION SECONDS   a dialog whose installer waits for
 *                                        a program: prints whether it
 *                                        answers a message within a second
 *                                        ("responding"), then clicks its
 *                                        Cancel button
 * Waits up to SECONDS for a visible top-level window with that caption.
 * "look" also prints whether it is the foreground window, and the
 * position of its progress bar 105 when it has one. Exits 0 when it
 * answered one, 1 when none came.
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

enum { LOOK_DELAY = 3000, SHOT_DELAY = 700, LOOKED_CONTROL = 100, MOST_COLOURS = 64 };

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

/* What the screen shows of the window's client area (the frame is the
   window manager's, and the virtual display has none), as a PNG file. */
static int SaveShot(HWND window, const char *path)
{
    RECT area;
    if (!GetClientRect(window, &area))
        return 0;
    MapWindowPoints(window, 0, (POINT *)&area, 2);
    int width = area.right - area.left, height = area.bottom - area.top;
    HDC screen = GetDC(0);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP picture = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, picture);
    BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
    SelectObject(memory, old);
    BITMAPINFO info;
    memset(&info, 0, sizeof info);
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; /* top row first */
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    unsigned char *pixels = (unsigned char *)malloc((size_t)width * height * 4);
    unsigned char *rgb = (unsigned char *)malloc((size_t)width * height * 3);
    int got = pixels && rgb && GetDIBits(memory, picture, 0, (UINT)height, pixels, &info, DIB_RGB_COLORS) == height;
    for (int i = 0; got && i < width * height; i++) {
        rgb[3 * i] = pixels[4 * i + 2];
        rgb[3 * i + 1] = pixels[4 * i + 1];
        rgb[3 * i + 2] = pixels[4 * i];
    }
    int saved = got && WritePng(path, rgb, width, height);
    free(pixels);
    free(rgb);
    DeleteObject(picture);
    DeleteDC(memory);
    ReleaseDC(0, screen);
    return saved;
}

int main(int argc, char **argv)
{
    const char *verbs[] = {"ok", "cancel", "look", "close", "shot", "busy"};
    int verb = -1;
    for (int i = 0; argc >= 4 && i < 6; i++)
        if (!strcmp(argv[1], verbs[i]))
            verb = i;
    if (verb < 0 || argc > 5 || (verb == 4 && argc != 5))
        return 2;
    /* ok and look press OK, cancel Cancel; the others press nothing */
    int press = verb == 1 ? IDCANCEL : verb == 0 || verb == 2 ? IDOK : 0;
    int look = verb == 2;
    int tenths = atoi(argv[3]) * 10;
    for (int i = 0; i < tenths; i++) {
        HWND window = FindWindowA(press || verb >= 4 ? "#32770" : 0, argv[2]);
        if (window && IsWindowVisible(window)) {
            if (verb == 4) {
                Sleep(SHOT_DELAY);
                PrintState(window);
                return SaveShot(window, argv[4]) ? 0 : 1;
            }
            if (verb == 5) {
                Sleep(SHOT_DELAY);
                DWORD_PTR ignored;
                printf("%s\n", SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &ignored)
                                   ? "responding"
                                   : "not responding");
                fflush(stdout);
                PostMessageA(GetDlgItem(window, IDCANCEL), BM_CLICK, 0, 0);
                return 0;
            }
            if (look) {
                Sleep(LOOK_DELAY);
                PrintColours(window);
                printf("foreground %d\n", GetForegroundWindow() == window);
                if (GetDlgItem(window, 105))
                    printf("bar %d\n", (int)SendMessageA(GetDlgItem(window, 105), PBM_GETPOS, 0, 0));
                fflush(stdout);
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
