#include "script/install_state.h"

char destinationFolder[260];
int extractionRunning;
HWND progressControl;
