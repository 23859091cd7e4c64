/*
 * The space an extraction needs, checked against the free space of the
 * destination's volume before anything is written.
 */
#ifndef QEL_EXTRACT_SPACE_H
#define QEL_EXTRACT_SPACE_H

#include <stdint.h>

/* The bytes the selected files of the archive's current volume take on a
   disk, each in whole 4 KiB blocks. Moves the archive stream. */
uint64_t SelectedBytes();

/* Before an extraction's first write: when the selected files need more
   than the destination's volume has free, says how much is needed and
   free and ends the run with status 5, nothing written. --nodiskspace
   turns it off. */
void CheckFreeSpace();

#endif
