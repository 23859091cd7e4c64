#include <stdlib.h>
#include <string.h>

#include "script/interpreter.h"
#include "script/script.h"
#include "script/text.h"
#include "script/tokens.h"
#include "ui/control_reference.h"
#include "ui/script_commands.h"

enum { TEXT_BLOCK_SIZE = 65536, EXPANDED_LINE_SIZE = EXPANDED_SIZE };

/* Appends text to buffer (holding used characters) as far as it fits;
   returns the new length. */
static size_t AppendText(char *buffer, size_t used, const char *text)
{
    size_t length = strlen(text);
    if (length > TEXT_BLOCK_SIZE - 1 - used)
        length = TEXT_BLOCK_SIZE - 1 - used;
    memcpy(buffer + used, text, length);
    used += length;
    buffer[used] = 0;
    return used;
}

/* Adds one text line of a block: the part after its first quotation mark,
   without a closing quotation mark, expanded. A line without one adds nothing. */
static size_t AppendQuotedLine(char *buffer, size_t used, char *line)
{
    size_t length = strlen(line);
    char *last = strrchr(line, '"');
    if (last && last == line + length - 1)
        *last = 0;
    char *first = strchr(line, '"');
    if (!first)
        return used;
    char expanded[EXPANDED_LINE_SIZE];
    CopyBounded(expanded, EXPANDED_LINE_SIZE, first + 1);
    ExpandVariables(expanded);
    return AppendText(buffer, used, expanded);
}

/* The text of a "{" ... "}" block after the command, lines joined by line
   breaks; the block is consumed. Texts beyond 65,535 characters are cut. */
static void SetTextFromBlock(HWND target)
{
    char line[LINE_SIZE];
    if (!ReadLine(line) || line[0] != '{') {
        SetWindowTextA(target, "");
        return;
    }
    char *buffer = (char *)malloc(TEXT_BLOCK_SIZE);
    if (!buffer) {
        SkipBlock();
        return;
    }
    size_t used = 0;
    buffer[0] = 0;
    while (ReadLine(line) && line[0] != '}') {
        if (used)
            used = AppendText(buffer, used, "\r\n");
        used = AppendQuotedLine(buffer, used, line);
    }
    SetWindowTextA(target, buffer);
    free(buffer);
}

/* Sets a control's text (identifier 0: the dialog's caption), from token 2
   when the line holds a comma, else from the text block that follows. */
void SetText(BlockContext *block)
{
    const char *reference = GetToken(block->line, 1);
    if (!IsControlReference(reference))
        return;
    HWND target = ReferencedWindow(block->window, reference);
    if (strchr(block->line, ','))
        SetWindowTextA(target, GetToken(block->line, 2));
    else
        SetTextFromBlock(target);
}
