#include <string.h>

#include "script/commands.h"
#include "script/tokens.h"

/* Sets the default value of a key under HKEY_CLASSES_ROOT (created when
   missing) to token 2; the result is not examined. */
void SetRegistryValue(BlockContext *block)
{
    const char *key = GetToken(block->line, 1);
    const char *text = GetToken(block->line, 2);
    RegSetValueA(HKEY_CLASSES_ROOT, key, REG_SZ, text, (DWORD)strlen(text));
}
