/* ExpandEnvironmentStringsA: %NAME% references replaced by the process's
   environment, whose values are taken as they are. */
#include "platform/platform.h"

#include <stdlib.h>
#include <string.h>

extern char **environ;

/* The output of an expansion: what fits is written, everything is counted. */
struct Expansion {
    LPSTR out;
    DWORD size;
    DWORD needed; /* characters produced so far, without the NUL */
};

static void Emit(Expansion *e, char c)
{
    if (e->out && e->needed + 1 < e->size)
        e->out[e->needed] = c;
    e->needed++;
}

/* Compares two ASCII texts without regard to letter case: the first length
   characters of a with all of b up to its '='. Non-zero when equal. */
static int SameName(const char *a, size_t length, const char *entry)
{
    for (size_t i = 0; i < length; i++) {
        char x = a[i], y = entry[i];
        if (x >= 'a' && x <= 'z')
            x = (char)(x - 32);
        if (y >= 'a' && y <= 'z')
            y = (char)(y - 32);
        if (y == 0 || x != y)
            return 0;
    }
    return entry[length] == '=';
}

/* The value of a variable: exact name first, then, since the
   platform's names ignore case, any name equal but for case. Null when none. */
static const char *LookUp(const char *name)
{
    const char *value = getenv(name);
    size_t length = strlen(name);
    if (value)
        return value;
    for (char **entry = environ; entry && *entry; entry++)
        if (SameName(name, length, *entry))
            return *entry + length + 1;
    return 0;
}

static void EmitValue(Expansion *e, const char *value)
{
    while (*value)
        Emit(e, *value++);
}

/* Expands the reference whose name runs from name for length characters.
   Returns 0 when there is no such variable. */
static int EmitReference(Expansion *e, const char *name, size_t length)
{
    char named[768];
    const char *value;
    if (length == 0 || length >= sizeof named)
        return 0;
    memcpy(named, name, length);
    named[length] = 0;
    if (!(value = LookUp(named)))
        return 0;
    EmitValue(e, value);
    return 1;
}

/* Returns the size the whole result needs, with its NUL. When that is more
   than size, what fits is written (NUL-terminated) and the caller learns
   from the result that it was cut. References to unknown variables, and a
   lone percent sign, stay as written. */
DWORD ExpandEnvironmentStringsA(LPCSTR source, LPSTR destination, DWORD size)
{
    Expansion e = {destination, size, 0};
    if (!source) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    while (*source) {
        const char *end = source[0] == '%' ? strchr(source + 1, '%') : 0;
        if (!end) {
            Emit(&e, *source++);
            continue;
        }
        if (!EmitReference(&e, source + 1, (size_t)(end - source - 1)))
            for (const char *p = source; p <= end; p++)
                Emit(&e, *p);
        source = end + 1;
    }
    if (destination && size > 0)
        destination[e.needed < size ? e.needed : size - 1] = 0;
    return e.needed + 1;
}
