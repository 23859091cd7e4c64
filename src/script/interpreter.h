/*
 * The block interpreter and the command table.
 */
#ifndef QEL_SCRIPT_INTERPRETER_H
#define QEL_SCRIPT_INTERPRETER_H

#include <stdint.h>

#include "platform/platform.h"

enum { BLOCK_LINE_SIZE = 260 };

/* The state of one active ExecuteBlock call; a nested call has its own. */
struct BlockContext {
    HWND window;           /* the block window; none (null) after CloseDialog or Abort */
    int32_t lastCondition; /* value of the last If or IfExists of this block */
    char line[BLOCK_LINE_SIZE];
    char keyword[BLOCK_LINE_SIZE];  /* token 0, at most 259 characters */
    char argument[BLOCK_LINE_SIZE]; /* token 1, at most 259 characters */
    char attached[BLOCK_LINE_SIZE]; /* the line read after a condition */
};

/* Runs lines from scriptPos to the block's "}" line (consumed) or the end. */
void ExecuteBlock(HWND window);

/* Passes a block whose "{" was just read, up to its matching "}". */
void SkipBlock();

#endif
