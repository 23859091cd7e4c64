/*
 * Progress of qel x on a terminal: the core names every file it is about to
 * write, and the archive position tells how far the walk is.
 */
#ifndef QEL_TOOLS_EXTRACT_PROGRESS_H
#define QEL_TOOLS_EXTRACT_PROGRESS_H

/* Starts the progress line when stderr is a terminal; call after the archive is open. */
void StartExtractProgress();

/* The host's report of a file about to be written; nothing without a start. */
void ShowExtractProgress(const char *entryName);

/* Ends the progress line. */
void EndExtractProgress();

#endif
