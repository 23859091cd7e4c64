/*
 * qel l of an installed product's record (uninstall.log): what its
 * installation made, in words, for the user or support staff who wants to
 * know before running the uninstaller.
 */
#ifndef QEL_TOOLS_RECORD_LISTING_H
#define QEL_TOOLS_RECORD_LISTING_H

#include <string>

/* True when the file at path begins as an install record does. */
bool IsInstallRecord(const std::string &path);

/* Lists the record; returns the exit code (0, or 2 when it is damaged or
   cannot be read). */
int ListInstallRecord(const std::string &path);

#endif
