#include "extract/password.h"

#include "archive/entry.h"
#include "run/fatal.h"
#include "run/host.h"
#include "run/run_state.h"

enum {
    PASSWORD_NONE,
    PASSWORD_UNPROVED,
    PASSWORD_PROVED,
    PASSWORD_SKIP, /* declined: encrypted entries are skipped (status 1) */
    PASSWORD_FAILED, /* wrong, and nobody to ask: skipped with status 3 */
};

static int passwordState;

void StartPasswordChecks()
{
    passwordState = passwordBuffer[0] ? PASSWORD_UNPROVED : PASSWORD_NONE;
}

/* Asks for a password; afterWrong when one was given and failed: nobody
   to ask again then means a wrong password (3), nobody to ask at all none
   given (1). */
static void AskForPassword(int afterWrong)
{
    int answer = coreHost->askForPassword();
    if (answer == PASSWORD_GIVEN && passwordBuffer[0])
        passwordState = PASSWORD_UNPROVED;
    else if (answer == PASSWORD_UNAVAILABLE && afterWrong)
        passwordState = PASSWORD_FAILED;
    else
        passwordState = PASSWORD_SKIP;
}

/* The status of an encrypted entry that is skipped. */
static int SkippedStatus()
{
    return passwordState == PASSWORD_FAILED ? EXIT_CRC_ERROR : EXIT_NOT_EXTRACTED;
}

int EntryPasswordReady()
{
    if (passwordState == PASSWORD_NONE)
        AskForPassword(0);
    return passwordState == PASSWORD_UNPROVED || passwordState == PASSWORD_PROVED;
}

void SkipEncryptedEntry()
{
    SetFailureStatus(SkippedStatus());
    coreHost->entryDone(entryState.entryName, ENTRY_SKIPPED);
}

int PasswordUnproved()
{
    return passwordState == PASSWORD_UNPROVED;
}

int CheckPassword(int intact, int canRetry)
{
    if (intact) {
        passwordState = PASSWORD_PROVED;
        return 0;
    }
    coreHost->showMessage(DIALOG_WRONG_PASSWORD);
    WipePassword();
    if (canRetry)
        AskForPassword(1);
    else
        passwordState = PASSWORD_FAILED;
    if (passwordState == PASSWORD_UNPROVED)
        return 1;
    SetFailureStatus(SkippedStatus());
    return 0;
}
