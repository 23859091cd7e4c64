/*
 * The destination folder, decided in one place: every way to it (the
 * script's SetDestination, a folder typed or chosen, the command line's
 * /D=, the start of an extraction) goes through CheckDestination.
 */
#ifndef QEL_EXTRACT_DESTINATION_H
#define QEL_EXTRACT_DESTINATION_H

/* What CheckDestination is to ask of a folder besides its form. */
enum {
    DESTINATION_FORM = 0,     /* only its form and length */
    DESTINATION_FULL = 1,     /* it must begin at a root */
    DESTINATION_WRITABLE = 2, /* a file can be made in it, or where it would be made */
    DESTINATION_FROM_USER = DESTINATION_FULL | DESTINATION_WRITABLE,
};

/* The verdict, and the message that tells the user why a folder is refused. */
enum {
    DESTINATION_TAKEN = 0,
    DESTINATION_TOO_LONG = 1,
    DESTINATION_RELATIVE = 2,
    DESTINATION_UNWRITABLE = 3,
};

/*
 * Puts folder in the destination's form in out (PATH_SIZE bytes; folder
 * and out may be the same): slashes become backslashes, and a backslash
 * ends it unless it is empty (the current folder) or ends in one or in a
 * colon. Then makes the checks asked for. Returns DESTINATION_TAKEN, or
 * why the folder is refused (out then holds nothing of use).
 */
int CheckDestination(const char *folder, int checks, char *out);

/* The named message of a refusal (run/messages.h). */
const char *DestinationMessage(int verdict);

#endif
