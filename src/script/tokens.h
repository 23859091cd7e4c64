/*
 * Tokens with their expansion sequences, numbers, script variables and
 * condition operands.
 */
#ifndef QEL_SCRIPT_TOKENS_H
#define QEL_SCRIPT_TOKENS_H

#include <stdint.h>

#include "platform/platform.h"

enum { TOKEN_SIZE = 256, TOKEN_SLOTS = 16, VARIABLE_NAME_SIZE = 32 };

struct ScriptVariable {
    char name[VARIABLE_NAME_SIZE]; /* not terminated when exactly 32 characters */
    int32_t value;
};

/* Token n (from 0) of line, expanded, in the next of 16 ring slots. */
char *GetToken(const char *line, int n);

/* Replaces %%D %%A %%F %%P %%T and the quote escape in place (the result holds at most 259 characters). */
void ExpandVariables(char *text);

int32_t ParseNumber(const char *text);
int32_t GetVariable(const char *name);
void SetVariable(const char *name, int32_t value);

/* Empties the variable table and frees it (the abort command). */
void ReleaseVariables();

int32_t EvaluateOperand(HWND window, const char *text);

#endif
