/*
 * Progress of qel x on a terminal. The driver names every file it is about
 * to write in its progress control, as in the installer's dialogs; the tool's
 * control is a hidden window that turns each name into a progress line.
 */
#ifndef QEL_TOOLS_EXTRACT_PROGRESS_H
#define QEL_TOOLS_EXTRACT_PROGRESS_H

/* Sets progressControl when stderr is a terminal; call after the archive is open. */
void StartExtractProgress();

/* Ends the progress line and clears progressControl. */
void EndExtractProgress();

#endif
