/*
 * The seam between the installer module and the system it runs on.
 *
 * The module calls the Win32 API by its platform names. On Windows this header
 * pulls in the platform's own headers; everywhere else it pulls in the
 * declarations of our own Win32 subset (platform/linux/win32.h). No other file
 * of the module may test which platform it is built for.
 *
 * The module keeps its paths as backslash paths in its text form, the
 * process's code page (platform/common/text_form.h): UTF-8 on Linux and on
 * Windows wherever the system honours the installer's manifest. The few
 * run-time library file operations that take a path go through the
 * Platform* routines below, so that the Linux layer can translate module
 * paths to file-system paths (slashes) in exactly one place.
 */
#ifndef QEL_PLATFORM_PLATFORM_H
#define QEL_PLATFORM_PLATFORM_H

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <commctrl.h>
#include <ddeml.h>
#include <shlobj.h>
/* What the script's variable Windows tells it. */
enum { PLATFORM_IS_WINDOWS = 1 };
/* Whether the program menu can be folders and shortcut files (below). */
enum { PLATFORM_MENU_LINKS = 1 };
/* What a program's file name ends with. */
#define PLATFORM_PROGRAM_SUFFIX ".exe"
/* The switch a user of the system asks a program's help with. */
#define PLATFORM_HELP_SWITCH "/?"
#else
#include "platform/linux/win32.h"
enum { PLATFORM_IS_WINDOWS = 0 };
enum { PLATFORM_MENU_LINKS = 0 };
#define PLATFORM_PROGRAM_SUFFIX ""
#define PLATFORM_HELP_SWITCH "--help"
#endif

#include <errno.h>
#include <stdint.h>
#include <stdio.h>

/*
 * Where started programs write while the installer's dialogs hold the
 * terminal (Linux): their standard output and error go to the run's log
 * (null: nowhere) and they read nothing, so that they do not paint over a
 * dialog; with no dialog on the terminal they get it as always. A Windows
 * program gets a console of its own: there is nothing to do.
 */
#ifdef _WIN32
static inline void PlatformSetProgramOutput(FILE *)
{
}
#else
void PlatformSetProgramOutput(FILE *log);
#endif

/*
 * A folder a user gives (typed, chosen, on the command line) that begins
 * with ~ (alone, or before a separator) is the home folder there on Linux,
 * as the shell would take it in front of a word but not after "=": the
 * home folder (module form) is put in its place, when the result fits in
 * size bytes. A Windows path has no such form.
 */
#ifdef _WIN32
static inline void PlatformExpandHome(char *, size_t)
{
}
#else
void PlatformExpandHome(char *folder, size_t size);
#endif

/* The room of a path in the module's text form: 259 characters (the
   systems' limit) of up to four bytes each in UTF-8, and the NUL. */
enum { PLATFORM_PATH_SIZE = 4 * 259 + 4 };

/* The exit code of a module that lacks a system library or routine it
   needs (Windows), which the start-up ends with before anything can be
   shown; the module's table of exit codes (run/fatal.h) names it too. */
enum { PLATFORM_EXIT_NO_LIBRARY = 9 };

/* The module's dialog templates, unpacked (platform/common/packed_dialogs.h):
   from now on a dialog of one of their names is made from them. The
   platform keeps the memory for the run. */
void PlatformUseDialogTemplates(const uint8_t *templates, uint32_t size);

/* A modal dialog from the template of that name, taken from the unpacked
   templates first, else from the program's resources; as DialogBoxParamA. */
INT_PTR PlatformDialogBox(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC dialogProc, LPARAM param);

/* Opens a buffered stream on a module path; fopen's modes, and "x": a new
   file to read and write, failing when anything (a link too) is there.
   Null on failure. */
FILE *PlatformOpenFile(const char *path, const char *mode);

/* A stream's position in 64 bits (files of 2 GiB and more): fseek's
   origins and result; the position, or -1. */
int PlatformSeek(FILE *stream, int64_t offset, int origin);
int64_t PlatformTell(FILE *stream);

/* The length of a stream's file in 64 bits, its position left where it
   was; -1 on failure. */
int64_t PlatformFileLength(FILE *stream);

/* Deletes a file (not a folder). 0 on success, -1 with errno set. */
int PlatformRemoveFile(const char *path);

/* Creates one folder. 0 on success, -1 with errno set (ENOENT, EEXIST, ...). */
int PlatformMakeFolder(const char *path);

/* Non-zero when the path names an existing file or folder (existence only). */
int PlatformPathExists(const char *path);

/*
 * Writes the current directory of a drive (1 = A, ..., 0 = the current drive)
 * into buffer as a full module path: "X:\dir" on Windows; on Linux, which has
 * no drives, "\dir" (the drive part is empty and the drive number is ignored).
 * Returns 0 when it cannot be determined or does not fit.
 */
int PlatformDriveDirectory(int drive, char *buffer, int size);

/*
 * Entry output, one file at a time. path is a folder the user chose (its
 * first rootLength characters, taken as they are) followed by the folders
 * and name an archive entry gives, which are outside input: every folder
 * below the root is entered without following a link (on Windows, a
 * reparse point) and created when missing. A link met on the way fails
 * with ELOOP, another file where a folder should be with ENOTDIR. Names
 * that differ only in letter case name one file: where the system does
 * not see them so itself (Linux), the spelling found on disk is written
 * into path, so that whoever records path names what is there.
 */

/* Makes the folder path (a directory entry) with the DOS attributes, which
   a folder that was there keeps. 0, or -1 with errno. */
int PlatformMakeEntryFolder(char *path, int rootLength, uint32_t attributes);

/* Opens a new, unbuffered file under a temporary name in path's folder.
   The stream, or null with errno. */
FILE *PlatformCreateEntryFile(char *path, int rootLength);

/*
 * Gives the new file a DOS date and time (date in the high 16 bits, taken
 * as local time; 0 keeps the time of writing) and the DOS attributes, closes it and renames it over
 * path, replacing whatever file or link was there without writing through
 * it. 1 on success, 2 when something was there before; 0 with errno (a
 * failed write, a folder in the way), the new file then removed.
 */
int PlatformKeepEntryFile(FILE *stream, uint32_t dosDateTime, uint32_t attributes);

/* Closes the new file and removes it; what path named stays as it was. */
void PlatformDropEntryFile(FILE *stream);

/*
 * Converts length bytes of text in a code page (437, the archive names' OEM
 * set; 1252; CP_UTF8) into the module's text form, NUL-terminated in out
 * (size bytes); characters the form lacks become the system's nearest or
 * '?'. Returns the length written, or -1 when it does not fit.
 */
int PlatformConvertText(UINT codePage, const char *text, int length, char *out, int size);

/* A path as the system's users give it (on the command line, or typed in
   a field) in the module's form, in out (size bytes): as it is on Windows;
   on Linux with backslashes for slashes and a backslash of a name kept as
   a character (platform/linux/host_path.h), unless it is in the module's
   form already (a drive, or a backslash first). given and out may be the
   same. 0 when it does not fit. */
int PlatformPathFromUser(const char *given, char *out, int size);

/* The user's interface language as a language tag ("de-DE", "fr", "el-GR"),
   in out (size bytes): on Windows the user's UI language, on Linux the
   language of LC_ALL, else LC_MESSAGES, else LANG ("en" in the C locale). */
void PlatformLanguage(char *out, int size);

/* The system's reason why the last call failed (a file that could not be
   opened, say), as its users read it, in out (size bytes). */
void PlatformErrorText(char *out, int size);

/*
 * Entry files that can be taken back. An entry's temporary file and the
 * backup of the file it replaces are named from its own name: ".qel-",
 * the name, then ".tmp" or ".old", in its folder, so that a journal that
 * names the file names them too (a name too long for that gets a
 * temporary name of its own and is placed at once). While a sync routine
 * is set (an installation keeps a journal), PlatformKeepEntryFile leaves
 * the kept file under its temporary name in a queue; placing the queue
 * first has the sync routine make the journal and the queued files
 * durable, then moves a file in the way to its backup name (unless a
 * backup is there: the first one holds what was there before the
 * installation) and each new file to its real name. A journal therefore
 * never lacks a file that a crash leaves in place. The queue is placed
 * when it is full, before a file of a name it holds is made, and by
 * PlatformPlaceEntryFiles; 1 when every file is in place, else 0 with
 * errno (the queued files are then removed). A null routine places the
 * queue and lets files take their names at once again.
 */
void PlatformQueueEntryFiles(int (*sync)());
int PlatformPlaceEntryFiles();

/* What PlatformUndoEntry does to path, walked below its first rootLength
   characters without following a link or making anything; the file's
   temporary file goes in every case. 0 when done or nothing was there,
   -1 with errno. */
enum {
    UNDO_REMOVE,  /* the file goes, its backup too */
    UNDO_RESTORE, /* its backup, when there is one, takes its place again */
    UNDO_KEEP,    /* the file stays, its backup goes */
    UNDO_FOLDER,  /* path is a folder, removed when empty */
};
int PlatformUndoEntry(const char *path, int rootLength, int how);

/* Makes a stream's data durable: on Linux with the whole file system it
   is on (the files written before it too), FlushFileBuffers on Windows. 1
   on success. */
int PlatformSyncStream(FILE *stream);

/* Whether a file found on the disk may be acted on by this run: on Linux
   not a link, this user's or root's and not writable by all (a journal or
   record another user could write may name what only this user may
   change). */
int PlatformOwnsFile(const char *path);

/* The bytes free for this user on the volume of folder, which must be
   there: 1 when known. */
int PlatformFreeSpace(const char *folder, uint64_t *bytes);

/* One installation at a time in a folder: a lock held until
   PlatformUnlockFolder or the process's end, waited for up to
   waitSeconds. 1 when held, 0 when another holds it still, -1 when it
   cannot be taken. */
int PlatformLockFolder(const char *folder, int waitSeconds);
void PlatformUnlockFolder();

/*
 * Ctrl+C, a hang-up or a termination (on Windows the console's Ctrl+C,
 * Ctrl+Break and close) while a handler is set are only noted;
 * PlatformCheckInterrupt, called where the run can stop, hands one to the
 * handler once, which ends the process with PlatformEndByInterrupt. A
 * null handler gives the signals their former actions back.
 */
void PlatformDeferInterrupts(void (*handler)(int signalNumber));
void PlatformCheckInterrupt();
[[noreturn]] void PlatformEndByInterrupt(int signalNumber);

/* Turns a module path into the form the system's users read and type, in
   place: as it is on Windows, with slashes on Linux. */
void PlatformShowPath(char *path);

/* Writes module text to a stream as it is. */
void PlatformWriteText(FILE *stream, const char *text);

/* Writes module text to the program's standard output (on Windows, the
   console it was started from, when there is one or the output is
   redirected). */
void PlatformWriteOutput(const char *text);

/* Writes module text to the program's standard error (on Windows, when it
   was redirected or the installer was started from a console). */
void PlatformWriteError(const char *text);

/* Shows a text for the user to read: a message box on Windows, standard
   output on Linux (the usage). */
void PlatformShowText(const char *caption, const char *text);

/*
 * Keeping the installer's windows alive while it works or waits. On
 * Windows the messages waiting are dispatched (the keys of dialog as its
 * own loop would take them), so that windows repaint and timers tick; the
 * Linux layer's terminal draws each change as it is made, so there is
 * nothing to dispatch there, and a program's end is simply waited for.
 */
void PlatformDispatchWaiting(HWND dialog);
void PlatformWaitForProgram(HANDLE process, HWND dialog);

/* 1 when files can be made in the folder path, or where it would be
   created: its nearest existing parent must be a folder in which a probe
   file can be created (and is removed again). Nothing else is created. */
int PlatformCanWriteIn(const char *path);

/* Whether the program-group server made the item title in group. On
   Windows its shortcut is looked for in the user's and the machine's
   program menus, since a server may report an item as made and drop it;
   the Linux layer's own server reports truly, so there it is 1. */
int PlatformGroupItemMade(const char *group, const char *title);

/*
 * The program menu as folders and shortcut files (Windows). The folder of
 * the machine's program menu (everyone) or the user's into path: 1, or 0
 * when there is none, as on Linux, where the layer's program-group server
 * keeps the menu.
 */
int PlatformProgramMenu(int everyone, char *path);

/*
 * Makes the shortcut file link to program (with its arguments, started in
 * folder, showing the icon of the file icon unless that is empty), through
 * the shell's link interface; a file there is replaced. 1 when made, 0
 * when not, -1 when the system has no link interface. With link null it
 * only asks whether the interface is there (1 or -1).
 */
int PlatformMakeShortcut(const char *link, const char *program, const char *arguments, const char *folder,
                         const char *icon);

/* Removes an empty folder. 0, or -1 with errno (a folder that is not
   empty is not removed). */
int PlatformRemoveFolder(const char *path);

/*
 * Removes the running program's own file (path), then up to folderLevels
 * of the folders above it, each only when it is empty. A running program's
 * file cannot be removed on Windows: there a copy in the temporary folder
 * waits for this process to end, does it, and is removed as it ends
 * itself. 1 when it is done or under way.
 */
int PlatformRemoveProgram(const char *path, int folderLevels);

/* The program's arguments, without the program, each as the system gave
   it: on Linux the list the program was started with; on Windows the
   command line after the program's name (commandLine) split into the
   installer's items (platform/common/switch_line.h). *count is their
   number (0, and null returned, when there is no memory for them). */
char **PlatformArguments(const char *commandLine, int *count);

/* The copy's part: 1 when the command line is the one PlatformRemoveProgram
   gives its copy, which has then done its work and ends. */
int PlatformFinishProgramRemoval(const char *commandLine);

#endif
