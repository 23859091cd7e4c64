/*
 * Holds the zero-initialised state that Extract sets.
 */
#include "script/install_state.h"

// While 1, FindCommand skips the Extract row.
int extractionRunning;
// Null when Extract's argument is no "$" reference.
HWND progressControl;
