/*
 * Failures of single entries during an extraction. Each records its status,
 * shows its message unless the user asked for no more of its kind during
 * this extraction, and stops the installation with that status when the
 * user chose to stop.
 */
#ifndef QEL_EXTRACT_FAILURES_H
#define QEL_EXTRACT_FAILURES_H

enum FailureKind {
    FAILURE_CANNOT_CREATE, /* status 1 */
    FAILURE_WRITE,         /* status 5; a message that cannot be shown ends the run */
    FAILURE_CRC,           /* status 3 */
    FAILURE_UNSAFE_NAME,   /* status 1 */
    FAILURE_PATH_TOO_LONG, /* status 1 */
    FAILURE_KINDS,
};

/* Every kind shows its message again (at the start of an extraction). */
void StartFailureReports();

/* Reports a failure of the current entry. Returns the user's answer
   (ANSWER_GO_ON, or ANSWER_RETRY for a write), ANSWER_GO_ON without asking
   once the user asked for no more messages of this kind. */
int ReportEntryFailure(int kind);

/* The same for a failed write of the current entry (the packed stream's
   reportWriteFailure). */
int ReportWriteFailure();

#endif
