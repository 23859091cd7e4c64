/*
 * The module's dialog templates, packed: they are most of its resources and
 * pack to about a third, so the module carries them as one data resource
 * that it unpacks once at start. qel_rcgen writes it; the module, and qel
 * reading a module's dialogs, read it.
 *
 * The resource (type RT_RCDATA, named PACKED_DIALOGS_NAME):
 *   0  4  the size of the unpacked bytes
 *   4  4  their CRC-32 (start value 0xFFFFFFFF, complemented)
 *   8  ..  the unpacked bytes as a compressed stream of unpack version 20
 *          (docs/FORMAT.md, section 2), not enciphered
 * The unpacked bytes are the templates one after another, each:
 *   its name, NUL-terminated, as the .rc spells it ("#12" for a number)
 *   zeros up to a multiple of 4 from the start
 *   4  the size of the template
 *   the template (DLGTEMPLATE, as the resource compiler writes it), then
 *   zeros up to a multiple of 4
 */
#ifndef QEL_PLATFORM_COMMON_PACKED_DIALOGS_H
#define QEL_PLATFORM_COMMON_PACKED_DIALOGS_H

#include <stdint.h>

#define PACKED_DIALOGS_NAME "QELDIALOGS"

enum {
    PACKED_DIALOGS_HEADER = 8,
    PACKED_DIALOGS_MOST = 0x40000, /* unpacked: more is damage */
};

/* The template of that name (letter case aside) in unpacked bytes of
   size bytes, and its size; null when it is not there or the bytes are
   not in the form above. */
const uint8_t *FindPackedDialog(const uint8_t *dialogs, uint32_t size, const char *name, uint32_t *templateSize);

#endif
