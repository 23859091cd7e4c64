/*
 * The block interpreter and the command table.
 */
#ifndef QEL_SCRIPT_INTERPRETER_H
#define QEL_SCRIPT_INTERPRETER_H

#include <stdint.h>

#include "platform/platform.h"
#include "script/tokens.h"

/* Holds a line (LINE_SIZE) and a token once expanded (EXPANDED_SIZE). */
enum { BLOCK_LINE_SIZE = EXPANDED_SIZE };

/* The state of one active ExecuteBlock call; a nested call has its own. */
struct BlockContext {
    HWND window;           /* the block window; none (null) after CloseDialog or Abort */
    int32_t lastCondition; /* value of the last If or IfExists of this block */
    char line[BLOCK_LINE_SIZE];
    char keyword[BLOCK_LINE_SIZE];  /* token 0, at most 259 characters */
    char argument[BLOCK_LINE_SIZE]; /* token 1, at most 259 characters */
    char attached[BLOCK_LINE_SIZE]; /* the line read after a condition */
    int lineCut;           /* the line was longer than 255 characters and cut */
};

/* Runs lines from scriptPos to the block's "}" line (consumed) or the end. */
void ExecuteBlock(HWND window);

/* Passes a block whose "{" was just read, up to its matching "}". */
void SkipBlock();

/* The assignment rule for a line that matched no command. */
void AssignLine(BlockContext *block);

/*
 * Token n of the block's line for a command that takes a path, a command line
 * or a password: null when the line or the token had to be cut, so that the
 * command does nothing rather than act on a shortened text.
 */
const char *GetWholeToken(BlockContext *block, int n);

/*
 * Copies into buffer (size bytes) the text of the control a "$" reference
 * names in the block window. A missing control leaves buffer unchanged.
 * Returns 0, buffer unchanged, when whole is set and the text does not fit;
 * otherwise 1 (a longer text is cut when whole is clear).
 */
int ReadControlText(BlockContext *block, const char *reference, char *buffer, int size, int whole);

#endif
