/*
 * What the installer does instead of its script for /CHECK and /LIST.
 */
#ifndef QEL_SHELL_CHECK_LIST_H
#define QEL_SHELL_CHECK_LIST_H

/* Tests every entry, writing nothing; leaves the outcome in exitStatus. */
void CheckArchive();

/* Prints every entry's size and name. */
void ListArchive();

#endif
