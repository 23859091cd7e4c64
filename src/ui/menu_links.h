/*
 * The program menu as folders and shortcut files, as Windows programs make
 * it: a group is a folder of the program menu, an item a shortcut file in
 * it, made through the shell's link interface with the program, its
 * arguments, its folder and its icon as the link's own fields. The
 * machine's menu (every user's) when the run may write there, else the
 * user's own. Where the system has neither (Linux, a shell without the
 * interface) the program-group server makes groups and items instead.
 */
#ifndef QEL_UI_MENU_LINKS_H
#define QEL_UI_MENU_LINKS_H

#include "platform/platform.h"

/* 1 when groups and items are folders and shortcut files on this system
   (decided once: the menu's folder, the rights of the run, the interface). */
int DecideMenuLinks();

static inline int UseMenuLinks()
{
    return PLATFORM_MENU_LINKS && DecideMenuLinks();
}

/* Opens the group's folder, making (and recording) what is missing of it;
   later items go there. A backslash in name makes a folder in a folder.
   1 when it is there, 0 when it cannot be made. */
int OpenMenuGroup(const char *name);

/* Makes (and records) the shortcut title in the current group (the menu
   itself before any group) to the program of commandLine, with what
   follows it as its arguments and the icon of iconFile (when not empty).
   An empty title is the program's name. 1 when made. */
int MakeMenuLink(const char *commandLine, const char *title, const char *iconFile);

/* Splits a command line into its program (out, PATH_SIZE bytes) and its
   arguments, returned: a program in quotation marks ends at the closing
   one; otherwise the program is the shortest part up to a blank that
   names something there, as the system finds it when it starts the line, or the
   whole line when none does. */
const char *SplitCommandLine(const char *commandLine, char *out);

#endif
