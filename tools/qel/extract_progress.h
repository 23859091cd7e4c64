/*
 * Progress of qel x and qel t on a terminal, by the bytes of the archive
 * read: the core reports nothing while it decodes a large entry, so a
 * thread samples what the process has read (the volumes' sizes give the
 * total; a later volume is read twice, once for its integrity check).
 */
#ifndef QEL_TOOLS_EXTRACT_PROGRESS_H
#define QEL_TOOLS_EXTRACT_PROGRESS_H

#include <string>

/* Starts the progress line; call once the first volume is open and checked. */
void StartExtractProgress(const std::string &archive);

/* The host's report of a file about to be written or checked. */
void ShowExtractProgress(const char *entryName);

/* Ends the progress line. */
void EndExtractProgress();

#endif
