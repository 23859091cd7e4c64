/* Module text (code page 1252) written where Linux users read it, in UTF-8. */
#include "platform/platform.h"

#include <string.h>

#include "platform/linux/codepages.h"

void PlatformShowPath(char *path)
{
    for (; *path; path++)
        if (*path == '\\')
            *path = '/';
}

void PlatformWriteText(FILE *stream, const char *text)
{
    char utf8[4096];
    while (*text) {
        /* a piece at a time: each byte grows to at most three */
        char piece[1024];
        size_t n = strlen(text);
        if (n > sizeof piece - 1)
            n = sizeof piece - 1;
        memcpy(piece, text, n);
        piece[n] = 0;
        if (AnsiToUtf8(piece, utf8, sizeof utf8) >= 0)
            fputs(utf8, stream);
        text += n;
    }
}

void PlatformWriteOutput(const char *text)
{
    PlatformWriteText(stdout, text);
    fflush(stdout);
}

void PlatformWriteError(const char *text)
{
    PlatformWriteText(stderr, text);
}

void PlatformShowText(const char *caption, const char *text)
{
    (void)caption;
    PlatformWriteOutput(text);
    PlatformWriteOutput("\n");
}
