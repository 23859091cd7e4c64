#include "script/interpreter.h"

#include <string.h>

#include "extract/ascii_case.h"
#include "extract/run_state.h"
#include "script/commands.h"
#include "script/install_state.h"
#include "script/script.h"
#include "script/text.h"
#include "script/tokens.h"

struct CommandRow {
    const char *keyword;
    CommandRoutine routine;
};

/* Tested in this order; the first row whose keyword equals token 0 runs. */
static const CommandRow commandTable[] = {
    { "Abort", Abort },
    { "CloseDialog", CloseDialog },
    { "OpenDialog", OpenDialog },
    { "FadeText", FadeText },
    { "SetFont", SetFont },
    { "SetText", SetText },
    { "IfExists", IfExists },
    { "If", If },
    { "Else", Else },
    { "RemoveFile", RemoveFile },
    { "NewGroup", NewGroup },
    { "GroupCommand", GroupCommand },
    { "AddGroupItem", AddGroupItem },
    { "SetRegistryValue", SetRegistryValue },
    { "Extract", Extract },
    { "Include", Include },
    { "Exclude", Exclude },
    { "Run", Run },
    { "RunWait", RunWait },
    { "SetDestination", SetDestination },
    { "BrowseDestination", BrowseDestination },
    { "SetPassword", SetPassword },
    { "SetArchivePath", SetArchivePath },
    { "SetBackground", SetBackground },
    { "Enable", Enable },
    { "Disable", Disable },
    { "Uninstaller", Uninstaller },
};

/* The routine for keyword, or null. While quitting every line aborts; while
   an extraction runs the Extract row counts as not matched. */
static CommandRoutine FindCommand(const char *keyword)
{
    if (quitting)
        return Abort;
    for (const CommandRow &row : commandTable) {
        if (row.routine == Extract && extractionRunning)
            continue;
        if (CompareNoCase(keyword, row.keyword) == 0)
            return row.routine;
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
