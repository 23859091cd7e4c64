/*
 * The program groups of the in-process program-group server, made real as
 * desktop-menu entries: a group is a menu folder (a .directory file under
 * the user's data folder and a merged menu file under the configuration
 * folder), an item a launcher (.desktop file) in the data folder's
 * applications. Names and command lines are module texts.
 */
#ifndef QEL_PLATFORM_LINUX_DESKTOP_MENU_H
#define QEL_PLATFORM_LINUX_DESKTOP_MENU_H

#include <stddef.h>

/* Creates the menu folder of a group, or refreshes it. Returns 0 on failure. */
int CreateMenuGroup(const char *group);

/*
 * Writes the launcher of an item of a group: commandLine is a command line
 * of the module (program, then arguments, split as CreateProcessA does);
 * name, when empty, becomes the program's file name without extension;
 * icon may be empty; terminal marks a program without a window, which the
 * desktop starts in a terminal. An item of the same name is replaced.
 * Returns 0 on failure.
 */
int AddMenuItem(const char *group, const char *commandLine, const char *name, const char *icon, int terminal);

/* Removes the launcher of the named item of a group. Returns 0 when there was none. */
int RemoveMenuItem(const char *group, const char *name);

/* Removes a group's menu folder, its menu file and its launchers. Returns 0
   when the group had no menu folder. */
int RemoveMenuGroup(const char *group);

/* Writes the names of the groups, each followed by CR LF, to out.
   Returns 0 when they cannot be read or do not fit in size bytes. */
int ListMenuGroupNames(char *out, size_t size);

/* The file-system path of the launcher of an item (for tests and removal). Returns 0 when it does not fit. */
int MenuItemPath(const char *group, const char *name, char *out, size_t size);

#endif
