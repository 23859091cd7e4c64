/* Module text on Windows: as it is, to the console the installer was
   started from or its redirected output. */
#include "platform/platform.h"

#include <string.h>

void PlatformShowPath(char *)
{
}

void PlatformWriteText(FILE *stream, const char *text)
{
    fputs(text, stream);
}

/* A program without a console of its own writes to its parent's console,
   or to where its output was redirected. */
void PlatformWriteOutput(const char *text)
{
    static HANDLE out;
    if (!out) {
        out = GetStdHandle(STD_OUTPUT_HANDLE);
        if ((!out || out == INVALID_HANDLE_VALUE) && AttachConsole(ATTACH_PARENT_PROCESS))
            out = CreateFileA("CONOUT$", GENERIC_WRITE, FILE_SHARE_WRITE, 0, OPEN_EXISTING, 0, 0);
    }
    DWORD written;
    if (out && out != INVALID_HANDLE_VALUE)
        WriteFile(out, text, (DWORD)strlen(text), &written, 0);
}

void PlatformShowText(const char *caption, const char *text)
{
    MessageBoxA(0, text, caption, MB_OK | MB_ICONINFORMATION);
}
