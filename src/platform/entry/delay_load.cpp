/*
 * Libraries other than KERNEL32 and the C run-time are bound when first
 * called (the import libraries made by cmake/DelayLoad.cmake), so that the
 * start-up code has restricted the library search before any of them, or
 * any library they import, is looked for. This is the routine those
 * imports call: it loads the library by its name (found in the system
 * folder only, or in the side-by-side store for the common controls),
 * looks the routine up and puts its address into the import's slot.
 * A library or routine the system lacks ends the run: nothing can be
 * shown without them.
 */
#include "platform/platform.h"

/* The descriptor the linker writes for each such library; its fields are
   offsets from the image's base. */
struct DelayImport {
    DWORD attributes;
    DWORD libraryName;
    DWORD moduleHandle;
    DWORD addressTable;
    DWORD nameTable;
    DWORD boundTable;
    DWORD unloadTable;
    DWORD timeStamp;
};

extern "C" IMAGE_DOS_HEADER __ImageBase;

static char *AtOffset(DWORD offset)
{
    return (char *)&__ImageBase + offset;
}

extern "C" FARPROC WINAPI __delayLoadHelper2(const DelayImport *import, FARPROC *slot)
{
    HMODULE *library = (HMODULE *)AtOffset(import->moduleHandle);
    if (!*library)
        *library = LoadLibraryA(AtOffset(import->libraryName));
    FARPROC *table = (FARPROC *)AtOffset(import->addressTable);
    IMAGE_THUNK_DATA32 *name = (IMAGE_THUNK_DATA32 *)AtOffset(import->nameTable) + (slot - table);
    LPCSTR routine = IMAGE_SNAP_BY_ORDINAL32(name->u1.Ordinal)
                         ? (LPCSTR)(ULONG_PTR)IMAGE_ORDINAL32(name->u1.Ordinal)
                         : (LPCSTR)((IMAGE_IMPORT_BY_NAME *)AtOffset(name->u1.AddressOfData))->Name;
    FARPROC address = *library ? GetProcAddress(*library, routine) : 0;
    if (!address)
        ExitProcess(PLATFORM_EXIT_NO_LIBRARY);
    *slot = address;
    return address;
}
