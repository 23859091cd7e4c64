/* Module text written where Linux users read it: as it is, UTF-8. */
#include "platform/platform.h"

#include <string.h>

#include "platform/linux/host_path.h"

/* A path in the module's own form (a drive, or a backslash first) stays
   as it is; any other is a Linux path, whose backslashes are characters. */
int PlatformPathFromUser(const char *given, char *out, int size)
{
    char host[HOST_PATH_SIZE];
    if (strlen(given) >= sizeof host)
        return 0;
    strcpy(host, given);
    if (host[0] == '\\' || (host[0] && host[1] == ':')) {
        if (strlen(host) >= (size_t)size)
            return 0;
        strcpy(out, host);
        return 1;
    }
    return ToModulePath(host, out, (size_t)size);
}

void PlatformErrorText(char *out, int size)
{
    snprintf(out, (size_t)size, "%s", strerror(errno));
}

void PlatformShowPath(char *path)
{
    HostPathShown(path);
}

void PlatformWriteText(FILE *stream, const char *text)
{
    fputs(text, stream);
}

void PlatformWriteOutput(const char *text)
{
    PlatformWriteText(stdout, text);
    fflush(stdout);
}

void (*qelBeforeErrorText)(void);

void PlatformWriteError(const char *text)
{
    /* the terminal's session, when one is on, gives the screen back first:
       the line stays on the shell's screen */
    if (qelBeforeErrorText)
        qelBeforeErrorText();
    PlatformWriteText(stderr, text);
}

void PlatformShowText(const char *caption, const char *text)
{
    (void)caption;
    PlatformWriteOutput(text);
    PlatformWriteOutput("\n");
}
