/*
 * Uninstalling: the installer places a copy of its module without the
 * archive (the uninstaller) beside the install record in the destination,
 * and registers the product; the uninstaller, finding no archive in itself
 * but a record beside it, takes away what the record lists.
 */
#ifndef QEL_UNINSTALL_UNINSTALL_H
#define QEL_UNINSTALL_UNINSTALL_H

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

/* The script's Uninstaller command: places the uninstaller and its record
   in the destination and registers the product. */
void Uninstaller(BlockContext *block);

#endif
