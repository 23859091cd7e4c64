/*
 * The include and exclude mask lists and the DOS-style wildcard matcher.
 */
#ifndef QEL_EXTRACT_MASKS_H
#define QEL_EXTRACT_MASKS_H

#include <stdint.h>

#include "run/run_state.h"

struct MaskList {
    char *storage; /* the masks, each followed by a NUL, in the order added */
    uint32_t used;
    uint32_t count;
    uint32_t cursor; /* include list only: offset of the next mask handed out */
    uint32_t index;  /* include list only: masks handed out since the rewind */
};

extern MaskList includeMasks;
extern MaskList excludeMasks;
extern char currentMask[PATH_SIZE];

void AddIncludeMask(const char *mask);
int WalkIncludeMasks(int action);
void AddExcludeMask(const char *mask);
int IsExcluded(const char *name);
int IsSelected(const char *name);
int MatchMask(const char *mask, const char *path, int checkFolders);
int SplitPath(const char *path, char *folderPart, char *namePart);
const char *NamePart(const char *path);

#endif
