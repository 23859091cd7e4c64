/*
 * The module's dialog templates and texts, packed: they are most of its
 * resources and constants and pack to a third of their size, so the module
 * carries them as one data resource that it unpacks once at start.
 * qel_rcgen writes it; the module, and qel reading a module's dialogs,
 * read it.
 *
 * The resource (type RT_RCDATA, named PACKED_DIALOGS_NAME):
 *   0  4  the size of the unpacked bytes
 *   4  4  their CRC-32 (start value 0xFFFFFFFF, complemented)
 *   8  ..  the unpacked bytes as a compressed stream of unpack version 20
 *          (docs/FORMAT.md, section 2), not enciphered
 * The unpacked bytes:
 *   0  4  the size D of the templates that follow
 *   4  D  the templates one after another, each:
 *            its name, NUL-terminated, as the .rc spells it ("#12" for a number)
 *            zeros up to a multiple of 4 from the templates' start
 *            4  the size of the template
 *            the template (DLGTEMPLATE, as the resource compiler writes it),
 *            then zeros up to a multiple of 4
 *   then to the end the texts of the .rc's STRINGTABLEs, each:
 *            2  its number
 *            the text, NUL-terminated, in the module's text form
 * A program built with its resources unpacked (a test's) carries the texts
 * in the same form in the data resource PACKED_TEXTS_NAME.
 */
#ifndef QEL_PLATFORM_COMMON_PACKED_DIALOGS_H
#define QEL_PLATFORM_COMMON_PACKED_DIALOGS_H

#include <stdint.h>

#define PACKED_DIALOGS_NAME "QELPACKED"
#define PACKED_TEXTS_NAME "QELTEXTS"

enum {
    PACKED_DIALOGS_HEADER = 8,
    PACKED_DIALOGS_MOST = 0x40000, /* unpacked: more is damage */
};

/* The template of that name (letter case aside) in templates of size
   bytes, and its size; null when it is not there or the bytes are not in
   the form above. */
const uint8_t *FindPackedDialog(const uint8_t *dialogs, uint32_t size, const char *name, uint32_t *templateSize);

/* The text of that number in texts of size bytes; null when it is not there. */
const char *FindPackedText(const uint8_t *texts, uint32_t size, int number);

#endif
