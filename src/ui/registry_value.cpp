#include <string.h>

#include "record/install_record.h"
#include "record/record_format.h"
#include "record/journal.h"
#include "run/run_log.h"
#include "script/interpreter.h"
#include "script/tokens.h"
#include "ui/script_commands.h"
#include "ui/system_actions.h"

enum { OLD_TEXT_SIZE = 1024 };

/* The default value of a key under HKEY_CLASSES_ROOT as it is now: 0 when
   there is none, 1 with its text in old, 2 when it cannot be kept in the
   record (too long, or not a text), so that no uninstall touches it. */
static int CurrentValue(const char *key, char *old)
{
    HKEY opened;
    old[0] = 0;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key, 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS)
        return 0;
    DWORD type = REG_NONE;
    DWORD size = OLD_TEXT_SIZE - 1;
    LONG result = RegQueryValueExA(opened, 0, 0, &type, (LPBYTE)old, &size);
    RegCloseKey(opened);
    if (result == ERROR_FILE_NOT_FOUND)
        return 0;
    if (result != ERROR_SUCCESS || type != REG_SZ) {
        old[0] = 0;
        return 2;
    }
    old[size < OLD_TEXT_SIZE ? size : OLD_TEXT_SIZE - 1] = 0;
    return 1;
}

/* The first key on the way to key that is not there yet (which setting
   the value makes, with those below it), or "" when key is there. */
static void FirstMissingKey(const char *key, char *first)
{
    size_t length = strlen(key);
    first[0] = 0;
    for (size_t i = 1; i <= length; i++) {
        if (key[i] != '\\' && key[i] != 0)
            continue;
        memcpy(first, key, i);
        first[i] = 0;
        HKEY opened;
        if (RegOpenKeyExA(HKEY_CLASSES_ROOT, first, 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS)
            return;
        RegCloseKey(opened);
    }
    first[0] = 0;
}

/* Sets the default value of a key under HKEY_CLASSES_ROOT (created when
   missing) to token 2; the result is logged, and recorded with what was
   there before. A key or text that had to be cut would write another key
   or value, so nothing is written then. */
void SetRegistryValue(BlockContext *block)
{
    const char *key = GetWholeToken(block, 1);
    const char *text = GetWholeToken(block, 2);
    if (!key || !text)
        return;
    static char old[OLD_TEXT_SIZE];
    char first[EXPANDED_SIZE];
    BeginChange(0);
    int hadOld = CurrentValue(key, old);
    FirstMissingKey(key, first);
    LONG result = RegSetValueA(HKEY_CLASSES_ROOT, key, REG_SZ, text, (DWORD)strlen(text));
    LogLine(result == ERROR_SUCCESS ? "registry value set" : "registry value not set", key);
    if (result == ERROR_SUCCESS)
        RecordValue(key, text, first, hadOld, old);
}

/* Deletes the default value, then the keys made for it from the deepest
   up to firstMade, each only while it holds nothing. */
static int DeleteValue(const char *path, const char *firstMade)
{
    static char key[RECORD_LINE_MAX];
    HKEY opened;
    strcpy(key, path);
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key, 0, KEY_SET_VALUE, &opened) != ERROR_SUCCESS)
        return 0;
    LONG result = RegDeleteValueA(opened, "");
    RegCloseKey(opened);
    if (result != ERROR_SUCCESS && result != ERROR_FILE_NOT_FOUND)
        return 0;
    size_t least = strlen(firstMade);
    while (least && strlen(key) >= least) {
        DWORD keys = 1, values = 1;
        if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key, 0, KEY_READ, &opened) != ERROR_SUCCESS)
            break;
        result = RegQueryInfoKeyA(opened, 0, 0, 0, &keys, 0, 0, &values, 0, 0, 0, 0);
        RegCloseKey(opened);
        if (result != ERROR_SUCCESS || keys || values || RegDeleteKeyA(HKEY_CLASSES_ROOT, key) != ERROR_SUCCESS)
            break;
        char *slash = strrchr(key, '\\');
        if (!slash)
            break;
        *slash = 0;
    }
    return 1;
}

int RestoreRegistryValue(const char *key, const char *text, const char *firstMade, int hadOld, const char *oldText)
{
    static char now[OLD_TEXT_SIZE];
    if (CurrentValue(key, now) != 1 || strcmp(now, text) != 0)
        return -1;
    if (hadOld == 1)
        return RegSetValueA(HKEY_CLASSES_ROOT, key, REG_SZ, oldText, (DWORD)strlen(oldText)) == ERROR_SUCCESS;
    return hadOld != 0 || DeleteValue(key, firstMade);
}
