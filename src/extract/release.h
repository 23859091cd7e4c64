/*
 * The core's part of a run's start and end: its state reset, and the
 * release of its streams and buffers.
 */
#ifndef QEL_EXTRACT_RELEASE_H
#define QEL_EXTRACT_RELEASE_H

#include "run/fatal.h"

/* The run-wide state and the core's (masks, streams) back to their state
   before a run; a fatal end releases the core from now on. */
void ResetCoreState();

/* The password is wiped on every call, whatever else is released; an
   entry file being written is removed. */
void ReleaseRun(int what);
void FreeBuffers();

#endif
