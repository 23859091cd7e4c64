/*
 * Names of the program's own dialogs (templates in resources/), the one place
 * that names them. Scripts can give these dialogs blocks of their own.
 */
#ifndef QEL_SHELL_MESSAGES_H
#define QEL_SHELL_MESSAGES_H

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

#endif
