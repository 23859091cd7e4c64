#include "platform/linux/host_path.h"

#include <stdlib.h>
#include <string.h>

#include "platform/platform.h"
#include "platform/linux/codepages.h"

int ToHostPath(const char *modulePath, char *out, size_t size)
{
    if (AnsiToUtf8(modulePath, out, size) < 0)
        return 0;
    for (char *p = out; *p; p++)
        if (*p == '\\')
            *p = '/';
    return 1;
}

int ToModulePath(const char *hostPath, char *out, size_t size)
{
    if (Utf8ToAnsi(hostPath, out, size, 0) < 0)
        return 0;
    for (char *p = out; *p; p++)
        if (*p == '/')
            *p = '\\';
    return 1;
}

void PlatformExpandHome(char *folder, size_t size)
{
    const char *home = getenv("HOME");
    char expanded[HOST_PATH_SIZE];
    if (folder[0] != '~' || (folder[1] && folder[1] != '\\' && folder[1] != '/') || !home || home[0] != '/' ||
        !ToModulePath(home, expanded, sizeof expanded))
        return;
    size_t length = strlen(expanded), rest = strlen(folder + 1);
    if (length + rest >= size)
        return;
    memmove(folder + length, folder + 1, rest + 1);
    memcpy(folder, expanded, length);
}
