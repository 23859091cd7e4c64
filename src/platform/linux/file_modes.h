/*
 * DOS attributes as permission bits, for the layer's file calls.
 */
#ifndef QEL_PLATFORM_LINUX_FILE_MODES_H
#define QEL_PLATFORM_LINUX_FILE_MODES_H

#include <stdint.h>
#include <sys/types.h>

/*
 * The mode that attributes give a file or folder whose mode is now mode:
 * read-only is the absence of every write bit; a file whose first got bytes
 * (head) show a program gets execute bits where it is readable.
 */
mode_t QelAttributeMode(mode_t mode, uint32_t attributes, const unsigned char *head, long got);

#endif
