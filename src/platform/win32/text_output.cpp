/* Module text on Windows: as it is, to the console the installer was
   started from or its redirected output. */
#include "platform/platform.h"

#include <string.h>

int PlatformPathFromUser(const char *given, char *out, int size)
{
    size_t length = strlen(given);
    if (length >= (size_t)size)
        return 0;
    memmove(out, given, length + 1);
    return 1;
}

#ifndef LOCALE_SNAME
#define LOCALE_SNAME 0x5C
#endif

void PlatformLanguage(char *out, int size)
{
    LCID locale = MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT);
    if (!GetLocaleInfoA(locale, LOCALE_SNAME, out, size) && !GetLocaleInfoA(locale, LOCALE_SISO639LANGNAME, out, size))
        strcpy(out, "en");
}

void PlatformErrorText(char *out, int size)
{
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, 0, GetLastError(), 0, out,
                                  (DWORD)size, 0);
    /* the system's texts end in a full stop and a line break */
    while (length && (out[length - 1] == '\n' || out[length - 1] == '\r' || out[length - 1] == '.'))
        length--;
    out[length] = 0;
}

void PlatformShowPath(char *)
{
}

void PlatformWriteText(FILE *stream, const char *text)
{
    fputs(text, stream);
}

/* A program without a console of its own writes to its parent's console,
   or to where its output was redirected. */
static void WriteStandard(DWORD which, HANDLE *handle, const char *text)
{
    if (!*handle) {
        *handle = GetStdHandle(which);
        if ((!*handle || *handle == INVALID_HANDLE_VALUE) && AttachConsole(ATTACH_PARENT_PROCESS))
            *handle = CreateFileA("CONOUT$", GENERIC_WRITE, FILE_SHARE_WRITE, 0, OPEN_EXISTING, 0, 0);
    }
    DWORD written, mode;
    if (!*handle || *handle == INVALID_HANDLE_VALUE)
        return;
    /* a console shows UTF-16 whatever its code page; a file or a pipe gets
       the module's own text */
    if (!GetConsoleMode(*handle, &mode)) {
        WriteFile(*handle, text, (DWORD)strlen(text), &written, 0);
        return;
    }
    while (*text) {
        WCHAR wide[256];
        int length = 0;
        while (text[length] && length < 128)
            length++;
        /* a piece ends on a character's first byte */
        while (text[length] && ((unsigned char)text[length] & 0xC0) == 0x80 && GetACP() == CP_UTF8)
            length++;
        int n = MultiByteToWideChar(CP_ACP, 0, text, length, wide, 256);
        WriteConsoleW(*handle, wide, (DWORD)n, &written, 0);
        text += length;
    }
}

void PlatformWriteOutput(const char *text)
{
    static HANDLE out;
    WriteStandard(STD_OUTPUT_HANDLE, &out, text);
}

void PlatformWriteError(const char *text)
{
    static HANDLE error;
    WriteStandard(STD_ERROR_HANDLE, &error, text);
}

/*
 * A text laid out in columns with blanks (the usage) lines up only in a
 * font whose letters are all as wide: the Usage dialog shows it as a
 * table instead. Its first line goes to control 100; each line indented
 * by blanks, split where two blanks or more part its columns, to 101 and
 * 102 side by side; the other lines to 103 below.
 */
enum { COLUMN_SIZE = 2048 };

static const char *shownText;

static void Append(char *column, const char *from, size_t length)
{
    size_t used = strlen(column);
    if (used + length + 3 >= COLUMN_SIZE)
        return;
    if (used)
        memcpy(column + used, "\r\n", 2), used += 2;
    memcpy(column + used, from, length);
    column[used + length] = 0;
}

static void FillTable(HWND dialog)
{
    static char columns[4][COLUMN_SIZE];
    memset(columns, 0, sizeof columns);
    const char *line = shownText;
    for (int first = 1; *line; first = 0) {
        const char *end = strchr(line, '\n');
        if (!end)
            end = line + strlen(line);
        const char *gap = line[0] == ' ' ? strstr(line + 2, "  ") : 0;
        if (first || !gap || gap > end) {
            Append(columns[first ? 0 : 3], line, (size_t)(end - line));
        } else {
            const char *right = gap;
            while (*right == ' ')
                right++;
            while (*line == ' ')
                line++;
            Append(columns[1], line, (size_t)(gap - line));
            Append(columns[2], right, (size_t)(end - right));
        }
        line = *end ? end + 1 : end;
    }
    for (int i = 0; i < 4; i++)
        SetDlgItemTextA(dialog, 100 + i, columns[i]);
}

static INT_PTR CALLBACK TableProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG)
        FillTable(dialog);
    else if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL))
        EndDialog(dialog, 0);
    else
        return FALSE;
    return TRUE;
}

void PlatformShowText(const char *caption, const char *text)
{
    shownText = text;
    if (DialogBoxParamA(GetModuleHandleA(0), "Usage", 0, TableProc, 0) == -1)
        MessageBoxA(0, text, caption, MB_OK | MB_ICONINFORMATION);
}
