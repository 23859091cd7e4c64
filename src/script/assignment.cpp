#include "script/interpreter.h"

#include <string.h>

#include "script/text.h"
#include "script/tokens.h"

/*
 * "name = operand" sets a variable, "$id = operand" a check box of the block
 * window. The operand runs from the first non-blank after "=" to the end of
 * the line, trailing blanks included, and is not expanded. No "=" does nothing.
 */
void AssignLine(BlockContext *block)
{
    char target[BLOCK_LINE_SIZE];
    const char *equals = strchr(block->line, '=');
    const char *operand;
    size_t length;
    if (!equals)
        return;
    length = (size_t)(equals - block->line);
    while (length > 0 && IsWhiteSpace(block->line[length - 1]))
        length--;
    memcpy(target, block->line, length);
    target[length] = 0;
    operand = equals + 1;
    while (IsWhiteSpace(*operand))
        operand++;
    if (target[0] == '$')
        CheckDlgButton(block->window, ParseNumber(target + 1), (UINT)EvaluateOperand(block->window, operand));
    else
        SetVariable(target, EvaluateOperand(block->window, operand));
}
