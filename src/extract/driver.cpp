#include "extract/extract.h"

#include <string.h>

#include "archive/entry.h"
#include "archive/headers.h"
#include "archive/stream.h"
#include "archive/volume.h"
#include "extract/fatal.h"
#include "extract/host.h"
#include "extract/masks.h"
#include "extract/paths.h"
#include "extract/run_state.h"
#include "integrity/cipher.h"
#include "unpack/lz_decoder.h"
#include "unpack/packed_stream.h"

enum Disposition { SKIP, EXTRACT, DECODE_ONLY };

static char outputPath[PATH_SIZE];

/* Records a failure of the current entry and shows its dialog. */
static void RefuseEntry(const char *dialog)
{
    coreHost->showMessage(dialog);
    exitStatus = EXIT_NOT_EXTRACTED;
}

/*
 * Builds outputPath for an entry that will be created. Returns 0 after
 * refusing the entry: a name that would leave the destination folder, a path
 * that does not fit, or a size of 2 GiB or more, which the signed counts of
 * the unpack path cannot hold.
 */
static int PrepareOutputPath()
{
    int built = BuildOutputPath(outputPath, destinationFolder, entryState.entryName);
    if (built == OUTPUT_PATH_UNSAFE) {
        RefuseEntry(DIALOG_UNSAFE_NAME);
        return 0;
    }
    if (built == OUTPUT_PATH_TOO_LONG) {
        RefuseEntry(DIALOG_PATH_TOO_LONG);
        return 0;
    }
    if ((int32_t)entryState.unpackedSize < 0) {
        errno = EFBIG;
        RefuseEntry(DIALOG_CANNOT_CREATE);
        return 0;
    }
    return 1;
}

/*
 * Has the host create the output of a file entry at outputPath. Returns what
 * it made (CREATED_FILE with OutputStream open, or CREATED_NOTHING), 0 after
 * refusing the entry.
 */
static int CreateOutput()
{
    coreHost->showProgress(entryState.entryName);
    int created = coreHost->createOutput(outputPath);
    if (created == CREATED_NONE)
        RefuseEntry(DIALOG_CANNOT_CREATE);
    return created;
}

/* Gives the written file its date, time and attributes; the driver keeps no
   handle afterwards (cleared first, so a failed close cannot close it twice). */
static void FinishOutputFile()
{
    FILE *file = OutputStream;
    SetEntryFileTime(file);
    OutputStream = 0;
    CloseStream(file);
    SetEntryAttributes(outputPath);
}

/*
 * Sends the current entry's packed data through the cipher and the decoder
 * (or the stored copy) into OutputStream or nowhere, compares the CRC of an
 * extracted entry and finishes its file. Afterwards the stream is at the next
 * block of the entry's last part.
 */
static void UnpackCurrentEntry(int disposition, int discard)
{
    packedStream.dataCrc = 0xFFFFFFFFu;
    packedStream.encrypted = 0;
    if ((entryState.flags & ENTRY_ENCRYPTED) && passwordBuffer[0]) {
        packedStream.encrypted = entryState.unpackVersion;
        SetCipherKey(passwordBuffer);
    }
    packedStream.packedLeft = entryState.packedSize;
    packedStream.unpackedLeft = (int32_t)entryState.unpackedSize;
    packedStream.input = ArchiveStream;
    packedStream.output = OutputStream;
    packedStream.outputMode = discard ? OUTPUT_DISCARD : OUTPUT_FILE;
    packedStream.skipCrc = disposition == DECODE_ONLY;
    if (entryState.method == METHOD_STORED)
        CopyStoredEntry();
    else
        UnpackEntry(UnpackWindow, entryState.flags & ENTRY_SOLID);
    SeekStream(ArchiveStream, entryState.nextBlockPos, SEEK_FROM_START);
    if (disposition == EXTRACT && packedStream.dataCrc != ~entryState.fileCrc) {
        coreHost->showMessage(DIALOG_CRC_ERROR);
        exitStatus = EXIT_CRC_ERROR;
    }
    packedStream.outputMode = OUTPUT_FILE;
    if (!discard)
        FinishOutputFile();
}

/* Extract, decode only, or skip: a continued part is never extracted alone,
   and a solid archive decodes what it does not extract. */
static int ChooseDisposition()
{
    if (IsSelected(entryState.entryName) && !(entryState.flags & ENTRY_CONTINUED_FROM))
        return EXTRACT;
    return solidArchive ? DECODE_ONLY : SKIP;
}

/*
 * Handles the entry whose header was just read, its packed data at the stream
 * position. Returns 1 when the entry was skipped and its packed data is still
 * to be passed over, 0 when the stream is where the next header is read.
 */
static int HandleEntry()
{
    int disposition = ChooseDisposition();
    if (disposition == SKIP)
        return 1;
    if ((entryState.flags & ENTRY_ENCRYPTED) && !passwordBuffer[0])
        coreHost->askForPassword();
    int write = disposition == EXTRACT;
    if (entryState.unpackVersion != UNPACK_VERSION) {
        write = 0;
        exitStatus = EXIT_NOT_EXTRACTED;
    }
    if (IsVolumeLabelAttribute(entryState.attributes))
        return 0;
    if (IsDirectoryAttribute(entryState.attributes)) {
        /* created even when the version was refused: a folder has no data */
        if (disposition == EXTRACT && PrepareOutputPath())
            coreHost->createFolder(outputPath, entryState.attributes);
        return 0;
    }
    if (write && !PrepareOutputPath())
        write = 0;
    if (write)
        write = CreateOutput();
    if (!write) {
        if (!solidArchive)
            return 1;
        disposition = DECODE_ONLY;
    }
    UnpackCurrentEntry(disposition, disposition == DECODE_ONLY || write == CREATED_NOTHING);
    return 0;
}

/*
 * Walks every entry from the first block after the main header to the end of
 * the last volume, writing the selected ones under destinationFolder. Failures
 * that do not end the run are left in exitStatus.
 */
void ExtractFiles()
{
    SeekStream(ArchiveStream, archiveOffset + MARKER_SIZE + mainHeader.headerSize, SEEK_FROM_START);
    packedStream.continuesInNextVolume = 0;
    for (;;) {
        int32_t n = ReadFileHeader();
        if (n <= 0 && !packedStream.continuesInNextVolume)
            return;
        if (n > 0) {
            NormaliseAttributes();
            OemToCharA(entryState.entryName, entryState.entryName);
        }
        if ((entryState.flags & ENTRY_CONTINUED_FROM) && solidArchive)
            return;
        if (n <= 0)
            OpenNextVolume();
        packedStream.continuesInNextVolume = (entryState.flags & ENTRY_CONTINUES) != 0;
        SeekStream(ArchiveStream, entryState.nextBlockPos - (int32_t)entryState.packedSize, SEEK_FROM_START);
        packedStream.outputMode = OUTPUT_FILE;
        int skipped = HandleEntry();
        if (!ArchiveStream)
            FatalExit(MESSAGE_NONE, EXIT_DAMAGED);
        if (skipped)
            SeekStream(ArchiveStream, entryState.nextBlockPos, SEEK_FROM_START);
    }
}
