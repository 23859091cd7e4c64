/*
 * Turns the failure of one entry into a run status, a note to the host and, unless silenced, a
 * question to the user. Both tables are indexed by FailureKind and must keep its order. A quiet
 * flag holds until StartFailureReports clears it.
 */
#include "extract/failures.h"

#include <errno.h>
#include <stdint.h>
#include <string.h>

#include "archive/entry.h"
#include "run/fatal.h"
#include "run/host.h"
#include "run/run_state.h"

static const char *const failureMessages[FAILURE_KINDS] = {
    DIALOG_CANNOT_CREATE, DIALOG_WRITE_ERROR, DIALOG_CRC_ERROR, DIALOG_UNSAFE_NAME, DIALOG_PATH_TOO_LONG,
};
static const uint8_t failureStatus[FAILURE_KINDS] = {
    EXIT_NOT_EXTRACTED, EXIT_WRITE_ERROR, EXIT_CRC_ERROR, EXIT_NOT_EXTRACTED, EXIT_NOT_EXTRACTED,
};
static uint8_t failureQuiet[FAILURE_KINDS];

void StartFailureReports()
{
    memset(failureQuiet, 0, sizeof failureQuiet);
}

int ReportEntryFailure(int kind)
{
    // Status and host are told before the quiet test, so a silenced failure still counts.
    SetFailureStatus(failureStatus[kind]);
    coreHost->entryDone(entryState.entryName, ENTRY_FAILED + kind);
    if (failureQuiet[kind])
        return ANSWER_GO_ON;
    int reason = errno;
    int answer = coreHost->showMessage(failureMessages[kind]);
    // Showing the message may change errno; the failure's own reason is put back.
    errno = reason;
    if (answer & ANSWER_QUIET)
        failureQuiet[kind] = 1;
    answer &= ANSWER_BUTTONS;
    /* nobody can free the space a failed write needs: no silent loop */
    /* the status the run has now: damage found before stays */
    if (answer == ANSWER_STOP || (answer == ANSWER_NONE && kind == FAILURE_WRITE))
        FatalExit(MESSAGE_NONE, exitStatus);
    // A retry given together with the quiet bit counts as going on.
    if (answer == ANSWER_RETRY && kind == FAILURE_WRITE && !failureQuiet[kind])
        return ANSWER_RETRY;
    return ANSWER_GO_ON;
}

int ReportWriteFailure()
{
    return ReportEntryFailure(FAILURE_WRITE);
}
