/*
 * The one walk that takes back what an installation made: the uninstall
 * of a record, the undo of a journal (record/journal.h) and the end of a
 * committed one. It goes from the last line up, so that files go before
 * their folders, items before their groups, and a value set twice gets
 * its first old text back; each line whose work is done is marked taken
 * out ('-' first), so that a record keeps only what is left.
 */
#include <errno.h>
#include <string.h>

#include "extract/paths.h"
#include "integrity/crc.h"
#include "platform/common/ascii_case.h"
#include "platform/platform.h"
#include "record/install_record.h"
#include "record/journal.h"
#include "record/record_format.h"
#include "run/messages.h"
#include "run/run_log.h"
#include "run/run_state.h"
#include "ui/system_actions.h"
#include "uninstall/registration.h"
#include "uninstall/uninstall.h"

const TakeBackReport *takeBackReport;

enum { READ_BUFFER = 16384 };

/* The walk under way. */
struct Walk {
    const char *folder; /* the installation's, with its backslash */
    int rootLength;
    int how;     /* TAKE_BACK_* */
    int journalThere;
};

/* The record of the uninstaller line walked last: the product line above
   it goes with that record. */
static char walkedRecord[PATH_SIZE];

/* Not done: logged, and told the uninstaller (withReason: errno says why). */
static void Failed(const char *what, const char *prefix, const char *name, int withReason)
{
    if (takeBackReport)
        takeBackReport->failed(what, prefix, name, withReason);
    else
        LogShownPath(what, name);
}

/* 1 when the file holds what was installed, 0 when it differs, -1 when it
   cannot be read. */
static int Unchanged(const char *path, const char *sizeText, const char *crcText)
{
    static char buffer[READ_BUFFER];
    uint64_t size;
    uint32_t crc;
    FILE *file = ParseRecordNumber(sizeText, &size) && ParseRecordHex(crcText, &crc) ? PlatformOpenFile(path, "rb") : 0;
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
    return error ? -1 : total == size && ~running == crc;
}

/* A file of a record: one changed since is the user's now, one there
   before stays; one the user removed is gone already. 1 when its line is
   done with. */
static int UninstallFile(char **fields, const Walk *walk)
{
    const char *path = fields[1];
    if (!PlatformPathExists(path))
        return 1;
    int state = Unchanged(path, fields[2], fields[3]);
    if (state < 0) {
        Failed("not removed (it cannot be read)", "", path, 1);
        return 0;
    }
    if (state == 0) {
        LogShownPath("kept (changed since the installation)", path);
        takeBackReport->keptChanged(path);
    } else if (fields[4][0] == '1') {
        LogShownPath("kept (there before the installation)", path);
    } else if (PlatformUndoEntry(path, walk->rootLength, UNDO_REMOVE) != 0) {
        Failed("not removed", "", path, 1);
        return 0;
    } else {
        LogShownPath("removed", path);
    }
    return 1;
}

/* The product's entry goes with an undone installation that made its
   record (one over an earlier installation keeps the earlier's). */
static void UndoProduct(char **fields)
{
    static Product product;
    strcpy(product.id, fields[2]);
    strcpy(product.root, fields[5]);
    if (!product.root[0] || PlatformPathExists(walkedRecord))
        return;
    UnregisterProduct(&product);
}

/* The journal goes before the folder it lies in. */
static void RemoveJournal(Walk *walk)
{
    char journal[PATH_SIZE];
    strcpy(journal, walk->folder);
    strcat(journal, JOURNAL_FILE_NAME);
    PlatformRemoveFile(journal);
    walk->journalThere = 0;
}

/* Shortcut files (.lnk) and their menu folders: only below one of the
   program menus, the one place the module makes them. */
static int BelowProgramMenu(const char *path, int link)
{
    char menu[PATH_SIZE];
    size_t length = strlen(path);
    if (link && (length < 4 || CompareNoCase(path + length - 4, ".lnk") != 0))
        return 0;
    for (int everyone = 0; everyone < 2; everyone++) {
        if (!PlatformProgramMenu(everyone, menu) || (length = strlen(menu)) + 2 > PATH_SIZE)
            continue;
        menu[length] = '\\';
        menu[length + 1] = 0;
        if (PathBelowFolder(path, menu))
            return 1;
    }
    return 0;
}

/* A record is a file its folder's owner can rewrite and seal anew: its
   files and folders are taken only below the installation's folder (the
   folder itself and those on the way to it too), its shortcuts only in
   the program menu. */
static int LineAllowed(int kind, const char *path, const char *folder)
{
    if (kind == RECORD_FOLDER && FolderOnTheWay(path, folder))
        return 1;
    if (kind == RECORD_LINK || kind == RECORD_MENU)
        return BelowProgramMenu(path, kind == RECORD_LINK);
    return (kind != RECORD_FILE && kind != RECORD_FOLDER && kind != RECORD_UNINSTALLER) || PathBelowFolder(path, folder);
}

/* Takes back what one line names. 1 when its line is done with. */
static int TakeBackLine(char *line, Walk *walk)
{
    static char *fields[RECORD_FIELDS_MAX];
    int kind = ParseRecordLine(line, fields);
    int uninstall = walk->how == TAKE_BACK_UNINSTALL;
    if (kind < 0)
        return 0;
    const char *path = fields[1];
    if (!LineAllowed(kind, path, walk->folder)) {
        if (uninstall)
            Failed("refused (no installation here made it)", "", path, 0);
        return 1;
    }
    int before = kind == RECORD_FILE && fields[4][0] == '1';
    if (walk->how == TAKE_BACK_COMMITTED) {
        if (before)
            PlatformUndoEntry(path, walk->rootLength, UNDO_KEEP);
        return 1;
    }
    switch (kind) {
    case RECORD_FILE:
        if (uninstall)
            return UninstallFile(fields, walk);
        PlatformUndoEntry(path, walk->rootLength, before ? UNDO_RESTORE : UNDO_REMOVE);
        return 1;
    case RECORD_FOLDER:
        /* the uninstaller's own folder and those on the way to it go with
           the uninstaller itself */
        if (!PathBelowFolder(path, walk->folder)) {
            if (uninstall)
                return 0;
            if (walk->journalThere)
                RemoveJournal(walk);
            return PlatformRemoveFolder(path) == 0;
        }
        if (PlatformUndoEntry(path, walk->rootLength, UNDO_FOLDER) != 0)
            return 0;
        LogShownPath("folder removed", path);
        return 1;
    case RECORD_LINK:
        if (PlatformPathExists(path) && PlatformRemoveFile(path) != 0) {
            Failed("shortcut not removed", "", path, 1);
            return 0;
        }
        LogShownPath("shortcut removed", path);
        return 1;
    case RECORD_MENU:
        if (PlatformPathExists(path) && PlatformRemoveFolder(path) != 0)
            return 0;
        LogShownPath("menu folder removed", path);
        return 1;
    case RECORD_ITEM:
        /* one the user deleted is refused: it is gone all the same */
        if (GroupServer() && GroupIsThere(path) != 0 && SendQuoted("CreateGroup", path))
            SendQuoted("DeleteItem", fields[2]);
        return 1;
    case RECORD_GROUP:
        if (!GroupServer()) {
            Failed("program group not removed (no program-group server)", "", path, 0);
            return 0;
        }
        /* one the user deleted is refused: gone all the same, unless the
           server still lists it */
        if (fields[2][0] == '1' && !SendQuoted("DeleteGroup", path) && GroupIsThere(path) == 1) {
            Failed("program group not removed", "", path, 0);
            return 0;
        }
        return 1;
    case RECORD_VALUE: {
        int done = RestoreRegistryValue(fields[1], fields[2], fields[3], fields[4][0] - '0', fields[5]);
        if (!done) {
            Failed("registry value not restored", TEXT_REGISTRY_PREFIX, path, 0);
            return 0;
        }
        LogLine(done < 0 ? "registry value kept (changed since the installation)"
                : fields[4][0] == '1' ? "registry value restored"
                                      : "registry value removed",
                path);
        return 1;
    }
    case RECORD_UNINSTALLER:
        RecordPathOfProgram(walkedRecord, path);
        return 0;
    case RECORD_PRODUCT:
        if (uninstall)
            return 0;
        UndoProduct(fields);
        return 1;
    }
    return 0;
}

void TakeBack(char *text, size_t length, const char *folder, int how)
{
    static char line[RECORD_LINE_MAX];
    static Walk walk;
    walk = {folder, (int)strlen(folder), how, 1};
    walkedRecord[0] = 0;
    for (size_t end = length; end > 0;) {
        size_t start = end - 1;
        while (start > 0 && text[start - 1] != '\n')
            start--;
        /* a last line that a crash cut short names nothing that was done */
        size_t n = end - start - 1;
        if (text[end - 1] == '\n' && n < RECORD_LINE_MAX) {
            memcpy(line, text + start, n);
            line[n] = 0;
            if (TakeBackLine(line, &walk))
                text[start] = '-';
        }
        end = start;
    }
}

/* A journal: undone, or after its commit line its backups removed. */
void UndoJournal(char *text, size_t length, const char *folder, const char *found)
{
    size_t commit = sizeof JOURNAL_COMMIT - 1;
    int committed = length >= commit && !memcmp(text + length - commit, JOURNAL_COMMIT, commit);
    /* a committed one only lost its backups' removal, said nowhere */
    if (found && !committed)
        LogLine("undoing an interrupted installation", folder);
    TakeBack(text, length, folder, committed ? TAKE_BACK_COMMITTED : TAKE_BACK_UNDO);
}

int EndInstallation(int status)
{
    if (JournalEnded())
        return status;
    PlatformCheckInterrupt();
    if (status == 0 || status == 1 || status == 3) {
        FinishInstallRecord();
        if (CommitJournal())
            return status;
        status = 5;
    }
    RollBackInstallation();
    return status;
}
