#include "script/script.h"

#include <string.h>

#include "platform/common/ascii_case.h"
#include "run/run_options.h"
#include "run/run_state.h"
#include "script/interpreter.h"
#include "script/script_host.h"
#include "script/text.h"
#include "script/tokens.h"

/* The command line's arguments after --: NAME=NUMBER sets the variable
   NAME, NAME alone sets it to 1 (the installer's own variables, set after
   them, keep their values). */
static void SetArgumentVariables()
{
    for (int i = 0; i < runOptions.argumentCount; i++) {
        char name[VARIABLE_NAME_SIZE + 1];
        const char *argument = runOptions.arguments[i];
        const char *equals = strchr(argument, '=');
        size_t length = equals ? (size_t)(equals - argument) : strlen(argument);
        if (length > VARIABLE_NAME_SIZE)
            length = VARIABLE_NAME_SIZE;
        memcpy(name, argument, length);
        name[length] = 0;
        if (length)
            SetVariable(name, equals ? ParseNumber(equals + 1) : 1);
    }
}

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
    SetArgumentVariables();
    SetVariable(SILENT_VARIABLE, runOptions.silent);
    SetVariable(WINDOWS_VARIABLE, PLATFORM_IS_WINDOWS);
    ExecuteBlock(mainWindow);
}
