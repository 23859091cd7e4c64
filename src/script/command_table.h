/*
 * The script's commands, in the order the interpreter tests them. Each row
 * gives a keyword, which is also the name of its routine. OWN rows are
 * carried out by the script layer itself (script/commands.h); HOSTED rows
 * by whoever shows the dialogs and acts on the system, through the table
 * the interpreter is given (script/script_host.h). The interpreter builds
 * its table from this list, and the qel tool's script check its list of
 * known commands (SCRIPT_COMMANDS), so both know a command once it is
 * added here.
 */
#ifndef QEL_SCRIPT_COMMAND_TABLE_H
#define QEL_SCRIPT_COMMAND_TABLE_H

#define SCRIPT_COMMAND_ROWS(OWN, HOSTED) \
    OWN(Abort) \
    HOSTED(CloseDialog) \
    HOSTED(OpenDialog) \
    HOSTED(FadeText) \
    HOSTED(SetFont) \
    HOSTED(SetText) \
    OWN(IfExists) \
    OWN(IfLanguage) \
    OWN(If) \
    OWN(Else) \
    OWN(RemoveFile) \
    HOSTED(NewGroup) \
    HOSTED(GroupCommand) \
    HOSTED(AddGroupItem) \
    HOSTED(SetRegistryValue) \
    OWN(Extract) \
    OWN(Include) \
    OWN(Exclude) \
    OWN(Run) \
    OWN(RunWait) \
    OWN(SetDestination) \
    OWN(BrowseDestination) \
    OWN(SetPassword) \
    OWN(SetArchivePath) \
    OWN(SetRollback) \
    HOSTED(SetBackground) \
    HOSTED(Enable) \
    HOSTED(Disable) \
    HOSTED(Uninstaller)

/* Every command, whoever carries it out. */
#define SCRIPT_COMMANDS(ROW) SCRIPT_COMMAND_ROWS(ROW, ROW)

#endif
