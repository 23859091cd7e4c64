#include <string.h>

#include "extract/paths.h"
#include "platform/common/ascii_case.h"

enum { OUTPUT_PATH_MAX = 259 };

static int IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

/* The name without any leading drives ("X:") and separators, so that it is
   always taken relative to the destination folder. */
static const char *ConfinedName(const char *name)
{
    for (;;) {
        if (name[0] && name[1] == ':')
            name += 2;
        else if (IsSeparator(name[0]))
            name++;
        else
            return name;
    }
}

/*
 * Non-zero when a component of name could climb out of its folder: "..",
 * and also forms like "..." or ".. " that some file systems reduce to ".."
 * by dropping trailing dots and spaces. Such a component holds only dots
 * and spaces, two dots at least.
 */
static int HasParentComponent(const char *name)
{
    const char *p = name;
    while (*p) {
        int dots = 0;
        int other = 0;
        for (; *p && !IsSeparator(*p); p++) {
            if (*p == '.')
                dots++;
            else if (*p != ' ')
                other = 1;
        }
        if (!other && dots >= 2)
            return 1;
        if (*p)
            p++;
    }
    return 0;
}

/* The device names Windows keeps in every folder, whatever the extension. */
static const char DeviceNames[][8] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
static const char NumberedDevices[][4] = {"COM", "LPT"};

/* 1 when the base name (up to its first dot, trailing blanks dropped) of
   the component from start to end names a device. */
static int IsDeviceName(const char *start, const char *end)
{
    const char *dot = (const char *)memchr(start, '.', (size_t)(end - start));
    const char *stem = dot ? dot : end;
    while (stem > start && stem[-1] == ' ')
        stem--;
    char base[8];
    size_t length = (size_t)(stem - start);
    if (length == 0 || length >= sizeof base)
        return 0;
    memcpy(base, start, length);
    base[length] = 0;
    for (size_t i = 0; i < sizeof DeviceNames / sizeof *DeviceNames; i++)
        if (CompareNoCase(base, DeviceNames[i]) == 0)
            return 1;
    /* COM1 to COM9 and LPT1 to LPT9, also with the superscript digits 1, 2, 3 */
    unsigned char digit = (unsigned char)base[3];
    int numbered = (digit >= '1' && digit <= '9') || digit == 0xB9 || digit == 0xB2 || digit == 0xB3;
    for (size_t i = 0; i < sizeof NumberedDevices / sizeof *NumberedDevices; i++)
        if (length == 4 && numbered && ComparePrefixNoCase(base, NumberedDevices[i], 3) == 0)
            return 1;
    return 0;
}

/*
 * Non-zero when a component of name cannot be held safely by every file
 * system the installer writes to: a device name (which Windows would open
 * instead of a file) or a name ending in a dot or a blank (which Windows
 * drops, so that it would write to another name). Refused everywhere, so
 * that an archive installs alike on every system.
 */
int HasUnsafeComponent(const char *name)
{
    const char *p = name;
    while (*p) {
        const char *start = p;
        while (*p && !IsSeparator(*p))
            p++;
        if (p > start && (p[-1] == '.' || p[-1] == ' '))
            return 1;
        if (IsDeviceName(start, p))
            return 1;
        if (*p)
            p++;
    }
    return 0;
}

int BuildOutputPath(char *out, const char *folder, const char *name)
{
    const char *confined = ConfinedName(name);
    size_t folderLength = strlen(folder);
    size_t nameLength = strlen(confined);
    out[0] = 0;
    if (nameLength == 0 || HasParentComponent(confined) || HasUnsafeComponent(confined))
        return OUTPUT_PATH_UNSAFE;
    if (folderLength + nameLength > OUTPUT_PATH_MAX)
        return OUTPUT_PATH_TOO_LONG;
    memcpy(out, folder, folderLength);
    memcpy(out + folderLength, confined, nameLength + 1);
    return OUTPUT_PATH_OK;
}
