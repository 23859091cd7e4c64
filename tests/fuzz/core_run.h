/*
 * The fuzz targets' host of the core and the installer's sequence on an
 * archive: locate it, check its integrity record, load the script from its
 * comment, extract every entry into a fresh folder. The host answers every
 * message as a user who goes on would, gives a password once, and ends a
 * run that the core ends (FatalExit) by returning to the caller. Every file
 * and folder the core creates is checked to lie in the destination.
 */
#ifndef QEL_TESTS_FUZZ_CORE_RUN_H
#define QEL_TESTS_FUZZ_CORE_RUN_H

#include <string>

namespace fuzz {

struct CoreOutcome {
    int located = 0;     /* LocateArchive's result */
    int intact = 0;      /* VolumeIntact's */
    int whole = 0;       /* ExtractFiles wrote every selected entry */
    int status = 0;      /* the run's status (exitStatus), or the fatal exit code */
    int fatal = 0;       /* the core ended the run (FatalExit) */
    int damaged = 0;     /* header-error and truncated-archive messages */
    int messages = 0;    /* every message shown */
    int passwords = 0;   /* password requests */

    /* Everything the installer would call a good run: nothing damaged,
       every entry written. */
    bool Clean() const { return located && intact && whole && !fatal && status == 0 && damaged == 0; }
};

struct CoreRunOptions {
    const char *password = ""; /* given at the first request; empty declines */
    bool loadScript = true;    /* the comment read as the module reads its script */
};

/*
 * Runs the installer's sequence on the archive whose first volume is the
 * host path first, extracting into the folder dest (made empty first).
 * Afterwards nothing of the run stays open or allocated.
 */
CoreOutcome RunInstallerCore(const std::string &first, const std::string &dest, const CoreRunOptions &options);

} // namespace fuzz

#endif
