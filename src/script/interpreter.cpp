#include "script/interpreter.h"

#include <string.h>

#include "platform/common/ascii_case.h"
#include "run/run_state.h"
#include "script/command_table.h"
#include "script/commands.h"
#include "script/script_host.h"
#include "script/install_state.h"
#include "script/script.h"
#include "script/text.h"
#include "script/tokens.h"

struct CommandRow {
    const char *keyword;
    CommandRoutine routine; /* the script's own, or null for the host's */
};

#define OWN_ROW(name) { #name, name },
#define HOSTED_ROW(name) { #name, 0 },

/* Tested in this order; the first row whose keyword equals token 0 runs. */
static const CommandRow commandTable[] = { SCRIPT_COMMAND_ROWS(OWN_ROW, HOSTED_ROW) };

/* A host's command that the host does not carry out. */
static void IgnoreCommand(BlockContext *)
{
}

/* The routine for keyword, or null. While quitting every line aborts; while
   an extraction runs the Extract row counts as not matched. */
static CommandRoutine FindCommand(const char *keyword)
{
    if (quitting)
        return Abort;
    /* the host's rows are its table's entries in the same order */
    int hosted = 0;
    for (const CommandRow &row : commandTable) {
        if (!(row.routine == Extract && extractionRunning) && CompareNoCase(keyword, row.keyword) == 0) {
            CommandRoutine routine = row.routine ? row.routine : scriptHost->commands[hosted];
            return routine ? routine : IgnoreCommand;
        }
        hosted += !row.routine;
    }
    return 0;
}

/* Passes a block that belongs to no command, up to the first "}" line;
   nesting is not counted. */
static void PassStrayBlock(BlockContext *block)
{
    while (ReadLine(block->line) && block->line[0] != '}') {
    }
}

/*
 * Runs the lines from scriptPos up to the block's "}" line (consumed) or the
 * end of the script. Each call keeps its own context, so conditions and
 * dialog blocks may nest.
 */
void ExecuteBlock(HWND window)
{
    BlockContext block;
    block.window = window;
    block.lastCondition = 0;
    int read;
    while ((read = ReadLine(block.line)) && block.line[0] != '}') {
        CommandRoutine routine;
        block.lineCut = read == LINE_CUT;
        CopyBounded(block.keyword, sizeof block.keyword, GetToken(block.line, 0));
        CopyBounded(block.argument, sizeof block.argument, GetToken(block.line, 1));
        if (block.keyword[0] == '{') {
            PassStrayBlock(&block);
            continue;
        }
        routine = FindCommand(block.keyword);
        if (routine)
            routine(&block);
        else
            AssignLine(&block);
    }
}

/* Passes lines up to the "}" that matches a "{" just read, or the end. */
void SkipBlock()
{
    char line[LINE_SIZE];
    int depth = 1;
    while (depth != 0 && ReadLine(line)) {
        if (line[0] == '{')
            depth++;
        else if (line[0] == '}')
            depth--;
    }
}
