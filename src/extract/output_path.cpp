#include <string.h>

#include "extract/paths.h"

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

int BuildOutputPath(char *out, const char *folder, const char *name)
{
    const char *confined = ConfinedName(name);
    size_t folderLength = strlen(folder);
    size_t nameLength = strlen(confined);
    out[0] = 0;
    if (nameLength == 0 || HasParentComponent(confined))
        return OUTPUT_PATH_UNSAFE;
    if (folderLength + nameLength > OUTPUT_PATH_MAX)
        return OUTPUT_PATH_TOO_LONG;
    memcpy(out, folder, folderLength);
    memcpy(out + folderLength, confined, nameLength + 1);
    return OUTPUT_PATH_OK;
}
