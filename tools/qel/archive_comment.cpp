/*
 * Fetches the open archive's comment by seeking to the block behind the main header, checking that
 * header, then taking the data either raw against its CRC or through the decoder. The caller's
 * string is changed only when READ is returned.
 */
#include "archive_comment.h"

#include <vector>

#include "archive/comment.h"
#include "archive/entry.h"
#include "archive/headers.h"
#include "archive/stream.h"
#include "integrity/crc.h"
#include "unpack/lz_decoder.h"
#include "unpack/packed_stream.h"

static bool CheckValueHolds(uint32_t crc, uint16_t check)
{
    // The stored check is the low 16 bits of the inverted CRC: 0xFFFF1234 matches 0xEDCB.
    return uint16_t(~crc) == check;
}

CommentState ReadArchiveComment(std::string &text)
{
    if (!archiveHasComment)
        return CommentState::NONE;
    SeekStream(ArchiveStream, archiveOffset + MARKER_SIZE + MAIN_HEADER_SIZE, SEEK_FROM_START);
    if (ReadHeader(BLOCK_COMMENT) < 7 || commentHeader.blockType != BLOCK_COMMENT ||
        commentHeader.headerSize < COMMENT_HEADER_SIZE || !CheckValueHolds(headerCheck, commentHeader.headerCrc))
        return CommentState::DAMAGED;
    // Cannot wrap below zero, since a headerSize under COMMENT_HEADER_SIZE was refused above;
    // equal sizes give 0 packed bytes.
    uint16_t packedSize = uint16_t(commentHeader.headerSize - COMMENT_HEADER_SIZE);
    if (commentHeader.method == METHOD_STORED) {
        std::vector<uint8_t> bytes(packedSize);
        if (ReadBytes(ArchiveStream, bytes.data(), packedSize) != packedSize ||
            !CheckValueHolds(UpdateCrc(0xFFFFFFFFu, bytes.data(), packedSize), commentHeader.commentCrc))
            return CommentState::DAMAGED;
        text.assign(bytes.begin(), bytes.end());
        return CommentState::READ;
    }
    if (commentHeader.unpackVersion != UNPACK_VERSION || commentHeader.method > METHOD_BEST)
        return CommentState::DAMAGED;
    if (!UnpackComment(packedSize))
        return CommentState::DAMAGED;
    text.assign((const char *)packedStream.lastOutput, packedStream.lastOutputSize);
    return CommentState::READ;
}
