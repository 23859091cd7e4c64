/*
 * What the system reads from an installer's resources, for the Wine run:
 *   read_resources FILE
 * prints the version information's texts as "Key: value" lines, the fixed
 * file version as "FileVersion numbers: a.b.c.d", and the manifest's
 * requested execution level as "level: LEVEL". Exits 1 when FILE has no
 * version information or no manifest.
 */
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The manifest's text between level=" and the next quotation mark. */
static int PrintLevel(const char *path)
{
    HMODULE image = LoadLibraryExA(path, 0, LOAD_LIBRARY_AS_DATAFILE);
    HRSRC found = image ? FindResourceA(image, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24)) : 0;
    HGLOBAL loaded = found ? LoadResource(image, found) : 0;
    const char *text = loaded ? (const char *)LockResource(loaded) : 0;
    if (!text)
        return 0;
    DWORD size = SizeofResource(image, found);
    char *copy = (char *)calloc(1, size + 1);
    memcpy(copy, text, size);
    const char *level = strstr(copy, "level=\"");
    const char *end = level ? strchr(level + 7, '"') : 0;
    if (end)
        printf("level: %.*s\n", (int)(end - level - 7), level + 7);
    free(copy);
    return end != 0;
}

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    DWORD ignored;
    DWORD size = GetFileVersionInfoSizeA(argv[1], &ignored);
    char *info = size ? (char *)malloc(size) : 0;
    if (!info || !GetFileVersionInfoA(argv[1], 0, size, info))
        return 1;
    static const char *const keys[] = {"ProductName", "ProductVersion", "CompanyName", "FileDescription",
                                       "FileVersion", "LegalCopyright", "OriginalFilename"};
    for (const char *key : keys) {
        char query[64];
        char *value;
        UINT length;
        snprintf(query, sizeof query, "\\StringFileInfo\\040904B0\\%s", key);
        if (VerQueryValueA(info, query, (void **)&value, &length) && length)
            printf("%s: %s\n", key, value);
    }
    VS_FIXEDFILEINFO *fixed;
    UINT length;
    if (VerQueryValueA(info, "\\", (void **)&fixed, &length) && length >= sizeof *fixed)
        printf("FileVersion numbers: %lu.%lu.%lu.%lu\n", fixed->dwFileVersionMS >> 16, fixed->dwFileVersionMS & 0xFFFF,
               fixed->dwFileVersionLS >> 16, fixed->dwFileVersionLS & 0xFFFF);
    fflush(stdout);
    return PrintLevel(argv[1]) ? 0 : 1;
}
