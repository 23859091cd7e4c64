/*
 * A library planted beside an installer under the name of one that the
 * system has (shcore.dll, version.dll, user32.dll, ...), as a download
 * folder may hold one: should it ever be loaded, it leaves a mark, its
 * own path with ".loaded" appended, which the Wine run looks for.
 */
#include <windows.h>

#include <string.h>

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, LPVOID)
{
    if (reason != DLL_PROCESS_ATTACH)
        return TRUE;
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(self, path, MAX_PATH - 8);
    if (n && n < MAX_PATH - 8) {
        strcpy(path + n, ".loaded");
        HANDLE mark = CreateFileA(path, GENERIC_WRITE, 0, 0, CREATE_ALWAYS, 0, 0);
        if (mark != INVALID_HANDLE_VALUE)
            CloseHandle(mark);
    }
    return TRUE;
}
