/*
 * State of the installation commands: an extraction running, and the
 * control that shows its progress.
 */
#ifndef QEL_SCRIPT_INSTALL_STATE_H
#define QEL_SCRIPT_INSTALL_STATE_H

#include "extract/run_state.h"
#include "platform/platform.h"

extern int extractionRunning;
extern HWND progressControl;

#endif
