/* The product's entry in the list of installed programs. */
#include "uninstall/registration.h"

#include <string.h>

#include "platform/platform.h"
#include "run/run_state.h"

// Creates, fills and deletes one product's key in the registry's uninstall list. RegisterProduct
// stores the name of the root that accepted the key in product->root, and UnregisterProduct turns
// that name back into a root handle, so root and id must be kept unchanged between the two calls.
// Both build the path through EntryKey and so reach the same key.
static const char uninstallKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
static const char machineRoot[] = "HKEY_LOCAL_MACHINE";
static const char userRoot[] = "HKEY_CURRENT_USER";

enum { KEY_SIZE = sizeof uninstallKey + PATH_SIZE };

/* The entry's key below its root; 0 when the id does not fit. */
static int EntryKey(const Product *product, char *key)
{
    // The difference equals PATH_SIZE, so an id of at most PATH_SIZE - 1 characters passes and
    // leaves room for the terminator.
    if (strlen(product->id) >= KEY_SIZE - sizeof uninstallKey)
        return 0;
    strcpy(key, uninstallKey);
    strcat(key, product->id);
    return 1;
}

static int SetText(HKEY key, const char *name, const char *text)
{
    // REG_SZ data includes its terminating null, hence the + 1.
    return RegSetValueExA(key, name, 0, REG_SZ, (const BYTE *)text, (DWORD)strlen(text) + 1) == ERROR_SUCCESS;
}

static int SetNumber(HKEY key, const char *name, DWORD number)
{
    return RegSetValueExA(key, name, 0, REG_DWORD, (const BYTE *)&number, sizeof number) == ERROR_SUCCESS;
}

/* A path as users read it, in quotation marks, with a switch after it. */
static void QuotedCommand(char *out, const char *program, const char *switches)
{
    char shown[PATH_SIZE];
    strcpy(shown, program);
    PlatformShowPath(shown);
    strcpy(out, "\"");
    strcat(out, shown);
    strcat(out, "\"");
    strcat(out, switches);
}

int RegisterProduct(Product *product, const char *folder, const char *program, uint32_t kibibytes)
{
    char keyPath[KEY_SIZE];
    // The 16 extra bytes hold two quotation marks and the longer switch, " --silent" (9
    // characters).
    char text[PATH_SIZE + 16];
    HKEY key;
    if (!EntryKey(product, keyPath))
        return 0;
    /* the machine's list when this run may write it, else the user's own */
    const char *root = machineRoot;
    // An existing key is opened rather than refused, so registering again overwrites its values.
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, 0, REG_OPTION_NON_VOLATILE, KEY_WRITE, 0, &key, 0) !=
        ERROR_SUCCESS) {
        root = userRoot;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, keyPath, 0, 0, REG_OPTION_NON_VOLATILE, KEY_WRITE, 0, &key, 0) !=
            ERROR_SUCCESS)
            return 0;
    }
    // Set before the values are written: if one fails, the key remains and UnregisterProduct can
    // still find it.
    strcpy(product->root, root);
    int ok = SetText(key, "DisplayName", product->name);
    QuotedCommand(text, program, "");
    ok = ok && SetText(key, "UninstallString", text);
    strcpy(text, program);
    PlatformShowPath(text);
    ok = ok && SetText(key, "DisplayIcon", text);
    QuotedCommand(text, program, PLATFORM_IS_WINDOWS ? " /S" : " --silent");
    ok = ok && SetText(key, "QuietUninstallString", text);
    strcpy(text, folder);
    size_t length = strlen(text);
    // "C:\App\" becomes "C:\App", but "C:\" (length 3) keeps its backslash, since "C:" alone is
    // not the drive's root.
    if (length > 3 && text[length - 1] == '\\')
        text[length - 1] = 0;
    PlatformShowPath(text);
    ok = ok && SetText(key, "InstallLocation", text);
    if (product->version[0])
        ok = ok && SetText(key, "DisplayVersion", product->version);
    if (product->publisher[0])
        ok = ok && SetText(key, "Publisher", product->publisher);
    ok = ok && SetNumber(key, "EstimatedSize", kibibytes) && SetNumber(key, "NoModify", 1) &&
         SetNumber(key, "NoRepair", 1);
    RegCloseKey(key);
    return ok;
}

int UnregisterProduct(const Product *product)
{
    char keyPath[KEY_SIZE];
    // An empty or unknown root name gives 0, and nothing is deleted.
    HKEY root = !strcmp(product->root, machineRoot) ? HKEY_LOCAL_MACHINE
                : !strcmp(product->root, userRoot) ? HKEY_CURRENT_USER
                                                   : 0;
    if (!root || !EntryKey(product, keyPath))
        return 0;
    LONG result = RegDeleteKeyA(root, keyPath);
    // A key already missing counts as success, so removal can be repeated.
    return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}
