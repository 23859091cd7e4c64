#include "script/script.h"

#include <stdlib.h>
#include <string.h>

#include "run/fatal.h"

char *InstallScript;
uint32_t scriptLength;
uint32_t scriptPos;

/*
 * Keeps a heap copy of the text with a NUL appended. The previous text is not
 * freed: the script is set once per run. No memory ends the run (code 8).
 */
void SetScriptText(const char *text, uint32_t length)
{
    char *copy = length < 0xFFFFFFFFu ? (char *)malloc((size_t)length + 1) : 0;
    if (!copy)
        FatalExit(MESSAGE_OUT_OF_MEMORY, EXIT_OUT_OF_MEMORY);
    if (length)
        memcpy(copy, text, length);
    copy[length] = 0;
    InstallScript = copy;
    scriptLength = length;
}
