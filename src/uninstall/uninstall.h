/*
 * Uninstalling: the installer places a copy of its module without the
 * archive (the uninstaller) beside the install record in the destination,
 * and registers the product; the uninstaller, finding no archive in itself
 * but a record beside it, takes away what the record lists.
 */
#ifndef QEL_UNINSTALL_UNINSTALL_H
#define QEL_UNINSTALL_UNINSTALL_H

#include <stddef.h>
#include <stdint.h>

#include "script/interpreter.h"

/* The bytes of the installer's own file before its archive: the module. */
extern int32_t ownModuleSize;

/* Writes the install record again, and the registration with it, when the
   script placed an uninstaller and the run has recorded more since. */
void FinishInstallRecord();

/* 1 when the running program has an install record beside it. */
int UninstallRecordBeside();

/* 1 when the running program bears the uninstaller's name, so that one
   whose record is gone can say so instead of calling itself a damaged
   installer. */
int NamedAsUninstaller();

/* The uninstaller's run: asks (unless silent), removes, reports. Returns
   the exit status: 0 when everything listed is gone or kept on purpose,
   1 when something could not be removed, 2 for a damaged or missing
   record, 255 when the user chose not to. */
int Uninstall();

/* The uninstaller's copy that removes it once it has ended: 1 when the
   command line says this run is that copy (and it has done its work). */
int FinishUninstallerRemoval(const char *commandLine);

/*
 * The end of an installation, whatever ended it: status 0, 1 or 3 keeps
 * what it installed (its record written, its journal committed), any
 * other undoes everything it changed. Returns the status, 5 when the
 * files could not be placed and the run was undone instead.
 */
int EndInstallation(int status);

/* What TakeBack does with the lines it walks. */
enum {
    TAKE_BACK_UNINSTALL, /* a record's: what is as installed goes, the rest is kept */
    TAKE_BACK_UNDO,      /* a journal's: everything goes back to before */
    TAKE_BACK_COMMITTED, /* a committed journal's: its backups go */
};

/* How the uninstaller hears of what the walk could not take back
   (withReason: errno says why) and of files kept as changed since. */
struct TakeBackReport {
    void (*failed)(const char *what, const char *prefix, const char *name, int withReason);
    void (*keptChanged)(const char *path);
};

/* Set by the uninstaller; null for a journal's undo, which only logs. */
extern const TakeBackReport *takeBackReport;

/*
 * Walks the record lines of text from the last up, taking back what each
 * names below folder (with its backslash) as how says, and marks each line
 * done with as taken out ('-' first). Files and folders are taken only
 * below folder, walked without following links.
 */
void TakeBack(char *text, size_t length, const char *folder, int how);

/* The script's Uninstaller command: places the uninstaller and its record
   in the destination and registers the product. */
void Uninstaller(BlockContext *block);

#endif
