/*
 * The archive comment (the installer's script) as all its readers take it:
 * the module's script loader and qel's comment reader.
 */
#ifndef QEL_ARCHIVE_COMMENT_H
#define QEL_ARCHIVE_COMMENT_H

#include <stdint.h>

enum {
    COMMENT_NONE = 0,    /* the main header announces no comment */
    COMMENT_READ = 1,
    COMMENT_DAMAGED = 2, /* it cannot be what its writer stored */
};

/*
 * Reads the comment of the archive located last into the window (the
 * decoder's buffers allocated): stored, or compressed and unpacked with a
 * fresh decoder. COMMENT_READ sets *text and *length. COMMENT_DAMAGED when
 * anything about it is wrong: a header that is no comment header, fails
 * its check or does not fit in the main header, a comment cut short, of a
 * method or version this reader does not know, of another size, or failing
 * its check value. The stream's position is lost.
 */
int ReadComment(const uint8_t **text, uint32_t *length);

/*
 * Unpacks the compressed comment of packedSize bytes at the archive
 * stream's position into the window with a fresh decoder. Returns 1 when
 * its check value and size match the comment header; its text is then the
 * last piece of output (packedStream.lastOutput, lastOutputSize bytes).
 */
int UnpackComment(uint16_t packedSize);

#endif
