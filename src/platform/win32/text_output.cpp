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
    DWORD written;
    if (*handle && *handle != INVALID_HANDLE_VALUE)
        WriteFile(*handle, text, (DWORD)strlen(text), &written, 0);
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

void PlatformShowText(const char *caption, const char *text)
{
    MessageBoxA(0, text, caption, MB_OK | MB_ICONINFORMATION);
}
