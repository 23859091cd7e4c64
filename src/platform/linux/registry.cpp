/*
 * The registry calls over the layer's persistent store. Open keys are slots
 * of a small table holding the key's full path; the three predefined roots
 * are their own handles. The program-files folder is a setting rather than
 * a stored value: QEL_PROGRAM_FILES when set, else what the store holds
 * (a module path, or a file-system path when it begins with a slash), else
 * /opt for those who may write there and ~/.local/opt for the others.
 */
#include "platform/platform.h"

#include <stdlib.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "platform/linux/host_path.h"
#include "platform/linux/registry_file.h"

enum { MAX_OPEN_KEYS = 16 };

struct OpenKey {
    int used;
    char path[REGISTRY_PATH_MAX + 1];
};

static OpenKey openKeys[MAX_OPEN_KEYS];

static const char programFilesKey[] = "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
static const char programFilesValue[] = "ProgramFilesDir";

/* The full path of a root or open key, or null for an unknown handle. */
static const char *KeyPath(HKEY key)
{
    if (key == HKEY_CLASSES_ROOT)
        return "HKEY_CLASSES_ROOT";
    if (key == HKEY_CURRENT_USER)
        return "HKEY_CURRENT_USER";
    if (key == HKEY_LOCAL_MACHINE)
        return "HKEY_LOCAL_MACHINE";
    for (int i = 0; i < MAX_OPEN_KEYS; i++)
        if (key == (HKEY)&openKeys[i] && openKeys[i].used)
            return openKeys[i].path;
    return 0;
}

/* Writes base followed by the parts of subKey (empty parts between
   backslashes dropped) to out. Returns 0 when it is too long. */
static int JoinKey(const char *base, const char *subKey, char *out, size_t size)
{
    size_t used = strlen(base);
    if (used + 1 > size)
        return 0;
    memcpy(out, base, used + 1);
    for (const char *p = subKey ? subKey : ""; *p;) {
        size_t part = strcspn(p, "\\");
        if (part > 0) {
            if (used + 1 + part + 1 > size)
                return 0;
            out[used++] = '\\';
            memcpy(out + used, p, part);
            used += part;
            out[used] = 0;
        }
        p += part;
        if (*p)
            p++;
    }
    return 1;
}

/* Non-zero when path is the program-files key or one of the keys above it,
   which exist whether or not the store has them. */
static int IsProgramFilesKeyOrAbove(const char *path)
{
    size_t length = strlen(path);
    char head[sizeof programFilesKey];
    if (length >= sizeof programFilesKey || (programFilesKey[length] != 0 && programFilesKey[length] != '\\'))
        return 0;
    memcpy(head, programFilesKey, length);
    head[length] = 0;
    return SameText(head, path);
}

/* Non-zero when the key is a root, above the program-files value, or in the store. */
static int KeyExists(const char *path)
{
    return !strchr(path, '\\') || IsProgramFilesKeyOrAbove(path) || RegistryKeyExists(path);
}

/* Gives a key path a slot of the open-key table. */
static LONG OpenSlot(const char *path, PHKEY result)
{
    for (int i = 0; i < MAX_OPEN_KEYS; i++) {
        if (!openKeys[i].used) {
            openKeys[i].used = 1;
            strcpy(openKeys[i].path, path);
            *result = (HKEY)&openKeys[i];
            return ERROR_SUCCESS;
        }
    }
    return ERROR_NOT_ENOUGH_MEMORY;
}

/* The full path of subKey below a root or open key, for a call that
   returns a key in *result (cleared here); tooLong when it does not fit. */
static LONG SubKeyPath(HKEY key, LPCSTR subKey, PHKEY result, char *path, LONG tooLong)
{
    const char *base = KeyPath(key);
    if (!result)
        return ERROR_INVALID_PARAMETER;
    *result = 0;
    if (!base)
        return ERROR_INVALID_HANDLE;
    return JoinKey(base, subKey, path, REGISTRY_PATH_MAX + 1) ? ERROR_SUCCESS : tooLong;
}

/* Opens an existing key below a root or open key. ERROR_FILE_NOT_FOUND
   when it is not there. */
LONG RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result)
{
    (void)options;
    (void)access;
    char path[REGISTRY_PATH_MAX + 1];
    LONG found = SubKeyPath(key, subKey, result, path, ERROR_FILE_NOT_FOUND);
    if (found != ERROR_SUCCESS)
        return found;
    if (!KeyExists(path))
        return ERROR_FILE_NOT_FOUND;
    return OpenSlot(path, result);
}

/* Where programs go without a setting: /opt for those who may write there
   (an administrator), else the user's own ~/.local/opt, beside the
   ~/.local/bin and ~/.local/share that per-user software already uses,
   so that a plain user's install needs no rights it does not have. */
static void DefaultProgramFiles(char *folder, size_t size)
{
    const char *home = getenv("HOME");
    char host[REGISTRY_TEXT_MAX + 1];
    if (access("/opt", W_OK) == 0 || !home || !home[0] ||
        (size_t)snprintf(host, sizeof host, "%s/.local/opt", home) >= sizeof host ||
        !ToModulePath(host, folder, size))
        ToModulePath("/opt", folder, size);
}

/* The program-files folder in module form: the setting, the stored value
   or the default. Returns 0 when it does not fit in size bytes; *length is set. */
static int ProgramFilesFolder(char *out, size_t size, size_t *length)
{
    static char folder[REGISTRY_TEXT_MAX + 1];
    const char *setting = getenv("QEL_PROGRAM_FILES");
    if (setting && setting[0]) {
        if (!ToModulePath(setting, folder, sizeof folder))
            return 0;
    } else if (!RegistryValue(programFilesKey, programFilesValue, folder, sizeof folder, length)) {
        DefaultProgramFiles(folder, sizeof folder);
    } else if (folder[0] == '/') {
        /* Written into the store by hand as a file-system path. */
        char host[REGISTRY_TEXT_MAX + 1];
        strcpy(host, folder);
        if (!ToModulePath(host, folder, sizeof folder))
            return 0;
    }
    *length = strlen(folder);
    if (out && *length + 1 <= size)
        memcpy(out, folder, *length + 1);
    return 1;
}

/* Reads a text value: with data null only its size (with the NUL) is
   reported; ERROR_MORE_DATA, and the size needed, when data is too small. */
LONG RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size)
{
    const char *path = KeyPath(key);
    const char *name = valueName ? valueName : "";
    size_t length = 0;
    int found;
    if (!path)
        return ERROR_INVALID_HANDLE;
    if (reserved || (data && !size))
        return ERROR_INVALID_PARAMETER;
    if (SameText(path, programFilesKey) && SameText(name, programFilesValue))
        found = ProgramFilesFolder((char *)data, data ? *size : 0, &length);
    else
        found = RegistryValue(path, name, (char *)data, data ? *size : 0, &length);
    if (!found)
        return ERROR_FILE_NOT_FOUND;
    if (type)
        *type = REG_SZ;
    if (size) {
        DWORD needed = (DWORD)length + 1;
        int fits = *size >= needed;
        *size = needed;
        if (data && !fits)
            return ERROR_MORE_DATA;
    }
    return ERROR_SUCCESS;
}

/* Closes an open key; the roots need no closing. */
LONG RegCloseKey(HKEY key)
{
    if (key == HKEY_CLASSES_ROOT || key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE)
        return ERROR_SUCCESS;
    for (int i = 0; i < MAX_OPEN_KEYS; i++) {
        if (key == (HKEY)&openKeys[i] && openKeys[i].used) {
            openKeys[i].used = 0;
            return ERROR_SUCCESS;
        }
    }
    return ERROR_INVALID_HANDLE;
}

/* Sets the default value of subKey (created with any missing keys above
   it) to data; the size is taken from the text itself, as the platform does. */
LONG RegSetValueA(HKEY key, LPCSTR subKey, DWORD type, LPCSTR data, DWORD size)
{
    (void)size;
    const char *base = KeyPath(key);
    char path[REGISTRY_PATH_MAX + 1];
    if (!base)
        return ERROR_INVALID_HANDLE;
    if (type != REG_SZ)
        return ERROR_INVALID_PARAMETER;
    if (!JoinKey(base, subKey, path, sizeof path))
        return ERROR_INVALID_PARAMETER;
    return StoreRegistryValue(path, "", data ? data : "") ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

/* Opens a key, making it (and any missing keys above it) when missing. */
LONG RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options, REGSAM access,
                     LPSECURITY_ATTRIBUTES security, PHKEY result, LPDWORD disposition)
{
    (void)reserved;
    (void)keyClass;
    (void)options;
    (void)access;
    (void)security;
    char path[REGISTRY_PATH_MAX + 1];
    LONG found = SubKeyPath(key, subKey, result, path, ERROR_INVALID_PARAMETER);
    if (found != ERROR_SUCCESS)
        return found;
    int existed = KeyExists(path);
    if (!existed && !ChangeRegistry(STORE_MAKE_KEY, path, "", ""))
        return ERROR_CANTWRITE;
    if (disposition)
        *disposition = existed ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
    return OpenSlot(path, result);
}

/* Sets a named value of an open key. The store keeps texts: a number is
   kept as its decimal text. */
LONG RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE *data, DWORD size)
{
    (void)reserved;
    const char *path = KeyPath(key);
    char text[REGISTRY_TEXT_MAX + 1];
    if (!path)
        return ERROR_INVALID_HANDLE;
    if (type == REG_DWORD && data && size == 4) {
        DWORD number;
        memcpy(&number, data, 4);
        snprintf(text, sizeof text, "%lu", (unsigned long)number);
    } else if ((type == REG_SZ || type == REG_EXPAND_SZ) && (data || !size)) {
        size_t length = data ? strnlen((const char *)data, size) : 0;
        if (length > REGISTRY_TEXT_MAX)
            return ERROR_INVALID_PARAMETER;
        memcpy(text, data, length);
        text[length] = 0;
    } else {
        return ERROR_INVALID_PARAMETER;
    }
    return StoreRegistryValue(path, valueName ? valueName : "", text) ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

/* Deletes a named value of an open key; ERROR_FILE_NOT_FOUND when it has none. */
LONG RegDeleteValueA(HKEY key, LPCSTR valueName)
{
    const char *path = KeyPath(key);
    const char *name = valueName ? valueName : "";
    size_t length;
    if (!path)
        return ERROR_INVALID_HANDLE;
    if (!RegistryValue(path, name, 0, 0, &length))
        return ERROR_FILE_NOT_FOUND;
    return ChangeRegistry(STORE_DELETE_VALUE, path, name, "") ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

/* Deletes a key and its values. As on the platform, a key that has keys
   below it is not deleted (ERROR_ACCESS_DENIED), nor is a root. */
LONG RegDeleteKeyA(HKEY key, LPCSTR subKey)
{
    const char *base = KeyPath(key);
    char path[REGISTRY_PATH_MAX + 1];
    unsigned long below, values;
    if (!base)
        return ERROR_INVALID_HANDLE;
    if (!JoinKey(base, subKey, path, sizeof path) || !strchr(path, '\\'))
        return ERROR_INVALID_PARAMETER;
    if (!RegistryKeyCounts(path, &below, &values))
        return ERROR_FILE_NOT_FOUND;
    if (below)
        return ERROR_ACCESS_DENIED;
    return ChangeRegistry(STORE_DELETE_KEY, path, "", "") ? ERROR_SUCCESS : ERROR_CANTWRITE;
}

/* Only the counts of keys below and of values are told; a count of keys
   below counts every key further down too, which is as good for telling
   whether there are any. */
LONG RegQueryInfoKeyA(HKEY key, LPSTR keyClass, LPDWORD classSize, LPDWORD reserved, LPDWORD subKeys,
                      LPDWORD longestSubKey, LPDWORD longestClass, LPDWORD values, LPDWORD longestValueName,
                      LPDWORD longestValue, LPDWORD securitySize, PFILETIME lastWrite)
{
    (void)keyClass;
    (void)classSize;
    (void)reserved;
    (void)longestSubKey;
    (void)longestClass;
    (void)longestValueName;
    (void)longestValue;
    (void)securitySize;
    (void)lastWrite;
    const char *path = KeyPath(key);
    unsigned long below = 0, count = 0;
    if (!path)
        return ERROR_INVALID_HANDLE;
    if (strchr(path, '\\') && !RegistryKeyCounts(path, &below, &count) && !IsProgramFilesKeyOrAbove(path))
        return ERROR_FILE_NOT_FOUND;
    if (subKeys)
        *subKeys = (DWORD)below;
    if (values)
        *values = (DWORD)count;
    return ERROR_SUCCESS;
}
