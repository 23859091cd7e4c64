/*
 * What the installer does instead of its script for /CHECK, /LIST, --info
 * and --version.
 */
#ifndef QEL_SHELL_CHECK_LIST_H
#define QEL_SHELL_CHECK_LIST_H

/* Tests every entry, writing nothing, and names what is damaged (intact:
   the integrity record holds and the script reads as stored); leaves the
   outcome in exitStatus. */
void CheckArchive(int intact);

/* Prints every entry's size and name. */
void ListArchive();

/* --info: the product, its files and their size unpacked, and the folder
   it installs into, from the script (its Uninstaller line, its first
   SetDestination text) or the command line; the script itself is not run. */
void ShowInfo();

/* --version: the product and version the script's Uninstaller line names. */
void ShowVersion();

#endif
