/*
 * The checks of an install script, in three tables: of every line in a
 * block (line_checks.cpp), of a command's line by its keyword
 * (commands.cpp), and of the whole script once the walk has read it and
 * found what runs (script_check.cpp). A new check is a routine in a file
 * of its own and a row in one of them; rows run in table order, which is
 * the order of their messages on one line.
 */
#ifndef QEL_TOOLS_CHECK_CHECKS_H
#define QEL_TOOLS_CHECK_CHECKS_H

#include <string>
#include <vector>

#include "check/model.h"
#include "check/walk.h"

namespace qel {

/* A check of every line in a block, before its command's. */
using LineCheck = void (*)(ScriptModel &model, const ScriptLine &line);

/* Runs the checks of every line. */
void CheckLine(ScriptModel &model, const ScriptLine &line);

/* quotes_check.cpp: quotation marks that do not pair, or are not the script's. */
void CheckQuotes(ScriptModel &model, const ScriptLine &line);

/* expansions_check.cpp: %%p in small letters, %NAME% where nothing expands it. */
void CheckExpansions(ScriptModel &model, const ScriptLine &line);

/* The names of the %NAME% references of a text (%% sequences passed over). */
std::vector<std::string> EnvironmentReferences(const std::string &text);

/* A command's line: lines[index] of the model, its command as the command
   table spells it, and its first argument. */
struct CommandLine {
    size_t index;
    const ScriptLine &line;
    const std::string &command;
    std::string argument;
};

/* A command's check; returns the index of the next line to read (a
   command that takes a block reads it). */
using CommandCheck = size_t (*)(Walk &walk, const CommandLine &line, Context &context);

/* platform_variables_check.cpp: Run and RunWait name environment
   variables that the module's platform has (or the line runs only on the
   other platform). */
size_t CheckProgramLine(Walk &walk, const CommandLine &line, Context &context);

/* True for a language tag: letters, then - or _ and letters or digits
   (de, pt-BR, zh_Hant). */
bool IsLanguageTag(const std::string &tag);

/* Runs the check of the command at line i (none: the next line). */
size_t CheckCommand(Walk &walk, size_t i, Context &context, const std::string &command);

/* A check of the whole script, after the walk and Reach. */
using ScriptCheck = void (*)(ScriptModel &model);

/* extract_check.cpp: an Extract runs, and an Include before it. */
void CheckExtract(ScriptModel &model);

/* masks_check.cpp: the masks against the files the installer carries. */
void CheckMasks(ScriptModel &model);

/* dialog_ends.cpp: every dialog opened can close, and its buttons do
   something; the dialogs no block that runs opens. */
void CheckDialogsClose(ScriptModel &model);
void CheckUnopenedDialogs(ScriptModel &model);

/* variables_check.cpp: every variable read is set somewhere. */
void CheckVariables(ScriptModel &model);

} // namespace qel

#endif
