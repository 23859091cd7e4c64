#include "script/commands.h"

#include "archive/entry.h"
#include "script/language.h"
#include "script/script.h"
#include "script/tokens.h"

/*
 * Reads the line attached to a condition; 1 when it opens a block. Otherwise
 * the line is consumed unexecuted and nothing more happens.
 */
static int ReadAttachedBlock(BlockContext *block)
{
    return ReadLine(block->attached) && block->attached[0] == '{';
}

/* Runs the attached block when value is not 0, else passes over it. */
static void RunOrSkip(BlockContext *block, int32_t value)
{
    if (value != 0)
        ExecuteBlock(block->window);
    else
        SkipBlock();
}

/* IfExists path: the block runs when a file or folder of that path exists.
   A path that had to be cut names nothing, so the block is passed over. */
void IfExists(BlockContext *block)
{
    const char *path = GetWholeToken(block, 1);
    if (!ReadAttachedBlock(block))
        return;
    block->lastCondition = path && FileExists(path) ? 1 : 0;
    RunOrSkip(block, block->lastCondition);
}

/* IfLanguage tag...: the block runs when the user's interface language is
   one of the tags (de, pt-BR; de stands for every region's German). */
void IfLanguage(BlockContext *block)
{
    int matched = 0;
    for (int n = 1;; n++) {
        const char *tag = GetToken(block->line, n);
        if (!tag[0])
            break;
        matched |= LanguageMatches(tag);
    }
    if (!ReadAttachedBlock(block))
        return;
    block->lastCondition = matched;
    RunOrSkip(block, matched);
}

/* If operand: the block runs when the operand is not 0. */
void If(BlockContext *block)
{
    if (!ReadAttachedBlock(block))
        return;
    block->lastCondition = EvaluateOperand(block->window, block->argument);
    RunOrSkip(block, block->lastCondition);
}

/* Else: the block runs when the block's last condition was 0 (or none ran). */
void Else(BlockContext *block)
{
    if (!ReadAttachedBlock(block))
        return;
    RunOrSkip(block, block->lastCondition == 0);
}
