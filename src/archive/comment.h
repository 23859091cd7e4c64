/*
 * The archive comment (the installer's script) as both its readers take
 * it: the module's script loader and qel's comment reader.
 */
#ifndef QEL_ARCHIVE_COMMENT_H
#define QEL_ARCHIVE_COMMENT_H

#include <stdint.h>

/*
 * Unpacks the compressed comment of packedSize bytes at the archive
 * stream's position into the window with a fresh decoder. Returns 1 when
 * its check value and size match the comment header; its text is then the
 * last piece of output (packedStream.lastOutput, lastOutputSize bytes).
 */
int UnpackComment(uint16_t packedSize);

#endif
