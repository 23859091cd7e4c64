/*
 * The installation's journal: what the installation changes on the
 * computer, written down as it goes, so that a failure, a stop, a signal
 * or a crash can be undone exactly. It is the file JOURNAL_FILE_NAME in
 * the installation's folder, opened by the first change there whatever
 * the script's order; what changed before (a registry value, say) waits
 * in the install record until then. Its lines are the install record's
 * (record_format.h), in the order they happened, after a header:
 *
 *   qel install journal 1
 *   folder  path                      before the folder is made
 *   file    path  0  0  there before  before its temporary file is made,
 *                                     so that the file, its temporary
 *                                     file and its backup are all found
 *   group, item, menu, link, value, product    once they are made
 *   commit                            the installation ended well
 *
 * The lines reach the system as they are written and the disk before a
 * file takes its name. A journal without its commit line is undone from
 * its last line up; with it, only the backups it names are removed. It
 * goes when either is done.
 */
#ifndef QEL_RECORD_JOURNAL_H
#define QEL_RECORD_JOURNAL_H

#include <stddef.h>

#define JOURNAL_FILE_NAME ".qel-journal"
#define JOURNAL_HEADER "qel install journal 1\n"
#define JOURNAL_COMMIT "commit\n"

/* Undoes a journal's text in folder, or after its commit line removes
   the backups it names (found: the journal file's path when it was read
   from the folder, so outside input; null for the run's own); text is
   the routine's to change. The module's rollback
   (uninstall/take_back.cpp) does it. */
void UndoJournal(char *text, size_t length, const char *folder, const char *found);

/* SetRollback 0: no journal and nothing undone (a repair install, say);
   the folder is locked all the same. Read at the first change. */
extern int rollbackOff;

/* How long a second installation into the same folder waits. */
enum { LOCK_WAIT_SECONDS = 600 };

/*
 * Called before every change the installation makes (inDestination: in
 * the destination folder, which is made now when missing). The first
 * change there locks the folder, waiting for another installation there,
 * undoes what an interrupted one left (its journal), and opens the
 * journal with what was recorded so far.
 */
void BeginChange(int inDestination);

/* A record line (with its '\n') goes into the journal, once it is open.
   0 when it could not be written: then no line is, and the change it
   names must not be made. */
int JournalLine(const char *line, size_t length);
int JournalBroken();

/* 1 once the run's changes have been committed or undone. */
int JournalEnded();

/* The installation ended well: every queued file placed, the commit line
   written, the backups removed, the journal deleted and the folder let
   go. 0 when the files could not be placed (the run is to be undone). */
int CommitJournal();

/* Undoes everything the run has changed so far, from its journal (or the
   record, before the journal is open); nothing when it changed nothing.
   The one way back for a fatal end, a stop and a signal. */
void RollBackInstallation();

/* Undoes the journal an interrupted installation left in folder (which
   this run has locked), if there is one; 1 when there was one. */
int RecoverJournalIn(const char *folder);

/* Back to before a run (tests). */
void ResetJournal();

#endif
