#include "support/test_host.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "archive/entry.h"
#include "extract/extract.h"
#include "shell/fatal.h"
#include "shell/run_state.h"
#include "ui/named_dialog.h"

TestHost testHost;

void ResetTestHost()
{
    testHost = TestHost();
}

/* Tests of fatal paths run in a death test: the exit code is the result. */
void FatalExit(int messageNumber, int exitCode)
{
    if (messageNumber == MESSAGE_OUT_OF_MEMORY)
        OpenNamedDialog("OutOfMemory");
    else if (messageNumber != MESSAGE_NONE)
        fprintf(stderr, "fatal message %d\n", messageNumber);
    ReleaseRun(RELEASE_BUFFERS | RELEASE_STREAMS);
    fflush(0);
    _Exit(exitCode);
}

int OpenNamedDialog(const char *name)
{
    testHost.dialogs.push_back(name);
    if (testHost.onDialog)
        testHost.onDialog(name);
    return testHost.dialogResult;
}

void AskForPassword()
{
    size_t at = (size_t)testHost.passwordRequests++;
    if (testHost.onPassword)
        testHost.onPassword();
    if (at < testHost.passwordAnswers.size()) {
        strncpy(passwordBuffer, testHost.passwordAnswers[at].c_str(), PASSWORD_SIZE - 1);
        passwordBuffer[PASSWORD_SIZE - 1] = 0;
    }
}
