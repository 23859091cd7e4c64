#include <string.h>

#include "extract/paths.h"
#include "platform/common/ascii_case.h"
#include "platform/common/text_form.h"
#include "run/run_state.h"

static int IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

/* 1 when c (not a NUL) may not stand in a name: a control character,
   which would reach logs and terminals as it is, or one of the characters
   Windows refuses in a name (the drive and stream colon among them). The
   separators are the name's own. */
int IsForbiddenNameCharacter(unsigned char c)
{
    return c < 0x20 || c == 0x7F || strchr(":*?\"<>|", c);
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
 * instead of a file), a name ending in a dot or a blank (which Windows
 * drops, so that it would write to another name), or one holding a
 * forbidden character. Refused everywhere, so that an archive installs
 * alike on every system.
 */
int HasUnsafeComponent(const char *name)
{
    const char *p = name;
    while (*p) {
        const char *start = p;
        for (; *p && !IsSeparator(*p); p++)
            if (IsForbiddenNameCharacter((unsigned char)*p))
                return 1;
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
    size_t folderLength = strlen(folder);
    size_t nameLength = strlen(name);
    out[0] = 0;
    /* a leading separator or a drive names a place of its own, and a
       stream after a colon another file: neither is taken as relative */
    if (nameLength == 0 || IsSeparator(name[0]) || HasParentComponent(name) || HasUnsafeComponent(name))
        return OUTPUT_PATH_UNSAFE;
    if (folderLength + nameLength >= PATH_SIZE ||
        TextCharacters(folder) + TextCharacters(name) > PATH_CHARACTERS)
        return OUTPUT_PATH_TOO_LONG;
    memcpy(out, folder, folderLength);
    memcpy(out + folderLength, name, nameLength + 1);
    return OUTPUT_PATH_OK;
}
