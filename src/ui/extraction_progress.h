/*
 * How far an extraction is, in the script's progress bar (Extract $100
 * $105): the part of the archive read so far, from its first entry to its
 * end (for an installer split into volumes, of the volume being read).
 * The installer's windows are kept responding at the same pace.
 */
#ifndef QEL_UI_EXTRACTION_PROGRESS_H
#define QEL_UI_EXTRACTION_PROGRESS_H

#include "platform/platform.h"

/* The bar (or none) starts empty for a new extraction. */
void StartExtractionProgress(HWND progressBar);

/* The archive position shown, and the windows kept responding, at most
   every 50 ms, or now when asked. */
void ShowExtractionProgress(int now);

/* The extraction has ended: the bar is full. */
void EndExtractionProgress();

#endif
