/*
 * The program entry on Windows, in place of the run-time library's start-up
 * code (the module has no constructors, threads or arguments vector for it
 * to prepare). Before anything can load a library, library searches are
 * restricted to the system folder: an installer is run from a download
 * folder, where a planted library must never be loaded. Then WinMain gets
 * the command line after the program's name, as the platform passes it.
 */
#include <stdlib.h>

#include "platform/platform.h"

typedef BOOL(WINAPI *DefaultDirectoriesRoutine)(DWORD);
typedef BOOL(WINAPI *DirectoryRoutine)(LPCSTR);

/* Where the system offers it, only the system folder is searched for
   libraries from now on, for the libraries' own imports too; elsewhere at
   least the current folder is taken out of the search. */
static void RestrictLibrarySearch()
{
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    DefaultDirectoriesRoutine setDefault =
        (DefaultDirectoriesRoutine)(void *)GetProcAddress(kernel, "SetDefaultDllDirectories");
    if (setDefault && setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32))
        return;
    DirectoryRoutine setDirectory = (DirectoryRoutine)(void *)GetProcAddress(kernel, "SetDllDirectoryA");
    if (setDirectory)
        setDirectory("");
}

/* The library the visual style's code loads late, when it first draws
   (the folder browser's first), by its name alone: loaded now from the
   system folder, it is found loaded then instead of looked for, in the
   program's folder too on systems that search it for such late loads. */
static void LoadLateLibrary()
{
    LoadLibraryExA("msimg32.dll", 0, LOAD_LIBRARY_SEARCH_SYSTEM32);
}

/* The command line after the program's name (quoted or not) and the
   blanks that follow it. */
static char *ArgumentsOf(char *line)
{
    if (*line == '"') {
        while (*++line && *line != '"')
            ;
        if (*line == '"')
            line++;
    } else {
        while ((unsigned char)*line > ' ')
            line++;
    }
    while (*line && (unsigned char)*line <= ' ')
        line++;
    return line;
}

/* The stack the system starts a program on is aligned to 4 bytes only. */
extern "C" __attribute__((force_align_arg_pointer, noreturn)) void WinMainCRTStartup()
{
    RestrictLibrarySearch();
    LoadLateLibrary();
    exit(WinMain(GetModuleHandleA(0), 0, ArgumentsOf(GetCommandLineA()), SW_SHOWDEFAULT));
}
