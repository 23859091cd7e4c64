/*
 * What the shell reads from a shortcut file, for the Wine run:
 *   read_link FILE
 * prints "program: ", "arguments: ", "folder: " and "icon: " lines (the
 * icon's file and index), as the link interface gives them. Exits 1 when
 * FILE cannot be loaded as a shortcut.
 */
#include <windows.h>
#include <shlobj.h>

#include <stdio.h>

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    CoInitialize(0);
    IShellLinkA *link = 0;
    IPersistFile *file = 0;
    WCHAR wide[MAX_PATH];
    MultiByteToWideChar(CP_ACP, 0, argv[1], -1, wide, MAX_PATH);
    if (FAILED(CoCreateInstance(CLSID_ShellLink, 0, CLSCTX_INPROC_SERVER, IID_IShellLinkA, (void **)&link)) ||
        FAILED(link->QueryInterface(IID_IPersistFile, (void **)&file)) || FAILED(file->Load(wide, STGM_READ)))
        return 1;
    char text[1024];
    int index = 0;
    /* the raw path: the link as it was written, not resolved anew */
    if (SUCCEEDED(link->GetPath(text, sizeof text, 0, SLGP_RAWPATH)))
        printf("program: %s\n", text);
    if (SUCCEEDED(link->GetArguments(text, sizeof text)))
        printf("arguments: %s\n", text);
    if (SUCCEEDED(link->GetWorkingDirectory(text, sizeof text)))
        printf("folder: %s\n", text);
    if (SUCCEEDED(link->GetIconLocation(text, sizeof text, &index)))
        printf("icon: %s,%d\n", text, index);
    file->Release();
    link->Release();
    return 0;
}
