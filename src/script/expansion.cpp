#include "script/tokens.h"

#include <string.h>

#include "archive/entry.h"
#include "extract/paths.h"
#include "platform/common/text_form.h"
#include "run/run_state.h"
#include "script/language.h"
#include "script/text.h"

/* A piece holds a folder of 259 characters and its added backslash, so a
   result that cannot hold it is seen to be cut. */
enum { FOLDER_SIZE = PATH_SIZE, PIECE_SIZE = FOLDER_SIZE + 8 };

/* Where Windows records its program-files folder, under HKEY_LOCAL_MACHINE. */
static const char programFilesKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
static const char programFilesValue[] = "ProgramFilesDir";

/* Appends a backslash unless folder is empty or ends in one or a colon. */
static void EndFolder(char *folder, size_t size, int emptyToo)
{
    size_t length = strlen(folder);
    if (length && (folder[length - 1] == '\\' || folder[length - 1] == ':'))
        return;
    if (length || emptyToo)
        AppendBounded(folder, size, "\\");
}

/* The destination made absolute, or the current directory when none is set.
   A folder is never empty: an empty result means it did not fit, and it is
   returned as cut (1) so that no command acts on a path without its folder. */
static int DestinationText(char *out)
{
    out[0] = 0;
    if (destinationFolder[0])
        MakeFullPath(out, destinationFolder);
    else if (!PlatformDriveDirectory(0, out, FOLDER_SIZE))
        out[0] = 0;
    int cut = !out[0];
    EndFolder(out, PIECE_SIZE, 0);
    return cut;
}

/* The program-files folder with a backslash; a lone backslash when unknown.
   The value's type is not checked; a value without its NUL is terminated. */
static void ProgramFilesText(char *out)
{
    HKEY key;
    char value[FOLDER_SIZE + 1];
    DWORD size = FOLDER_SIZE;
    value[0] = 0;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, programFilesKey, 0, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS) {
        if (RegQueryValueExA(key, programFilesValue, 0, 0, (LPBYTE)value, &size) == ERROR_SUCCESS)
            value[size <= (DWORD)FOLDER_SIZE ? size : (DWORD)FOLDER_SIZE] = 0;
        else
            value[0] = 0;
        RegCloseKey(key);
    }
    CopyBounded(out, PIECE_SIZE, value);
    EndFolder(out, PIECE_SIZE, 1);
}

/* The temporary folder with a backslash. */
static void TempText(char *out)
{
    DWORD length = GetTempPathA(FOLDER_SIZE, out);
    if (length == 0 || length >= FOLDER_SIZE)
        out[0] = 0;
    EndFolder(out, PIECE_SIZE, 1);
}

/*
 * The replacement of the sequence "%%" letter into out (PIECE_SIZE bytes);
 * 0 when letter starts no sequence, 2 when the replacement is known to be
 * cut, else 1.
 */
static int SequenceText(char letter, char *out)
{
    switch (letter) {
    case 'D':
        return DestinationText(out) ? 2 : 1;
    case 'A':
        CopyBounded(out, PIECE_SIZE, modulePath);
        return 1;
    case 'F':
        CopyBounded(out, PIECE_SIZE, entryState.entryName);
        return 1;
    case 'P':
        ProgramFilesText(out);
        return 1;
    case 'T':
        TempText(out);
        return 1;
    case 'L':
        PlatformLanguage(out, LANGUAGE_SIZE);
        return 1;
    }
    return 0;
}

/* The folders read as the system's users write them (on Linux, with
   slashes): in texts, launchers and registry values alike. */
static int FolderSequenceText(char letter, char *out)
{
    int found = SequenceText(letter, out);
    if (found && letter != 'F' && letter != 'L')
        PlatformShowPath(out);
    return found;
}

/* The quote escape; else the text of a folder or the entry. */
static int ExpansionText(char letter, char *out)
{
    if (letter == '"') {
        CopyBounded(out, PIECE_SIZE, "\"");
        return 1;
    }
    return FolderSequenceText(letter, out);
}

/*
 * Builds the expansion in a local buffer and copies it back. Anything that
 * does not fit in 259 characters is cut.
 */
int ExpandVariables(char *text)
{
    char result[EXPANDED_SIZE];
    char piece[PIECE_SIZE];
    size_t used = 0;
    const char *p = text;
    int cut = 0;
    result[0] = 0;
    while (*p) {
        int sequence = p[0] == '%' && p[1] == '%' ? ExpansionText(p[2], piece) : 0;
        if (sequence) {
            p += 3;
            if (sequence == 2)
                cut = 1;
        } else {
            piece[0] = *p++;
            piece[1] = 0;
        }
        if (!AppendBounded(result + used, sizeof result - used, piece))
            cut = 1;
        used += strlen(result + used);
    }
    if (TextCharacters(result) > EXPANDED_CHARACTERS) {
        used = TextPrefixBytes(result, EXPANDED_CHARACTERS);
        result[used] = 0;
        cut = 1;
    }
    memcpy(text, result, used + 1);
    return cut;
}
