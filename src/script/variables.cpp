#include "script/tokens.h"

#include <stdlib.h>
#include <string.h>

#include "run/fatal.h"

static_assert(sizeof(ScriptVariable) == 36, "a variable record is 36 bytes");

static ScriptVariable *variables;
static uint32_t variableCount;

/* The first record whose name equals name on at most 32 characters
   (case-sensitive), or null. */
static ScriptVariable *FindVariable(const char *name)
{
    for (uint32_t i = 0; i < variableCount; i++) {
        if (strncmp(variables[i].name, name, VARIABLE_NAME_SIZE) == 0)
            return &variables[i];
    }
    return 0;
}

int32_t GetVariable(const char *name)
{
    ScriptVariable *found = FindVariable(name);
    return found ? found->value : 0;
}

/* Updates the variable or appends one record; no memory ends the run (code 8). */
void SetVariable(const char *name, int32_t value)
{
    ScriptVariable *found = FindVariable(name);
    ScriptVariable *grown;
    if (found) {
        found->value = value;
        return;
    }
    grown = (ScriptVariable *)realloc(variables, (variableCount + 1) * sizeof(ScriptVariable));
    if (!grown)
        FatalExit(MESSAGE_OUT_OF_MEMORY, EXIT_OUT_OF_MEMORY);
    variables = grown;
    found = &variables[variableCount++];
    memset(found->name, 0, VARIABLE_NAME_SIZE);
    strncpy(found->name, name, VARIABLE_NAME_SIZE);
    found->value = value;
}

void ReleaseVariables()
{
    free(variables);
    variables = 0;
    variableCount = 0;
}
