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

#include "extract/paths.h"
#include "integrity/crc.h"
#include "platform/platform.h"
#include "record/install_record.h"
#include "record/journal.h"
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

static void Failed(const char *what, const char *prefix, const char *name)
{
    if (prefix[0])
        LogLine(what, name);
    else
        LogShownPath(what, name);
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

/* What the walk could not take back, and the files it kept as changed. */
static void FailedToTakeBack(const char *what, const char *prefix, const char *name, int withReason)
{
    if (withReason)
        FileFailed(what, name);
    else
        Failed(what, prefix, name);
}

static void KeptChanged(const char *path)
{
    AddName(&keptFiles, "", path);
}

int UninstallRecordBeside()
{
    strcpy(ownFolder, modulePath);
    char *slash = strrchr(ownFolder, '\\');
    if (!slash)
        return 0;
    slash[1] = 0;
    /* uninstall-ID goes with uninstall-ID.log: a product of its own */
    return RecordPathOfProgram(recordPath, modulePath) && PlatformPathExists(recordPath);
}

int NamedAsUninstaller()
{
    const char *name = strrchr(modulePath, '\\');
    /* uninstall, or uninstall-ID for a product of its own */
    return !ComparePrefixNoCase(name ? name + 1 : modulePath, "uninstall", 9);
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

/* A folder still holding something is kept; after a failure it stays
   listed, so that the next run takes it when it is empty. */
static void ForgetKeptFolders()
{
    size_t position = 0, start;
    int kind;
    while (!failures && (kind = NextRecord(&position, &start, line, fields)) >= 0)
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
    runIsUninstall = 1;
    LogShownPath("uninstall record", recordPath);
    if (ReportOnly())
        return Refuse(TEXT_UNINSTALLER_ONLY, EXIT_DAMAGED);
    if (PlatformLockFolder(ownFolder, LOCK_WAIT_SECONDS) == 0)
        return Refuse(TEXT_UNINSTALL_BUSY, EXIT_WRITE_ERROR);
    RecoverJournalIn(ownFolder);
    /* an installation interrupted before it ended: undone, nothing left */
    if (!PlatformPathExists(recordPath)) {
        PlatformRemoveProgram(modulePath, 0);
        return Refuse(TEXT_UNDONE, EXIT_OK);
    }
    /* whoever could write the record chooses what it removes: not with
       more rights than theirs */
    if (!PlatformOwnsFile(recordPath))
        return Refuse(TEXT_RECORD_NOT_OWNED, EXIT_DAMAGED);
    if (!ReadRecord())
        return Refuse(TEXT_DAMAGED_RECORD, EXIT_DAMAGED);
    strcpy(destinationFolder, ownFolder);
    if (!runOptions.silent && !Confirmed()) {
        LogLine("uninstall cancelled", 0);
        return EXIT_ABORTED;
    }
    int levels = OwnFolderLevels();
    static const TakeBackReport report = {FailedToTakeBack, KeptChanged};
    takeBackReport = &report;
    size_t length;
    char *lines = RecordLines(&length);
    TakeBack(lines, length, ownFolder, TAKE_BACK_UNINSTALL);
    ForgetKeptFolders();
    if (NothingLeft() && !failures) {
        PlatformRemoveFile(recordPath);
        if (product.root[0] && !UnregisterProduct(&product))
            Failed("registration not removed", TEXT_REGISTRY_PREFIX, product.id);
        if (!PlatformRemoveProgram(modulePath, levels))
            LogShownPath("uninstaller not removed", modulePath);
    } else if (!WriteRecordFile(recordPath, (int)strlen(ownFolder))) {
        LogShownPath("install record not rewritten", recordPath);
    }
    FinalMessage();
    return failures ? EXIT_NOT_EXTRACTED : EXIT_OK;
}

int FinishUninstallerRemoval(const char *commandLine)
{
    return PlatformFinishProgramRemoval(commandLine);
}
