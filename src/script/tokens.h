/*
 * Tokens with their expansion sequences, numbers, script variables and
 * condition operands.
 */
#ifndef QEL_SCRIPT_TOKENS_H
#define QEL_SCRIPT_TOKENS_H

#include <stdint.h>

#include "platform/platform.h"

enum {
    TOKEN_CHARACTERS = 255,    /* a token holds at most 255 characters before expansion */
    EXPANDED_CHARACTERS = 259, /* and at most 259 after it */
    TOKEN_SIZE = 4 * TOKEN_CHARACTERS + 4,
    EXPANDED_SIZE = 4 * EXPANDED_CHARACTERS + 4,
    TOKEN_SLOTS = 16,
    VARIABLE_NAME_SIZE = 32,
};

/* Variables the installer sets for the script to test. */
#define EXTRACT_OK_VARIABLE "ExtractOk"         /* the last Extract wrote every selected entry */
#define DESTINATION_OK_VARIABLE "DestinationOk" /* the last SetDestination took the folder */
#define SILENT_VARIABLE "Silent"                /* the run is silent (/S): no dialog is shown */
#define WINDOWS_VARIABLE "Windows"              /* 1 on Windows, 0 on Linux */

struct ScriptVariable {
    char name[VARIABLE_NAME_SIZE]; /* not terminated when exactly 32 characters */
    int32_t value;
};

/* Token n (from 0) of line, expanded, in the next of 16 ring slots of
   EXPANDED_SIZE bytes; valid until 16 further tokens have been taken. */
char *GetToken(const char *line, int n);

/* The same, and *cut 1 when the token was cut to fit: over 255 characters
   as written, or over 259 once expanded. Commands that take a path, a
   command line or a password refuse such a token rather than act on a
   shortened one. */
char *TakeToken(const char *line, int n, int *cut);

/* Replaces %%D %%A %%F %%P %%T %%L and the quote escape in place. text must hold
   EXPANDED_SIZE bytes; the result keeps at most 259 characters. Returns 1
   when it had to cut the result, else 0. */
int ExpandVariables(char *text);

int32_t ParseNumber(const char *text);
int32_t GetVariable(const char *name);
void SetVariable(const char *name, int32_t value);

/* Empties the variable table and frees it (the abort command). */
void ReleaseVariables();

int32_t EvaluateOperand(HWND window, const char *text);

#endif
