/*
 * Shortcut files of the program menu, made through the shell's link
 * interface: the program, its arguments, its folder and its icon are the
 * link's own fields, so no command line has to be parsed by anyone.
 */
#include "platform/platform.h"

/* The link object and the two of its interfaces used, by their
   identifiers (the module links no library of identifiers). */
static const GUID shellLinkClass = {0x00021401, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
static const GUID shellLinkInterface = {0x000214EE, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
static const GUID persistFileInterface = {0x0000010B, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

int PlatformProgramMenu(int everyone, char *path)
{
    return SHGetSpecialFolderPathA(0, path, everyone ? CSIDL_COMMON_PROGRAMS : CSIDL_PROGRAMS, FALSE) != 0;
}

/* A new link object, or null when the system offers none. */
static IShellLinkA *NewLink()
{
    static int objectsReady;
    if (!objectsReady)
        objectsReady = SUCCEEDED(CoInitialize(0)) ? 1 : -1;
    IShellLinkA *link = 0;
    if (objectsReady < 0 ||
        FAILED(CoCreateInstance(shellLinkClass, 0, CLSCTX_INPROC_SERVER, shellLinkInterface, (void **)&link)))
        return 0;
    return link;
}

int PlatformMakeShortcut(const char *path, const char *program, const char *arguments, const char *folder,
                         const char *icon)
{
    IShellLinkA *link = NewLink();
    if (!link)
        return -1;
    WCHAR wide[MAX_PATH];
    IPersistFile *file = 0;
    int made = 1;
    if (path) {
        made = SUCCEEDED(link->SetPath(program)) && SUCCEEDED(link->SetArguments(arguments)) &&
               SUCCEEDED(link->SetWorkingDirectory(folder)) && (!icon[0] || SUCCEEDED(link->SetIconLocation(icon, 0))) &&
               MultiByteToWideChar(CP_ACP, 0, path, -1, wide, MAX_PATH) &&
               SUCCEEDED(link->QueryInterface(persistFileInterface, (void **)&file)) && SUCCEEDED(file->Save(wide, TRUE));
        if (file)
            file->Release();
    }
    link->Release();
    return made;
}
