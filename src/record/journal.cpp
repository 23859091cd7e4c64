/* The installation's journal: written before each change, committed or
   undone at the run's end, undone by the next run after a crash. */
#include "record/journal.h"

#include <stdlib.h>
#include <string.h>

#include "extract/paths.h"
#include "platform/platform.h"
#include "record/install_record.h"
#include "run/fatal.h"
#include "run/messages.h"
#include "run/run_log.h"
#include "run/run_state.h"

int rollbackOff;

enum JournalState {
    JOURNAL_NONE,    /* nothing changed yet */
    JOURNAL_PENDING, /* changed outside the folder only: the record holds it */
    JOURNAL_OPEN,    /* the journal file is written */
    JOURNAL_OFF,     /* no rollback */
};

static int state;
static int ended;              /* committed or undone: the run's end is decided */
static int broken;             /* a line could not be written: no more changes */
static FILE *journalFile;
static char folder[PATH_SIZE]; /* locked, with its backslash; "" before */
static char journalPath[PATH_SIZE];

void ResetJournal()
{
    if (journalFile)
        fclose(journalFile);
    journalFile = 0;
    folder[0] = journalPath[0] = 0;
    state = JOURNAL_NONE;
    ended = broken = rollbackOff = 0;
}

int JournalLine(const char *line, size_t length)
{
    /* a line cut short ends the journal: what it names is not done */
    if (!broken && journalFile && length && fwrite(line, 1, length, journalFile) != length) {
        LogLine("journal not written", journalPath);
        broken = 1;
    }
    return !broken;
}

int JournalBroken()
{
    return broken;
}

int JournalEnded()
{
    return ended;
}

static int SyncJournal()
{
    return PlatformSyncStream(journalFile);
}

/*
 * The run's end, either way: with undo set everything the run changed is
 * undone (from the journal, or from the record before the journal was
 * open), else only the backups a committed journal names go. Then the
 * journal is deleted (one that cannot be read stays for the next run) and
 * the folder let go.
 */
static void FinishJournal(int undo)
{
    size_t length = 0;
    char *text = 0;
    ended = 1;
    PlatformQueueEntryFiles(0);
    if (state == JOURNAL_OPEN) {
        /* closed before the undo, which may remove it with its folder; one
           that cannot be read stays for the next run */
        fclose(journalFile);
        journalFile = 0;
        if (ReadRecordFile(journalPath, &text, &length) != RECORD_READ) {
            text = 0;
            journalPath[0] = 0;
        }
    }
    if (text) {
        UndoJournal(text, length, folder, 0);
        free(text);
    } else if (state == JOURNAL_PENDING && undo) {
        /* the record's own lines: nothing reads them after the undo */
        char *lines = RecordLines(&length);
        UndoJournal(lines, length, folder, 0);
    }
    if (journalPath[0])
        PlatformRemoveFile(journalPath);
    journalPath[0] = 0;
    if (folder[0])
        PlatformUnlockFolder();
    folder[0] = 0;
    PlatformDeferInterrupts(0);
    state = JOURNAL_NONE;
}

void RollBackInstallation()
{
    if (state == JOURNAL_PENDING || state == JOURNAL_OPEN)
        LogLine("undoing the installation", 0);
    FinishJournal(1);
}

int CommitJournal()
{
    /* the files in place and on the disk before the line that says so */
    if (state == JOURNAL_OPEN && (!PlatformPlaceEntryFiles() || !SyncJournal() ||
                                  !JournalLine(JOURNAL_COMMIT, sizeof JOURNAL_COMMIT - 1) || !SyncJournal()))
        return 0;
    FinishJournal(0);
    return 1;
}

/* A signal while the run can be undone: undone, then the signal ends it. */
static void OnInterrupt(int signalNumber)
{
    RollBackInstallation();
    EndRunBySignal(signalNumber);
    PlatformEndByInterrupt(signalNumber);
}

/* An exit from below the module (the Linux layer's driver of answers ends
   the run itself) undoes the installation too. */
static void RollBackAtExit()
{
    if (!ended)
        RollBackInstallation();
}

/* Locks the folder, waiting for another installation there; one that
   holds it too long ends the run before anything is written there. */
static int LockFolder()
{
    int locked = PlatformLockFolder(folder, LOCK_WAIT_SECONDS);
    if (locked != 0)
        return locked > 0;
    char shown[PATH_SIZE];
    strcpy(shown, folder);
    PlatformShowPath(shown);
    const char *parts[] = {TEXT_FOLDER_BUSY_BEFORE, shown, TEXT_FOLDER_BUSY_AFTER, 0};
    WriteErrorExit(parts);
    return 0;
}

void BeginChange(int inDestination)
{
    static int exitHooked;
    if (state == JOURNAL_OPEN || (state == JOURNAL_OFF && folder[0]))
        return;
    if (state == JOURNAL_NONE) {
        /* (on Linux: the Windows module's exits all pass its host, and its
           run-time's exit handlers are not set up for it) */
        if (!PLATFORM_IS_WINDOWS && !exitHooked++)
            atexit(RollBackAtExit);
        ended = 0;
        state = rollbackOff ? JOURNAL_OFF : JOURNAL_PENDING;
        if (!rollbackOff)
            PlatformDeferInterrupts(OnInterrupt);
    }
    size_t length = inDestination ? MakeFullFolderPath(folder, destinationFolder) : 0;
    if (!length || length + sizeof JOURNAL_FILE_NAME > PATH_SIZE) {
        folder[0] = 0;
        return;
    }
    /* the destination and the folders on the way to it, each recorded
       before it is made */
    char made[PATH_SIZE];
    strcpy(made, folder);
    /* a run killed here is undone first: its undo may take away the very
       folders this run then makes, and must record as its own */
    int held = LockFolder();
    if (RecoverJournalIn(folder))
        held = 0;
    RecordMissingFolders(folder, 1);
    CreatePathDirectories(made);
    if (!held)
        LockFolder();
    if (state == JOURNAL_OFF)
        return;
    strcpy(journalPath, folder);
    strcat(journalPath, JOURNAL_FILE_NAME);
    journalFile = PlatformOpenFile(journalPath, "x");
    if (!journalFile) {
        LogLine("journal not written", journalPath);
        FatalExit(MESSAGE_NONE, EXIT_WRITE_ERROR);
    }
    /* each line reaches the system at once: a kill loses none */
    setvbuf(journalFile, 0, _IONBF, 0);
    state = JOURNAL_OPEN;
    size_t recorded;
    const char *lines = RecordLines(&recorded);
    JournalLine(JOURNAL_HEADER, sizeof JOURNAL_HEADER - 1);
    JournalLine(lines, recorded);
    PlatformQueueEntryFiles(SyncJournal);
}

int RecoverJournalIn(const char *lockedFolder)
{
    char path[PATH_SIZE];
    size_t length;
    strcpy(path, lockedFolder);
    strcat(path, JOURNAL_FILE_NAME);
    char *found;
    int read = ReadRecordFile(path, &found, &length);
    if (read == RECORD_NONE)
        return 0;
    if (!PlatformOwnsFile(path)) {
        /* left as it is for the user whose installation it undoes */
        PlatformShowPath(path);
        const char *parts[] = {TEXT_FOREIGN_JOURNAL_BEFORE, path, TEXT_FOREIGN_JOURNAL_AFTER, 0};
        WriteErrorExit(parts);
    }
    if (read == RECORD_READ) {
        UndoJournal(found, length, lockedFolder, path);
        free(found);
    }
    PlatformRemoveFile(path);
    return 1;
}
