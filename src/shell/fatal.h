/*
 * The end of every unrecoverable failure, and the exit codes a caller sees.
 */
#ifndef QEL_SHELL_FATAL_H
#define QEL_SHELL_FATAL_H

enum ExitCode {
    EXIT_OK = 0,
    EXIT_NOT_EXTRACTED = 1,
    EXIT_DAMAGED = 2,
    EXIT_CRC_ERROR = 3,
    EXIT_WRITE_ERROR = 5,
    EXIT_CANNOT_OPEN_SELF = 6,
    EXIT_NO_VOLUME = 7,
    EXIT_OUT_OF_MEMORY = 8,
    EXIT_ABORTED = 255,
};

enum {
    MESSAGE_NONE = -1,
    MESSAGE_CLOSE_FAILED = 6, /* shows nothing */
    MESSAGE_OUT_OF_MEMORY = 8,
};

/* Shows the message (8: the out-of-memory dialog), releases the run,
   destroys the main window and ends the process with exitCode. */
[[noreturn]] void FatalExit(int messageNumber, int exitCode);

#endif
