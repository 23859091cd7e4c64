/*
 * The uninstaller's run. It removes what the install record lists, in the
 * order that lets each part go: program-group items and groups, registry
 * values, files, then the folders the installation made once they are
 * empty. A file changed since it was installed is the user's now and is
 * kept; so is one that was there before, and a folder that holds anything
 * else. What could not be removed stays in the record, with the record,
 * the uninstaller and the registration, so that it can be run again.
 */
#include <errno.h>
#include <string.h>

#include "integrity/crc.h"
#include "platform/platform.h"
#include "record/install_record.h"
#include "record/record_format.h"
#include "platform/common/ascii_case.h"
#include "run/fatal.h"
#include "run/host.h"
#include "run/messages.h"
#include "run/run_log.h"
#include "run/run_options.h"
#include "run/run_state.h"
#include "script/script.h"
#include "ui/message_box.h"
#include "ui/named_dialog.h"
#include "ui/system_actions.h"
#include "uninstall/registration.h"
#include "uninstall/uninstall.h"

enum { LIST_MOST = 8, MESSAGE_SIZE = 4096, READ_BUFFER = 16384 };

static char ownFolder[PATH_SIZE]; /* with its backslash */
static char recordPath[PATH_SIZE];
static Product product;
static int failures;

/* The names a final message lists: the first few, then a count. */
struct NameList {
    char text[LIST_MOST * (PATH_SIZE + 4)];
    int count;
};

static NameList keptFiles;
static NameList notRemoved;

/* One line of the record being walked. */
static char line[RECORD_LINE_MAX];
static char *fields[RECORD_FIELDS_MAX];

static void AddName(NameList *list, const char *prefix, const char *name)
{
    if (list->count++ >= LIST_MOST)
        return;
    char shown[PATH_SIZE];
    strcpy(shown, name);
    if (!prefix[0])
        PlatformShowPath(shown);
    strcat(list->text, "\n    ");
    strcat(list->text, prefix);
    strcat(list->text, shown);
}

/* A log line naming a path as the system's users write it. */
static void LogPath(const char *what, const char *path)
{
    char shown[PATH_SIZE];
    strcpy(shown, path);
    PlatformShowPath(shown);
    LogLine(what, shown);
}

static void Failed(const char *what, const char *prefix, const char *name)
{
    if (prefix[0])
        LogLine(what, name);
    else
        LogPath(what, name);
    AddName(&notRemoved, prefix, name);
    failures++;
}

static int denied; /* a failure for want of rights, which the advice names */

/* A file not removed, named with the system's reason (errno). */
static void FileFailed(const char *what, const char *path)
{
    int reason = errno;
    char named[PATH_SIZE + 80];
    const char *why = strerror(reason);
    size_t length = strlen(why) < 64 ? strlen(why) : 64;
    strcpy(named, path);
    strcat(named, " (");
    size_t used = strlen(named);
    memcpy(named + used, why, length);
    strcpy(named + used + length, ")");
    denied |= reason == EACCES || reason == EPERM;
    Failed(what, "", named);
}

int UninstallRecordBeside()
{
    strcpy(ownFolder, modulePath);
    char *slash = strrchr(ownFolder, '\\');
    if (!slash || (size_t)(slash + 1 - ownFolder) + sizeof RECORD_FILE_NAME > PATH_SIZE)
        return 0;
    slash[1] = 0;
    strcpy(recordPath, ownFolder);
    strcat(recordPath, RECORD_FILE_NAME);
    return PlatformPathExists(recordPath);
}

int NamedAsUninstaller()
{
    const char *name = strrchr(modulePath, '\\');
    return CompareNoCase(name ? name + 1 : modulePath, "uninstall" PLATFORM_PROGRAM_SUFFIX) == 0;
}

/* Reads the record and its product line. 0 when it is damaged. A sealed
   record without a product line is whole: what it lists is removed, there
   is no registration to take away, and the messages name the folder. */
static int ReadRecord()
{
    if (MergeRecordFile(recordPath) != RECORD_READ)
        return 0;
    size_t position = 0, start;
    int kind;
    strcpy(product.name, ownFolder);
    PlatformShowPath(product.name);
    while ((kind = NextRecord(&position, &start, line, fields)) >= 0) {
        if (kind != RECORD_PRODUCT)
            continue;
        strcpy(product.name, fields[1]);
        strcpy(product.id, fields[2]);
        strcpy(product.version, fields[3]);
        strcpy(product.publisher, fields[4]);
        strcpy(product.root, fields[5]);
        break;
    }
    return 1;
}

/* The confirmation names the product: its text comes from a script of one
   block, the uninstaller having no script of its own. */
static int Confirmed()
{
    static char script[3 * PATH_SIZE + 128];
    strcpy(script, DIALOG_CONFIRM_UNINSTALL ":\n{\n    SetText $100, \"" TEXT_CONFIRM_BEFORE);
    size_t used = strlen(script);
    for (const char *p = product.name; *p; p++) {
        if (*p == '"') {
            memcpy(script + used, "%%", 2);
            used += 2;
        }
        script[used++] = *p;
    }
    script[used] = 0;
    strcat(script, TEXT_CONFIRM_AFTER);
    strcat(script, "\"\n}\n");
    SetScriptText(script, (uint32_t)strlen(script));
    int answer = OpenNamedDialog(DIALOG_CONFIRM_UNINSTALL);
    return (answer & ANSWER_BUTTONS) == ANSWER_GO_ON;
}

/* Takes the items of one group out of the record; with remove set, out
   of the group too (which must be the server's current one). */
static void RemoveItems(const char *group, int remove)
{
    size_t position = 0, start;
    int kind;
    while ((kind = NextRecord(&position, &start, line, fields)) >= 0) {
        if (kind != RECORD_ITEM || strcmp(fields[1], group) != 0)
            continue;
        /* one the user deleted is refused: it is gone all the same */
        if (remove)
            SendQuoted("DeleteItem", fields[2]);
        DropRecord(start);
    }
}

/* A group the installation made goes with its items; from one that was
   there before only its items go, unless it is gone already (making it
   current would make it anew). */
static void RemoveGroup(size_t groupStart, const char *group, int made)
{
    if (!GroupServer()) {
        Failed("program group not removed (no program-group server)", "", group);
        return;
    }
    if (made) {
        /* refused when the user deleted it: gone all the same, unless the
           server still lists it */
        if (!SendQuoted("DeleteGroup", group) && GroupIsThere(group) == 1) {
            Failed("program group not removed", "", group);
            return;
        }
        RemoveItems(group, 0);
    } else if (GroupIsThere(group) == 0) {
        RemoveItems(group, 0);
    } else if (SendQuoted("CreateGroup", group)) {
        RemoveItems(group, 1);
    } else {
        Failed("program group items not removed", "", group);
        return;
    }
    DropRecord(groupStart);
}

static void RemoveGroups()
{
    static char group[RECORD_LINE_MAX];
    size_t position = 0, start;
    int kind;
    while ((kind = NextRecord(&position, &start, line, fields)) >= 0) {
        if (kind != RECORD_GROUP)
            continue;
        strcpy(group, fields[1]);
        int made = fields[2][0] == '1';
        size_t next = position;
        RemoveGroup(start, group, made);
        position = next;
    }
}

/* The program menu's shortcut files, then its folders the installation
   made, deepest first, each once it is empty (one that holds something
   else is kept, as the installation's own folders are). */
static void RemoveLinks()
{
    size_t position = 0, start;
    int kind;
    while ((kind = NextRecord(&position, &start, line, fields)) >= 0) {
        if (kind != RECORD_LINK)
            continue;
        if (PlatformPathExists(fields[1]) && PlatformRemoveFile(fields[1]) != 0) {
            Failed("shortcut not removed", "", fields[1]);
            continue;
        }
        LogPath("shortcut removed", fields[1]);
        DropRecord(start);
    }
    for (int removed = 1; removed;) {
        removed = 0;
        position = 0;
        while ((kind = NextRecord(&position, &start, line, fields)) >= 0) {
            if (kind != RECORD_MENU || (PlatformPathExists(fields[1]) && PlatformRemoveFolder(fields[1]) != 0))
                continue;
            LogPath("menu folder removed", fields[1]);
            DropRecord(start);
            removed = 1;
        }
    }
}

/* The default value of a key under HKEY_CLASSES_ROOT: 1 with its text,
   0 when there is none. */
static int ValueNow(const char *key, char *text, DWORD size)
{
    HKEY opened;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, key, 0, KEY_QUERY_VALUE, &opened) != ERROR_SUCCESS)
        return 0;
    DWORD type = REG_NONE;
    LONG result = RegQueryValueExA(opened, 0, 0, &type, (LPBYTE)text, &size);
    RegCloseKey(opened);
    return result == ERROR_SUCCESS && type == REG_SZ;
}

/* Deletes the default value, then the keys the installation made on the
   way to it, from the deepest up, each only while it holds nothing. */
static int DeleteValue(char *key, const char *firstMade)
{
    HKEY opened;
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

/* A value changed since the installation set it is left as it is; else
   the old text comes back, or the value (and the keys made for it) go. */
static void RemoveValues()
{
    static char now[RECORD_LINE_MAX];
    size_t position = 0, start;
    int kind;
    while ((kind = NextRecord(&position, &start, line, fields)) >= 0) {
        if (kind != RECORD_VALUE)
            continue;
        char *key = fields[1];
        int hadOld = fields[4][0] - '0';
        int ok = 1;
        if (!ValueNow(key, now, sizeof now) || strcmp(now, fields[2]) != 0) {
            LogLine("registry value kept (changed since the installation)", key);
            DropRecord(start);
            continue;
        }
        if (hadOld == 1)
            ok = RegSetValueA(HKEY_CLASSES_ROOT, key, REG_SZ, fields[5], (DWORD)strlen(fields[5])) == ERROR_SUCCESS;
        else if (hadOld == 0)
            ok = DeleteValue(key, fields[3]);
        if (!ok) {
            Failed("registry value not restored", TEXT_REGISTRY_PREFIX, fields[1]);
            continue;
        }
        LogLine(hadOld == 1 ? "registry value restored" : "registry value removed", fields[1]);
        DropRecord(start);
    }
}

/* 1 when the file holds what was installed, 0 when it differs, -1 when it
   cannot be read. */
static int Unchanged(const char *path, uint64_t size, uint32_t crc)
{
    static char buffer[READ_BUFFER];
    FILE *file = PlatformOpenFile(path, "rb");
    if (!file)
        return -1;
    uint32_t running = 0xFFFFFFFFu;
    uint64_t total = 0;
    size_t got;
    while (total <= size && (got = fread(buffer, 1, sizeof buffer, file)) > 0) {
        running = UpdateCrc(running, buffer, (uint32_t)got);
        total += got;
    }
    int error = ferror(file);
    fclose(file);
    if (error)
        return -1;
    return total == size && ~running == crc;
}

/* Removes a file, read-only or not. */
static int RemoveInstalledFile(const char *path)
{
    if (PlatformRemoveFile(path) == 0)
        return 1;
    SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
    return PlatformRemoveFile(path) == 0;
}

static void RemoveFiles()
{
    size_t position = 0, start;
    int kind;
    while ((kind = NextRecord(&position, &start, line, fields)) >= 0) {
        if (kind != RECORD_FILE)
            continue;
        const char *path = fields[1];
        uint64_t size;
        uint32_t crc;
        /* one the user removed is gone already */
        if (PlatformPathExists(path)) {
            int state = ParseRecordNumber(fields[2], &size) && ParseRecordHex(fields[3], &crc)
                            ? Unchanged(path, size, crc)
                            : -1;
            if (state < 0) {
                FileFailed("not removed (it cannot be read)", path);
                continue;
            }
            if (state == 0) {
                LogPath("kept (changed since the installation)", path);
                AddName(&keptFiles, "", path);
            } else if (fields[4][0] == '1') {
                LogPath("kept (there before the installation)", path);
            } else if (!RemoveInstalledFile(path)) {
                FileFailed("not removed", path);
                continue;
            } else {
                LogPath("removed", path);
            }
        }
        DropRecord(start);
    }
}

/* 1 when the record lists path (no backslash at its end) as a folder it made. */
static int MadeFolder(const char *path)
{
    size_t position = 0, start;
    int kind;
    while ((kind = NextRecord(&position, &start, line, fields)) >= 0)
        if (kind == RECORD_FOLDER && CompareNoCase(fields[1], path) == 0)
            return 1;
    return 0;
}

/* How many of the folders from the uninstaller's own up the installation
   made: they go with the uninstaller. */
static int OwnFolderLevels()
{
    char chain[PATH_SIZE];
    strcpy(chain, ownFolder);
    chain[strlen(chain) - 1] = 0;
    int levels = 0;
    while (MadeFolder(chain)) {
        levels++;
        char *slash = strrchr(chain, '\\');
        if (!slash)
            break;
        *slash = 0;
    }
    return levels;
}

/* Folders are removed deepest first: passes until one removes nothing. */
static void RemoveFolders()
{
    for (int removed = 1; removed;) {
        removed = 0;
        size_t position = 0, start;
        int kind;
        while ((kind = NextRecord(&position, &start, line, fields)) >= 0) {
            if (kind != RECORD_FOLDER)
                continue;
            if (PlatformPathExists(fields[1]) && PlatformRemoveFolder(fields[1]) != 0)
                continue;
            LogPath("folder removed", fields[1]);
            DropRecord(start);
            removed = 1;
        }
    }
    /* one still holding something is kept; after a failure it stays listed
       so that the next run takes it when it is empty */
    if (failures)
        return;
    size_t position = 0, start;
    int kind;
    while ((kind = NextRecord(&position, &start, line, fields)) >= 0)
        if (kind == RECORD_FOLDER || kind == RECORD_ITEM || kind == RECORD_MENU)
            DropRecord(start);
}

/* 1 when only the product and the uninstaller are left in the record. */
static int NothingLeft()
{
    size_t position = 0, start;
    int kind;
    while ((kind = NextRecord(&position, &start, line, fields)) >= 0)
        if (kind != RECORD_PRODUCT && kind != RECORD_UNINSTALLER)
            return 0;
    return 1;
}

static void AppendList(char *message, const char *heading, const NameList *list)
{
    if (!list->count)
        return;
    strcat(message, heading);
    strcat(message, list->text);
    if (list->count > LIST_MOST)
        strcat(message, TEXT_AND_MORE);
}

/* The last word: logged, and shown unless nobody is there to read it. */
static void FinalMessage()
{
    static char message[MESSAGE_SIZE];
    strcpy(message, product.name);
    strcat(message, failures ? TEXT_NOT_REMOVED_AFTER : TEXT_REMOVED_AFTER);
    AppendList(message, "", &notRemoved);
    /* what helps differs: on Windows a file in use cannot go, on Linux
       it can, and rights are what is wanting */
    if (failures)
        strcat(message, PLATFORM_IS_WINDOWS ? TEXT_TRY_AGAIN : denied ? TEXT_TRY_AGAIN_AS_OWNER : TEXT_TRY_AGAIN_MENDED);
    AppendList(message, TEXT_KEPT_CHANGED, &keptFiles);
    /* an answers file cannot answer a message box; a silent run says only
       what went wrong */
    if (runOptions.silent ? failures != 0 : !UnattendedRun())
        ShowMessageBox(UNINSTALL_CAPTION, message, failures ? MB_ICONEXCLAMATION : MB_ICONASTERISK);
    else
        LogLine("message", message);
}

/* A message before anything is removed. */
static int Refuse(const char *text, int status)
{
    ShowMessageBox(UNINSTALL_CAPTION, text, MB_ICONEXCLAMATION);
    return status;
}

int Uninstall()
{
    runLogEnding = "the uninstall ran to its end";
    LogPath("uninstall record", recordPath);
    if (ReportOnly())
        return Refuse(TEXT_UNINSTALLER_ONLY, EXIT_DAMAGED);
    if (!ReadRecord())
        return Refuse(TEXT_DAMAGED_RECORD, EXIT_DAMAGED);
    strcpy(destinationFolder, ownFolder);
    if (!runOptions.silent && !Confirmed()) {
        LogLine("uninstall cancelled", 0);
        return EXIT_ABORTED;
    }
    if (PLATFORM_MENU_LINKS)
        RemoveLinks();
    RemoveGroups();
    RemoveValues();
    RemoveFiles();
    int levels = OwnFolderLevels();
    RemoveFolders();
    if (NothingLeft() && !failures) {
        PlatformRemoveFile(recordPath);
        if (product.root[0] && !UnregisterProduct(&product))
            Failed("registration not removed", TEXT_REGISTRY_PREFIX, product.id);
        if (!PlatformRemoveProgram(modulePath, levels))
            LogPath("uninstaller not removed", modulePath);
    } else if (!WriteRecordFile(recordPath, (int)strlen(ownFolder))) {
        LogPath("install record not rewritten", recordPath);
    }
    FinalMessage();
    return failures ? EXIT_NOT_EXTRACTED : EXIT_OK;
}

int FinishUninstallerRemoval(const char *commandLine)
{
    return PlatformFinishProgramRemoval(commandLine);
}
