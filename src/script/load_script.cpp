#include "script/script.h"

#include <stdlib.h>

#include "archive/comment.h"
#include "archive/entry.h"
#include "archive/headers.h"
#include "archive/stream.h"
#include "integrity/crc.h"
#include "run/fatal.h"
#include "run/run_state.h"
#include "unpack/decoder_state.h"
#include "unpack/lz_decoder.h"
#include "unpack/packed_stream.h"

/* 1 when the low 16 bits of the complemented running CRC equal check. */
static int CrcMatches(uint32_t crc, uint16_t check)
{
    return (uint16_t)~crc == check;
}

/*
 * The stored comment of packedSize bytes at the stream position becomes the
 * script when its check value matches. A comment cut short by the end of the
 * file gives no script. No memory ends the run (code 8).
 */
static void LoadStoredComment(uint16_t packedSize)
{
    int32_t got;
    scanBuffer = (uint8_t *)malloc(packedSize ? packedSize : 1);
    if (!scanBuffer)
        FatalExit(MESSAGE_OUT_OF_MEMORY, EXIT_OUT_OF_MEMORY);
    got = ReadBytes(ArchiveStream, scanBuffer, packedSize);
    if (got == packedSize && CrcMatches(UpdateCrc(0xFFFFFFFFu, scanBuffer, packedSize), commentHeader.commentCrc))
        SetScriptText((const char *)scanBuffer, packedSize);
    free(scanBuffer);
    scanBuffer = 0;
}

/*
 * Unpacks the compressed comment into the window with a fresh decoder; the
 * whole comment arrives as the last piece of output. It becomes the script
 * when its size and check value match.
 */
static void LoadPackedComment(uint16_t packedSize)
{
    if (UnpackComment(packedSize))
        SetScriptText((const char *)packedStream.lastOutput, packedStream.lastOutputSize);
}

/* Reads the comment block at the stream position; no script when anything
   about it is wrong. */
static void LoadCommentScript()
{
    uint16_t packedSize;
    if (ReadHeader(BLOCK_COMMENT) < 7 || commentHeader.blockType != BLOCK_COMMENT || commentHeader.headerSize < 7)
        return;
    if (!CrcMatches(headerCheck, commentHeader.headerCrc))
        return;
    packedSize = (uint16_t)(commentHeader.headerSize - COMMENT_HEADER_SIZE);
    if (commentHeader.method == METHOD_STORED)
        LoadStoredComment(packedSize);
    else if (commentHeader.unpackVersion == UNPACK_VERSION && commentHeader.method <= METHOD_BEST && UnpackWindow &&
             decoder.inputBuffer)
        LoadPackedComment(packedSize);
}

/*
 * Takes the script from the program's resource, else from the archive
 * comment. The archive stream is back at its position on every way out.
 */
void LoadScript()
{
    int32_t position;
    InstallScript = 0;
    scriptLength = 0;
    if (LoadScriptResource())
        return;
    if (!archiveHasComment || !ArchiveStream)
        return;
    position = (int32_t)ftell(ArchiveStream);
    LoadCommentScript();
    SeekStream(ArchiveStream, position, SEEK_FROM_START);
}

/* 1 when the script came from the data resource (even an empty one). */
int LoadScriptResource()
{
    HRSRC found = FindResourceA(appInstance, SCRIPT_RESOURCE_NAME, RT_RCDATA);
    HGLOBAL loaded = found ? LoadResource(appInstance, found) : 0;
    const void *data = loaded ? LockResource(loaded) : 0;
    if (!data)
        return 0;
    SetScriptText((const char *)data, (uint32_t)SizeofResource(appInstance, found));
    return 1;
}
