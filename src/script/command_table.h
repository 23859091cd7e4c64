/*
 * The script's commands, in the order the interpreter tests them. Each row
 * gives a keyword, which is also the name of its routine (commands.h). The
 * interpreter builds its table from this list, and the qel tool's script
 * check its list of known commands, so both know a command once it is
 * added here.
 */
#ifndef QEL_SCRIPT_COMMAND_TABLE_H
#define QEL_SCRIPT_COMMAND_TABLE_H

#define SCRIPT_COMMANDS(ROW) \
    ROW(Abort) \
    ROW(CloseDialog) \
    ROW(OpenDialog) \
    ROW(FadeText) \
    ROW(SetFont) \
    ROW(SetText) \
    ROW(IfExists) \
    ROW(If) \
    ROW(Else) \
    ROW(RemoveFile) \
    ROW(NewGroup) \
    ROW(GroupCommand) \
    ROW(AddGroupItem) \
    ROW(SetRegistryValue) \
    ROW(Extract) \
    ROW(Include) \
    ROW(Exclude) \
    ROW(Run) \
    ROW(RunWait) \
    ROW(SetDestination) \
    ROW(BrowseDestination) \
    ROW(SetPassword) \
    ROW(SetArchivePath) \
    ROW(SetBackground) \
    ROW(Enable) \
    ROW(Disable) \
    ROW(Uninstaller)

#endif
