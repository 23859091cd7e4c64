/*
 * State of the installation commands: an extraction running, and the
 * control that shows its progress; the reset of the script's whole run.
 */
#ifndef QEL_SCRIPT_INSTALL_STATE_H
#define QEL_SCRIPT_INSTALL_STATE_H

#include "platform/platform.h"
#include "run/run_state.h"

extern int extractionRunning;
extern HWND progressControl;

/* The script, its variables, the installation commands' state and the
   core's (ResetCoreState) back to their state before a run: what tests
   and fuzz targets call between runs. The host tables stay as they are. */
void ResetScriptState();

#endif
