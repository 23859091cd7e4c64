#include "script/script.h"

#include "platform/common/ascii_case.h"
#include "run/run_options.h"
#include "run/run_state.h"
#include "script/interpreter.h"
#include "script/script_host.h"
#include "script/text.h"
#include "script/tokens.h"

/*
 * Runs the main block: the first significant line must start with the start
 * keyword and the next one must open the block with "{". Otherwise nothing runs.
 */
void RunScript()
{
    char line[LINE_SIZE];
    scriptPos = 0;
    if (scriptHost->startScript)
        scriptHost->startScript();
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
