/*
 * Both directions convert the encoding first, then swap separators in place.
 */
#include "platform/linux/host_path.h"

#include "platform/linux/codepages.h"

int ToHostPath(const char *modulePath, char *out, size_t size)
{
    if (AnsiToUtf8(modulePath, out, size) < 0)
        return 0;
    // Bytewise is enough: no multibyte UTF-8 character contains a backslash byte.
    for (char *p = out; *p; p++)
        if (*p == '\\')
            *p = '/';
    return 1;
}

int ToModulePath(const char *hostPath, char *out, size_t size)
{
    if (Utf8ToAnsi(hostPath, out, size, 0) < 0)
        return 0;
    // Code page 1252 is single-byte, so no character is split.
    for (char *p = out; *p; p++)
        if (*p == '/')
            *p = '\\';
    return 1;
}
