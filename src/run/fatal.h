/*
 * The end of every unrecoverable failure, and the exit codes a caller sees.
 */
#ifndef QEL_RUN_FATAL_H
#define QEL_RUN_FATAL_H

#include "platform/platform.h"

enum ExitCode {
    EXIT_OK = 0,
    EXIT_NOT_EXTRACTED = 1,
    EXIT_DAMAGED = 2,
    EXIT_CRC_ERROR = 3,
    EXIT_WRITE_ERROR = 5,
    EXIT_CANNOT_OPEN_SELF = 6,
    EXIT_NO_VOLUME = 7,
    EXIT_OUT_OF_MEMORY = 8,
    EXIT_NO_SYSTEM_LIBRARY = PLATFORM_EXIT_NO_LIBRARY, /* Windows: a system library or routine the module needs is missing */
    EXIT_NO_ANSWER = 254, /* an unattended run met a dialog it cannot answer */
    EXIT_ABORTED = 255,
};

enum {
    MESSAGE_NONE = -1,
    MESSAGE_CLOSE_FAILED = 6, /* shows nothing */
    MESSAGE_OUT_OF_MEMORY = 8,
    /* Ends of a volume change that no dialog reports: each says which
       volume, and why the run cannot go on with it. */
    MESSAGE_NO_VOLUME_NAME = 71,  /* the path leaves no room for the next name */
    MESSAGE_NOT_A_VOLUME = 72,    /* a wrong file, and its dialog cannot be shown */
    MESSAGE_NO_CONTINUATION = 73, /* the next volume holds no file header */
    MESSAGE_DAMAGED_VOLUME = 74,  /* the next volume is damaged, and its dialog cannot be shown */
    MESSAGE_DAMAGED_ARCHIVE = 75, /* the installer's own archive is damaged or cut: nothing can be trusted */
    MESSAGE_END_DETAIL = 76,      /* the run's end detail (run/run_log.h) says why */
};

/* What ReleaseRun lets go of. */
enum {
    RELEASE_BUFFERS = 1,
    RELEASE_STREAMS = 2,
};

/*
 * The release of what the core holds (streams, the file being written, the
 * buffers), which lives above this layer: the core's reset points this at
 * its routine. Until then a fatal end only wipes the password.
 */
extern void (*releaseRun)(int what);

/* Has the host show the message (8: out of memory; 71 to 73: the volume
   named in modulePath), releases the run (streams closed, so written data
   reaches the disk), lets the host do its last act and ends the process
   with exitCode. */
[[noreturn]] void FatalExit(int messageNumber, int exitCode);

/*
 * Damage in the archive, decided in one place: the run's status becomes 2
 * and the user is told. ReportDamage is for damage the walk can go on
 * after (the message is one of the host's named messages: HeaderError,
 * TruncatedArchive); DamagedExit for damage it cannot, which ends the run
 * with code 2 after the message of that number (MESSAGE_NONE: none).
 */
void ReportDamage(const char *message);

/* Set while the archive is only measured: damage then shows no message
   (the extraction that follows meets it again and reports it). */
extern int damageQuiet;
[[noreturn]] void DamagedExit(int messageNumber);

/* The run cannot write what it must before its first change (a folder
   another installation holds): the parts (a null ends
   them, together at most 500 characters) become the run's end detail,
   which the host shows (MESSAGE_END_DETAIL) and the line on standard
   error ends with; the run ends with status 5. */
[[noreturn]] void WriteErrorExit(const char *const *parts);

/* The run's status after a failure of that status (1, 3, 5): the last
   failure's, but damage found in the archive stays (2, whatever else
   failed with it). */
void SetFailureStatus(int status);

#endif
