#include "script/script.h"

#include "extract/ascii_case.h"
#include "script/interpreter.h"
#include "script/text.h"
#include "script/tokens.h"
#include "shell/run_options.h"
#include "shell/run_state.h"
#include "ui/dialogs.h"

/*
 * Runs the main block: the first significant line must start with the start
 * keyword and the next one must open the block with "{". Otherwise nothing runs.
 */
void RunScript()
{
    char line[LINE_SIZE];
    scriptPos = 0;
    currentDialog = mainWindow;
    if (!ReadLine(line))
        return;
    if (CompareNoCase(GetToken(line, 0), START_KEYWORD) != 0)
        return;
    if (!ReadLine(line) || line[0] != '{')
        return;
    SetVariable(SILENT_VARIABLE, runOptions.silent);
    SetVariable(WINDOWS_VARIABLE, PLATFORM_IS_WINDOWS);
    ExecuteBlock(mainWindow);
}
