/*
 * Checks the comment header that follows the main header, then brings the text into the window by
 * a plain read or through the decoder. Both routes leave the text's place and size in
 * packedStream, where ReadComment picks them up. The text therefore lasts only until the window is
 * used again.
 */
#include "archive/comment.h"

#include "archive/entry.h"
#include "archive/headers.h"
#include "archive/stream.h"
#include "integrity/crc.h"
#include "unpack/packed_stream.h"

int UnpackComment(uint16_t packedSize)
{
    return UnpackIntoWindow(ArchiveStream, 0, packedSize, commentHeader.unpackedSize) &&
           (uint16_t)~packedStream.dataCrc == commentHeader.commentCrc;
}

/* The stored comment of packedSize bytes at the stream position, read into
   the window: 1 when all of it is there and its check value holds. */
static int ReadStoredComment(uint16_t packedSize)
{
    if (ReadBytes(ArchiveStream, UnpackWindow, packedSize) != packedSize)
        return 0;
    // No decoder ran to record its output, so these fields are set here for ReadComment.
    packedStream.lastOutput = UnpackWindow;
    packedStream.lastOutputSize = packedSize;
    return (uint16_t)~UpdateCrc(0xFFFFFFFFu, UnpackWindow, packedSize) == commentHeader.commentCrc;
}

int ReadComment(const uint8_t **text, uint32_t *length)
{
    if (!archiveHasComment)
        return COMMENT_NONE;
    SeekStream(ArchiveStream, archiveOffset + MARKER_SIZE + MAIN_HEADER_SIZE, SEEK_FROM_START);
    if (ReadHeader(BLOCK_COMMENT) < COMMENT_HEADER_SIZE || commentHeader.blockType != BLOCK_COMMENT ||
        commentHeader.headerSize < COMMENT_HEADER_SIZE ||
        commentHeader.headerSize > mainHeader.headerSize - MAIN_HEADER_SIZE ||
        (uint16_t)~headerCheck != commentHeader.headerCrc)
        return COMMENT_DAMAGED;
    // The header size counts the packed text too; the lower bound checked above keeps this
    // subtraction from wrapping.
    uint16_t packedSize = (uint16_t)(commentHeader.headerSize - COMMENT_HEADER_SIZE);
    int read;
    if (commentHeader.method == METHOD_STORED)
        read = ReadStoredComment(packedSize);
    else
        read = commentHeader.unpackVersion == UNPACK_VERSION && commentHeader.method <= METHOD_BEST &&
               UnpackComment(packedSize);
    if (!read)
        return COMMENT_DAMAGED;
    *text = packedStream.lastOutput;
    *length = packedStream.lastOutputSize;
    return COMMENT_READ;
}
