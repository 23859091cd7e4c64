#include "extract/destination.h"

#include <string.h>

#include "platform/platform.h"
#include "platform/common/text_form.h"
#include "run/messages.h"
#include "run/run_state.h"

/* 1 when folder begins at a root: a separator (also a network path) or a
   drive with one. A drive's current folder ("C:name") is relative too. */
static int IsFullPath(const char *folder)
{
    if (folder[0] == '\\')
        return 1;
    return folder[0] && folder[1] == ':' && folder[2] == '\\';
}

int CheckDestination(const char *folder, int checks, char *out)
{
    size_t length = strlen(folder);
    size_t characters = TextCharacters(folder);
    if (length >= PATH_SIZE || characters > PATH_CHARACTERS)
        return DESTINATION_TOO_LONG;
    memmove(out, folder, length + 1);
    PlatformExpandHome(out, PATH_SIZE);
    length = strlen(out);
    /* kept in the module's own form; a Linux user types slashes */
    for (char *p = out; *p; p++)
        if (*p == '/')
            *p = '\\';
    if ((checks & DESTINATION_FULL) && length && !IsFullPath(out))
        return DESTINATION_RELATIVE;
    if (length && out[length - 1] != '\\' && out[length - 1] != ':') {
        if (characters + 1 > PATH_CHARACTERS)
            return DESTINATION_TOO_LONG;
        out[length++] = '\\';
        out[length] = 0;
    }
    if ((checks & DESTINATION_WRITABLE) && !PlatformCanWriteIn(out))
        return DESTINATION_UNWRITABLE;
    return DESTINATION_TAKEN;
}

const char *DestinationMessage(int verdict)
{
    if (verdict == DESTINATION_RELATIVE)
        return DIALOG_DESTINATION_RELATIVE;
    if (verdict == DESTINATION_UNWRITABLE)
        return DIALOG_DESTINATION_UNWRITABLE;
    return DIALOG_DESTINATION_TOO_LONG;
}
