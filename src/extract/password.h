/*
 * The password of an extraction: asked for at the first encrypted entry
 * that needs one, proved by that entry's check, asked for again when it
 * was wrong; declined, the encrypted entries are skipped.
 */
#ifndef QEL_EXTRACT_PASSWORD_H
#define QEL_EXTRACT_PASSWORD_H

/* A password set before the extraction (the script's, the tool's) is yet
   to be proved. */
void StartPasswordChecks();

/* Before an encrypted entry: 1 when a password is there to decipher it
   (asked for when none is), 0 when encrypted entries are skipped. */
int EntryPasswordReady();

/* Records the status of a selected encrypted entry that is skipped. */
void SkipEncryptedEntry();

/* 1 while the password has not yet been proved by an entry's check. */
int PasswordUnproved();

/*
 * After an encrypted entry was decoded with an unproved password: intact
 * proves it. Otherwise the password was wrong: the user is told, the
 * password wiped and asked for again. Returns 1 when the entry is to be
 * read again with the new password (only when canRetry), else 0.
 */
int CheckPassword(int intact, int canRetry);

#endif
