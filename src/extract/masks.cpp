/*
 * Keeps the include and exclude masks and decides from them whether an entry's name is wanted.
 * Each list is one growing block of NUL-terminated masks, stepped through by mask length plus one.
 * IsSelected needs a matching include mask and no matching exclude mask, so an empty include list
 * selects nothing. It uses the shared cursor and currentMask, and so disturbs a walk its caller
 * has under way.
 */
#include "extract/masks.h"

#include <stdlib.h>
#include <string.h>

#include "platform/common/ascii_case.h"
#include "platform/common/text_form.h"
#include "run/fatal.h"

MaskList includeMasks;
MaskList excludeMasks;
char currentMask[PATH_SIZE];

enum { PART_SIZE = PATH_SIZE };

/* Appends a copy of mask, its slashes made backslashes: entry names keep
   backslashes, and an author used to Linux writes a folder with a slash.
   A list that cannot grow ends the run (code 8). */
static void AppendMask(MaskList *list, const char *mask)
{
    uint32_t length = (uint32_t)strlen(mask);
    char *grown = (char *)realloc(list->storage, list->used + length + 1);
    if (!grown)
        FatalExit(MESSAGE_OUT_OF_MEMORY, EXIT_OUT_OF_MEMORY);
    // realloc may have moved the block: pointers into storage taken before an append are void.
    list->storage = grown;
    char *copy = grown + list->used;
    memcpy(copy, mask, length + 1);
    for (; *copy; copy++)
        if (*copy == '/')
            *copy = '\\';
    list->used += length + 1;
    list->count++;
}

static void EmptyList(MaskList *list)
{
    free(list->storage);
    list->storage = 0;
    list->used = list->count = list->cursor = list->index = 0;
}

void AddIncludeMask(const char *mask)
{
    AppendMask(&includeMasks, mask);
}

// Action 0 rewinds, 2 empties the list, and other values copy the next mask to currentMask,
// returning 1, or 0 at the end.
int WalkIncludeMasks(int action)
{
    if (action == 0) {
        includeMasks.cursor = includeMasks.index = 0;
        return 0;
    }
    if (action == 2) {
        EmptyList(&includeMasks);
        return 0;
    }
    if (includeMasks.index >= includeMasks.count)
        return 0;
    const char *mask = includeMasks.storage + includeMasks.cursor;
    strncpy(currentMask, mask, sizeof currentMask);
    currentMask[sizeof currentMask - 1] = 0;
    // Advances by the stored length, not the copied one, so a mask cut to fit currentMask does not
    // misplace the next.
    includeMasks.cursor += (uint32_t)strlen(mask) + 1;
    includeMasks.index++;
    return 1;
}

void AddExcludeMask(const char *mask)
{
    if (!mask)
        EmptyList(&excludeMasks);
    else
        AppendMask(&excludeMasks, mask);
}

int IsExcluded(const char *name)
{
    // Steps with its own pointer, leaving the include walk of IsSelected untouched.
    const char *mask = excludeMasks.storage;
    for (uint32_t i = 0; i < excludeMasks.count; i++) {
        if (MatchMask(mask, name, 1))
            return 1;
        mask += strlen(mask) + 1;
    }
    return 0;
}

int IsSelected(const char *name)
{
    WalkIncludeMasks(0);
    while (WalkIncludeMasks(1)) {
        if (IsExcluded(name))
            continue;
        if (MatchMask(currentMask, name, 1))
            return 1;
    }
    return 0;
}

// Gives "b.txt" for "a\b.txt", "x" for "c:x", and an empty string after a closing separator.
const char *NamePart(const char *path)
{
    const char *colon;
    for (const char *p = path + strlen(path); p > path; p--)
        if (p[-1] == '\\' || p[-1] == '/')
            return p;
    colon = strchr(path, ':');
    return colon ? colon + 1 : path;
}

/* Both parts hold at most 259 characters; a longer path is cut there. */
int SplitPath(const char *path, char *folderPart, char *namePart)
{
    const char *colon = strchr(path, ':');
    const char *p = colon ? colon + 1 : path;
    const char *name = NamePart(p);
    // The folder part keeps its last separator: "sub\*.txt" splits into "sub\" and "*.txt".
    size_t folderLength = (size_t)(name - p);
    if (folderLength > PART_SIZE - 1)
        folderLength = PART_SIZE - 1;
    memcpy(folderPart, p, folderLength);
    folderPart[folderLength] = 0;
    strncpy(namePart, name, PART_SIZE - 1);
    namePart[PART_SIZE - 1] = 0;
    return strpbrk(p, "?*") != 0;
}

/* The DOS name rule: '*' runs to the next dot, '?' takes one character or none at the end. */
static int MatchName(const char *m, const char *s)
{
    int utf8 = TextIsUtf8();
    for (;;) {
        if (*m == 0)
            return *s == 0;
        if (*m == '*') {
            const char *dot = strchr(m + 1, '.');
            if (!dot)
                return 1;
            m = dot + 1;
            // The star ends at the name's first dot: "*.b.txt" matches "a.b.txt", "*.txt" does
            // not.
            const char *nameDot = strchr(s, '.');
            if (!nameDot)
                return *m == 0 || *m == '*';
            s = nameDot + 1;
            if (*m == 0 && *s != 0)
                return 0;
            continue;
        }
        if (*m == '?') {
            m++;
            /* one character: all the bytes of its UTF-8 */
            if (*s)
                s++;
            while (utf8 && ((unsigned char)*s & 0xC0) == 0x80)
                s++;
            continue;
        }
        if (*s == 0 || UpperAscii(*m) != UpperAscii(*s))
            return 0;
        m++;
        s++;
    }
}

int MatchMask(const char *mask, const char *path, int checkFolders)
{
    char maskFolder[PART_SIZE], maskName[PART_SIZE];
    char pathFolder[PART_SIZE], pathName[PART_SIZE];
    int wildcard = SplitPath(mask, maskFolder, maskName);
    SplitPath(path, pathFolder, pathName);
    if (checkFolders) {
        // With a wildcard the mask's folder need only begin the path's, so "sub\*.txt" also takes
        // "sub\deep\a.txt"; without one, both folders must be equal.
        if (wildcard) {
            if (ComparePrefixNoCase(maskFolder, pathFolder, (int)strlen(maskFolder)) != 0)
                return 0;
        } else if (CompareNoCase(maskFolder, pathFolder) != 0) {
            return 0;
        }
    }
    return MatchName(maskName, pathName);
}
