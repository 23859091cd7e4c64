/*
 * What the installer core (archive walk, extraction, decoder, script) asks
 * of whoever hosts it. The installer module, the qel tool and the tests each
 * fill one CoreHost and point coreHost at it before the core runs; the core
 * calls nothing of its host's by name.
 *
 * A new host (a graphical front end, say) provides:
 *   - showMessage: tell the user about one of the named messages below (the
 *     current entry is in entryState, the current volume in modulePath) and
 *     return the answer (ANSWER_*), 0 when it cannot be shown, which ends
 *     the run where the core would have retried (a missing volume, a
 *     failed write);
 *   - askForPassword: fill passwordBuffer for the current entry and return
 *     PASSWORD_GIVEN, or PASSWORD_DECLINED when the user chose to go on
 *     without (encrypted entries are then skipped), or PASSWORD_UNAVAILABLE
 *     when there is nobody to ask;
 *   - showFatal and endProcess: the run is ending (FatalExit): show the
 *     message of that number while everything is intact; then, after the
 *     core has released the run, do the host's last act;
 *   - createOutput and createFolder: make what an entry becomes on disk
 *     (CreateOutputFile and CreateFolderEntry are the core's own forms; a
 *     host that only checks the archive creates nothing);
 *   - showProgress: a file entry is about to be written or checked;
 *   - showBytes: so many more packed bytes of the current entry have been
 *     read (the archive stream's position tells how far the walk is), for
 *     a progress display that moves within long entries; null for none;
 *   - entryDone: what became of an entry: written (or replacing a file),
 *     skipped for want of its password, or failed (ENTRY_FAILED plus the
 *     FailureKind of extract/failures.h), for a log;
 *   - decodeAudioRun: a faster decoder for runs of audio bytes, or null;
 *   - foldCrc: a faster UpdateCrc for the long checks (the data of every
 *     entry unpacked, a volume's integrity record), or null for UpdateCrc;
 *   - selectEntry: whether the entry of that name (the installer's form)
 *     is extracted, for a host that chooses by patterns of its own; null
 *     for the include and exclude masks (IsSelected).
 */
#ifndef QEL_RUN_HOST_H
#define QEL_RUN_HOST_H

#include <stdint.h>

#include "integrity/crc.h"
#include "run/messages.h"

struct BitWindow;

/*
 * A faster routine for runs of audio bytes a host may offer (the tool's is
 * DecodeAudioLanes; the installer module keeps the plain loop, which is
 * smaller). Arguments and result as DecodeAudioLanes: 0 leaves the run to
 * the plain loop.
 */
typedef int AudioRunRoutine(BitWindow *bits, uint8_t *to, uint32_t run, uint32_t *channel, int32_t *cross,
                            uint32_t *symbol, uint32_t *done);

/* What showMessage returns: the button that ended the message (the
   dialog's IDOK, IDCANCEL, IDRETRY), with ANSWER_QUIET when the user asked
   for no more messages of that kind during this extraction. */
enum {
    ANSWER_NONE = 0,  /* the message cannot be shown */
    ANSWER_GO_ON = 1, /* OK: go on (without the file) */
    ANSWER_STOP = 2,  /* Cancel: stop the installation */
    ANSWER_RETRY = 4, /* try the write again */
    ANSWER_BUTTONS = 0xFF,
    ANSWER_QUIET = 0x100,
};

/* What entryDone is told. */
enum { ENTRY_SKIPPED = 0, ENTRY_WRITTEN = 1, ENTRY_REPLACED = 2, ENTRY_FAILED = 3 };

/* What askForPassword returns. */
enum { PASSWORD_DECLINED = 0, PASSWORD_GIVEN = 1, PASSWORD_UNAVAILABLE = 2 };

/* What createOutput made of an entry. */
enum {
    CREATED_NONE = 0,    /* refused: errno says why */
    CREATED_FILE = 1,    /* OutputStream is open on the file */
    CREATED_NOTHING = 2, /* decode and check the entry, write nothing */
};

struct CoreHost {
    int (*showMessage)(const char *name);
    int (*askForPassword)();
    void (*showFatal)(int messageNumber);
    void (*endProcess)(int exitCode);
    int (*createOutput)(char *path);
    int (*createFolder)(char *path, uint32_t attributes);
    void (*showProgress)(const char *entryName);
    void (*entryDone)(const char *path, int outcome);
    AudioRunRoutine *decodeAudioRun;
    void (*showBytes)(uint32_t count);
    FoldCrcRoutine *foldCrc;
    int (*selectEntry)(const char *name);
};

extern const CoreHost *coreHost;

/* The CRC routine for the long checks: the host's, else UpdateCrc. */
static inline FoldCrcRoutine *LongCheckCrc()
{
    return coreHost->foldCrc ? coreHost->foldCrc : UpdateCrc;
}

#endif
