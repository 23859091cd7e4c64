/*
 * Sets up the shared packed stream as an unencrypted entry within one volume, decodes it to memory
 * and checks it against commentHeader, which must already be filled.
 */
#include "archive/comment.h"

#include "archive/headers.h"
#include "archive/stream.h"
#include "unpack/lz_decoder.h"
#include "unpack/packed_stream.h"

int UnpackComment(uint16_t packedSize)
{
    packedStream.input = ArchiveStream;
    packedStream.packedLeft = packedSize;
    packedStream.continuesInNextVolume = 0;
    packedStream.encrypted = 0;
    packedStream.unpackedLeft = commentHeader.unpackedSize;
    packedStream.output = 0;
    packedStream.outputMode = OUTPUT_MEMORY;
    packedStream.skipCrc = 0;
    packedStream.dataCrc = 0xFFFFFFFFu;
    packedStream.lastOutput = 0;
    packedStream.lastOutputSize = 0;
    UnpackEntry(UnpackWindow, 0);
    packedStream.outputMode = OUTPUT_FILE;
    // The check value is the low half of the inverted CRC: 0x12345678 gives 0xA987.
    return (uint16_t)~packedStream.dataCrc == commentHeader.commentCrc &&
           packedStream.lastOutputSize == commentHeader.unpackedSize;
}
