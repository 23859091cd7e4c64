#include "script/install_state.h"

#include <stdlib.h>

#include "extract/release.h"
#include "record/journal.h"
#include "script/script.h"
#include "script/tokens.h"

// While 1, FindCommand skips the Extract row.
int extractionRunning;
// Null when Extract's argument is no "$" reference.
HWND progressControl;

void ResetScriptState()
{
    ResetCoreState();
    free(InstallScript);
    InstallScript = 0;
    scriptLength = scriptPos = 0;
    ReleaseVariables();
    extractionRunning = 0;
    progressControl = 0;
    ResetJournal();
}
