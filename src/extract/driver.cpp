#include "extract/extract.h"

#include <string.h>

#include "archive/entry.h"
#include "archive/headers.h"
#include "archive/stream.h"
#include "archive/volume.h"
#include "extract/masks.h"
#include "extract/password.h"
#include "extract/paths.h"
#include "extract/space.h"
#include "integrity/cipher.h"
#include "extract/failures.h"
#include "run/fatal.h"
#include "run/host.h"
#include "run/run_state.h"
#include "unpack/lz_decoder.h"
#include "unpack/packed_stream.h"

enum Disposition { SKIP, EXTRACT, DECODE_ONLY };

/* What HandleEntry leaves to the walk. */
enum Handled {
    ENTRY_DONE,      /* the stream is where the next header is read */
    ENTRY_PASS_OVER, /* the entry's packed data is still to be passed over */
    ENTRY_AGAIN,     /* read the entry again, with a new password */
};

static char outputPath[PATH_SIZE];
/* Where the current entry's first part begins: its volume and header. */
static char entryVolume[PATH_SIZE];
static ArchivePos entryHeaderPos;

/*
 * Builds outputPath for an entry that will be created. Returns 0 after
 * refusing the entry: a name that would leave the destination folder or
 * that no system can hold safely, or a path that does not fit.
 */
static int PrepareOutputPath()
{
    int built = BuildOutputPath(outputPath, destinationFolder, entryState.entryName);
    if (built == OUTPUT_PATH_UNSAFE) {
        errno = EINVAL;
        ReportEntryFailure(FAILURE_UNSAFE_NAME);
        return 0;
    }
    if (built == OUTPUT_PATH_TOO_LONG) {
        ReportEntryFailure(FAILURE_PATH_TOO_LONG);
        return 0;
    }
    return 1;
}

/* A link met below the destination is refused as an unsafe name. */
static void ReportCreateFailure()
{
    ReportEntryFailure(errno == ELOOP ? FAILURE_UNSAFE_NAME : FAILURE_CANNOT_CREATE);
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
        ReportCreateFailure();
    return created;
}

/* The checked file takes its real name, with its date, time and attributes;
   the driver keeps no stream afterwards. */
static void KeepOutputFile()
{
    FILE *file = OutputStream;
    OutputStream = 0;
    int kept = PlatformKeepEntryFile(file, entryState.fileTime, entryState.attributes);
    if (kept)
        coreHost->entryDone(outputPath, kept == 2 ? ENTRY_REPLACED : ENTRY_WRITTEN);
    else
        ReportEntryFailure(errno == ENOSPC || errno == EIO ? FAILURE_WRITE : FAILURE_CANNOT_CREATE);
}

/*
 * Sends the current entry's packed data through the cipher and the decoder
 * (or the stored copy) into OutputStream or nowhere, checks its CRC and
 * keeps the file only when it is intact. Afterwards the stream is at the
 * next block of the entry's last part. Returns ENTRY_AGAIN when a wrong
 * password was replaced and the entry is to be read again, else ENTRY_DONE.
 */
static int UnpackCurrentEntry(int disposition, int discard)
{
    int proving = (entryState.flags & ENTRY_ENCRYPTED) && PasswordUnproved();
    packedStream.dataCrc = 0xFFFFFFFFu;
    packedStream.encrypted = 0;
    if (entryState.flags & ENTRY_ENCRYPTED) {
        packedStream.encrypted = entryState.unpackVersion;
        SetCipherKey(passwordBuffer);
    }
    packedStream.packedLeft = entryState.firstData;
    packedStream.packedAfter = entryState.packedSize - entryState.firstData;
    packedStream.openNextBlock = NextDataBlock;
    packedStream.unpackedSize = entryState.unpackedSize;
    packedStream.input = ArchiveStream;
    packedStream.openNextVolume = OpenNextVolume;
    packedStream.reportWriteFailure = ReportWriteFailure;
    packedStream.output = OutputStream;
    packedStream.outputMode = discard ? OUTPUT_DISCARD : OUTPUT_FILE;
    packedStream.outputLeft = entryState.unpackedSize;
    packedStream.writeFailed = 0;
    /* an entry decoded only for the stream still proves a new password */
    packedStream.skipCrc = disposition == DECODE_ONLY && !proving;
    if (entryState.method == METHOD_STORED)
        CopyStoredEntry();
    else
        UnpackEntry(UnpackWindow, entryState.flags & ENTRY_SOLID);
    SeekStream(ArchiveStream, entryState.nextBlockPos, SEEK_FROM_START);
    packedStream.outputMode = OUTPUT_FILE;
    /* what the data gave, all the size says and of that CRC */
    int intact = packedStream.dataCrc == ~entryState.fileCrc && packedStream.outputLeft == 0;
    if (proving) {
        /* a solid stream cannot go back to where the entry began */
        int again = CheckPassword(intact, !(entryState.flags & ENTRY_SOLID));
        if (!intact) {
            if (!discard)
                DropOutputFile();
            return again ? ENTRY_AGAIN : ENTRY_DONE;
        }
    }
    if (disposition == EXTRACT && !intact)
        ReportEntryFailure(FAILURE_CRC);
    if (discard)
        return ENTRY_DONE;
    if (intact && !packedStream.writeFailed)
        KeepOutputFile();
    else
        DropOutputFile();
    return ENTRY_DONE;
}

/* Extract, decode only, or skip: a continued part is never extracted alone,
   and a solid archive decodes what it does not extract. */
static int ChooseDisposition()
{
    if (!(entryState.flags & ENTRY_CONTINUED_FROM) &&
        (coreHost->selectEntry ? coreHost->selectEntry(entryState.entryName) : IsSelected(entryState.entryName)))
        return EXTRACT;
    return solidArchive ? DECODE_ONLY : SKIP;
}

/* Handles the entry whose header was just read, its packed data at the
   stream position; returns what is left to the walk (Handled). */
static int HandleEntry()
{
    int disposition = ChooseDisposition();
    if (disposition == SKIP)
        return ENTRY_PASS_OVER;
    int deciphered = !(entryState.flags & ENTRY_ENCRYPTED) || EntryPasswordReady();
    int write = disposition == EXTRACT;
    int unknown = entryState.unpackVersion != UNPACK_VERSION;
    if (unknown) {
        write = 0;
        SetFailureStatus(EXIT_NOT_EXTRACTED);
    }
    /* Labels and folders are passed over by their blocks: whatever data
       one claims is neither read nor taken for the next header. */
    if (IsVolumeLabelAttribute(entryState.attributes))
        return ENTRY_PASS_OVER;
    if (IsDirectoryAttribute(entryState.attributes)) {
        /* created even when the version was refused: a folder has no data */
        if (disposition == EXTRACT && PrepareOutputPath() &&
            coreHost->createFolder(outputPath, entryState.attributes) != 0) {
            if (errno == ELOOP)
                ReportCreateFailure();
            else
                SetFailureStatus(EXIT_NOT_EXTRACTED);
        }
        return ENTRY_PASS_OVER;
    }
    if (!deciphered) {
        if (write)
            SkipEncryptedEntry();
        return ENTRY_PASS_OVER;
    }
    /* said, not only counted: a newer writer's file is left out (the
       message of a file not created says so too) */
    if (unknown && disposition == EXTRACT)
        ReportEntryFailure(FAILURE_CANNOT_CREATE);
    if (write && !PrepareOutputPath())
        write = 0;
    if (write)
        write = CreateOutput();
    if (!write) {
        if (!solidArchive)
            return ENTRY_PASS_OVER;
        disposition = DECODE_ONLY;
    }
    return UnpackCurrentEntry(disposition, disposition == DECODE_ONLY || write == CREATED_NOTHING);
}

/* Goes back to the header of the current entry's first part, in the volume
   it begins in. */
static void RewindToEntry()
{
    if (strcmp(modulePath, entryVolume) != 0) {
        CloseStream(ArchiveStream);
        ArchiveStream = 0;
        memcpy(modulePath, entryVolume, PATH_SIZE);
        ArchiveStream = PlatformOpenFile(modulePath, "rb");
        if (!ArchiveStream || !LocateArchive())
            FatalExit(MESSAGE_NONE, EXIT_NO_VOLUME);
    }
    SeekStream(ArchiveStream, entryHeaderPos, SEEK_FROM_START);
    packedStream.continuesInNextVolume = 0;
}

/* The stream position of the entry's packed data. */
static ArchivePos EntryDataPos()
{
    return entryState.nextBlockPos - (ArchivePos)entryState.packedSize;
}

/* Walks every entry from the first block after the main header to the end
   of the last volume. */
static void WalkEntries()
{
    SeekStream(ArchiveStream, archiveOffset + MARKER_SIZE + mainHeader.headerSize, SEEK_FROM_START);
    packedStream.continuesInNextVolume = 0;
    for (;;) {
        int32_t n = ReadFileHeader();
        if (n <= 0 && !packedStream.continuesInNextVolume)
            return;
        if (n > 0)
            NormaliseAttributes();
        if ((entryState.flags & ENTRY_CONTINUED_FROM) && solidArchive)
            return;
        if (n <= 0)
            OpenNextVolume();
        if (!(entryState.flags & ENTRY_CONTINUED_FROM)) {
            memcpy(entryVolume, modulePath, PATH_SIZE);
            entryHeaderPos = entryState.blockStart;
        }
        packedStream.continuesInNextVolume = (entryState.flags & ENTRY_CONTINUES) != 0;
        SeekStream(ArchiveStream, EntryDataPos(), SEEK_FROM_START);
        packedStream.outputMode = OUTPUT_FILE;
        int handled = HandleEntry();
        if (!ArchiveStream)
            DamagedExit(MESSAGE_NONE);
        /* the installation is being stopped: after this entry, nothing more */
        if (quitting)
            return;
        if (handled == ENTRY_PASS_OVER)
            SeekStream(ArchiveStream, entryState.nextBlockPos, SEEK_FROM_START);
        else if (handled == ENTRY_AGAIN)
            RewindToEntry();
    }
}

int ExtractFiles()
{
    int before = exitStatus;
    exitStatus = 0;
    StartFailureReports();
    StartPasswordChecks();
    CheckFreeSpace();
    WalkEntries();
    int whole = exitStatus == 0;
    /* damage found before stays, whatever this extraction did */
    if (whole || before == EXIT_DAMAGED)
        exitStatus = before;
    return whole;
}
