#include "script/script.h"

#include <stdlib.h>
#include <string.h>

#include "platform/common/text_form.h"
#include "run/fatal.h"

char *InstallScript;
uint32_t scriptLength;
uint32_t scriptPos;

/*
 * Keeps a heap copy of the text in the module's text form, with a NUL
 * appended. A script is UTF-8 (with or without a byte-order mark) or, as
 * older ones are, code page 1252 (TextCodePage tells which); a NUL ends it.
 * The previous text is not freed: the script is set once per run. No
 * memory ends the run (code 8).
 */
void SetScriptText(const char *text, uint32_t length)
{
    size_t skip;
    /* memchr, which the module imports anyway: the Windows C library's
     * strnlen would bring a section of its own */
    const char *end = (const char *)memchr(text, 0, length);
    if (end)
        length = (uint32_t)(end - text);
    int codePage = TextCodePage(text, length, &skip);
    text += skip;
    length -= (uint32_t)skip;
    /* a byte of code page 1252 takes up to three in UTF-8 */
    size_t room = (size_t)length * 3 + 1;
    char *copy = length < 0x40000000u ? (char *)malloc(room) : 0;
    int converted = copy ? PlatformConvertText((UINT)codePage, text, (int)length, copy, (int)room) : -1;
    if (converted < 0)
        FatalExit(MESSAGE_OUT_OF_MEMORY, EXIT_OUT_OF_MEMORY);
    InstallScript = copy;
    scriptLength = (uint32_t)converted;
}
