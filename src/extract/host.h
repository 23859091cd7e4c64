/*
 * What the installer core (archive walk, extraction, decoder, script) asks
 * of whoever hosts it. The installer module, the qel tool and the tests each
 * fill one CoreHost and point coreHost at it before the core runs; the core
 * calls nothing of its host's by name.
 *
 * A new host (a graphical front end, say) provides:
 *   - showMessage: tell the user about one of the named messages below (the
 *     current entry is in entryState, the current volume in modulePath) and
 *     return 1 once answered, 0 when it cannot be shown, which ends the run
 *     where the core would have retried (a missing volume, a failed write);
 *   - askForPassword: fill passwordBuffer for the current entry, or leave it
 *     empty to go on without;
 *   - showFatal and endProcess: the run is ending (FatalExit): show the
 *     message of that number while everything is intact; then, after the
 *     core has released the run, do the host's last act;
 *   - createOutput and createFolder: make what an entry becomes on disk
 *     (CreateOutputFile and CreateFolderEntry are the core's own forms; a
 *     host that only checks the archive creates nothing);
 *   - showProgress: a file entry is about to be written or checked;
 *   - decodeAudioRun: a faster decoder for runs of audio bytes, or null.
 */
#ifndef QEL_EXTRACT_HOST_H
#define QEL_EXTRACT_HOST_H

#include <stdint.h>

#include "unpack/lz_decoder.h"

/* The messages the core may show, by the names of the module's dialogs. */
#define DIALOG_PASSWORD "Password"
#define DIALOG_OUT_OF_MEMORY "OutOfMemory"
#define DIALOG_WRITE_ERROR "WriteError"
#define DIALOG_HEADER_ERROR "HeaderError"
#define DIALOG_TRUNCATED "TruncatedArchive"
#define DIALOG_CANNOT_CREATE "CannotCreate"
#define DIALOG_CRC_ERROR "CrcError"
#define DIALOG_NOT_A_VOLUME "NotAVolume"
#define DIALOG_NEXT_VOLUME "NextVolume"
/* An entry whose name would leave the destination folder, or whose output
   path does not fit, is refused rather than written elsewhere or cut. */
#define DIALOG_UNSAFE_NAME "UnsafeName"
#define DIALOG_PATH_TOO_LONG "PathTooLong"

/* What createOutput made of an entry. */
enum {
    CREATED_NONE = 0,    /* refused: errno says why */
    CREATED_FILE = 1,    /* OutputStream is open on the file */
    CREATED_NOTHING = 2, /* decode and check the entry, write nothing */
};

struct CoreHost {
    int (*showMessage)(const char *name);
    void (*askForPassword)();
    void (*showFatal)(int messageNumber);
    void (*endProcess)(int exitCode);
    int (*createOutput)(char *path);
    void (*createFolder)(char *path, uint32_t attributes);
    void (*showProgress)(const char *entryName);
    AudioRunRoutine *decodeAudioRun;
};

extern const CoreHost *coreHost;

/* The core's own output: the file opened at path (made writable or its
   folders created when a first try fails), and a directory entry's folder
   with its parents. */
int CreateOutputFile(char *path);
void CreateFolderEntry(char *path, uint32_t attributes);

#endif
