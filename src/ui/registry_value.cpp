#include <string.h>

#include "script/commands.h"
#include "script/interpreter.h"
#include "script/tokens.h"
#include "shell/run_log.h"

/* Sets the default value of a key under HKEY_CLASSES_ROOT (created when
   missing) to token 2; the result is not examined. A key or text that had to
   be cut would write another key or value, so nothing is written then. */
void SetRegistryValue(BlockContext *block)
{
    const char *key = GetWholeToken(block, 1);
    const char *text = GetWholeToken(block, 2);
    if (!key || !text)
        return;
    LONG result = RegSetValueA(HKEY_CLASSES_ROOT, key, REG_SZ, text, (DWORD)strlen(text));
    LogLine(result == ERROR_SUCCESS ? "registry value set" : "registry value not set", key);
}
