#include "platform/linux/host_path.h"

#include <stdlib.h>
#include <string.h>

#include "platform/platform.h"

/* A backslash in a Linux name, which the module would take for its own
   separator, stands in module paths as this private-use character (U+F05C). */
static const char heldBackslash[] = "\xEF\x81\x9C";
enum { HELD_LENGTH = 3 };

/* 1 when the text at p begins with the held backslash (read no further than
   its end). */
static int IsHeldBackslash(const char *p)
{
    return p[0] == heldBackslash[0] && p[1] == heldBackslash[1] && p[2] == heldBackslash[2];
}

int ToHostPath(const char *modulePath, char *out, size_t size)
{
    size_t at = 0;
    for (const char *p = modulePath; *p; p++) {
        char c = *p;
        if (c == '\\')
            c = '/';
        else if (IsHeldBackslash(p))
            c = '\\', p += HELD_LENGTH - 1;
        if (at + 1 >= size)
            return 0;
        out[at++] = c;
    }
    if (!size)
        return 0;
    out[at] = 0;
    return 1;
}

int ToModulePath(const char *hostPath, char *out, size_t size)
{
    size_t at = 0;
    for (const char *p = hostPath; *p; p++) {
        size_t length = *p == '\\' ? HELD_LENGTH : 1;
        if (at + length >= size)
            return 0;
        if (*p == '\\')
            memcpy(out + at, heldBackslash, HELD_LENGTH);
        else
            out[at] = *p == '/' ? '\\' : *p;
        at += length;
    }
    if (!size)
        return 0;
    out[at] = 0;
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

void HostPathShown(char *path)
{
    char *out = path;
    for (const char *p = path; *p; p++) {
        if (*p == '\\') {
            *out++ = '/';
        } else if (IsHeldBackslash(p)) {
            *out++ = '\\';
            p += HELD_LENGTH - 1;
        } else {
            *out++ = *p;
        }
    }
    *out = 0;
}
