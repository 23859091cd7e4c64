/*
 * Gives the core a set of callbacks that work on the global testHost: messages, password requests
 * and finished entries are recorded there, and the answers are read from it. Two constant tables
 * differ only in whether output files and folders are created, and coreHost points to the one in
 * use.
 */
#include "support/test_host.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "extract/extract.h"
#include "run/fatal.h"
#include "run/host.h"
#include "run/run_state.h"

// Must stay above installed, whose initializer assigns to it: objects in one file are constructed
// in order of definition.
TestHost testHost;

/* Every message is recorded, then answered as the test says. */
static int RecordMessage(const char *name)
{
    testHost.dialogs.push_back(name);
    if (testHost.onDialog)
        testHost.onDialog(name);
    // Read after the callback, so onDialog can still choose the answer.
    return testHost.dialogResult;
}

static int AnswerPassword()
{
    size_t at = (size_t)testHost.passwordRequests++;
    if (testHost.onPassword)
        testHost.onPassword();
    // Checked after onPassword, which may therefore add the answer to this very request.
    if (at >= testHost.passwordAnswers.size())
        return PASSWORD_DECLINED;
    strncpy(passwordBuffer, testHost.passwordAnswers[at].c_str(), PASSWORD_SIZE - 1);
    passwordBuffer[PASSWORD_SIZE - 1] = 0;
    return PASSWORD_GIVEN;
}

static void ShowFatal(int messageNumber)
{
    if (messageNumber == MESSAGE_OUT_OF_MEMORY)
        RecordMessage(DIALOG_OUT_OF_MEMORY);
    else if (messageNumber != MESSAGE_NONE)
        fprintf(stderr, "fatal message %d\n", messageNumber);
}

/* Tests of fatal paths run in a death test: the exit code is the result. */
static void EndProcess(int exitCode)
{
    // _Exit does not flush stdio streams, so pending output would be lost without this.
    fflush(0);
    _Exit(exitCode);
}

static int CreateNothing(char *)
{
    return CREATED_NOTHING;
}

static int CreateNoFolder(char *, uint32_t)
{
    return 0;
}

static void ShowNoProgress(const char *)
{
}

static void RecordEntry(const char *path, int outcome)
{
    testHost.entries.push_back(std::to_string(outcome) + " " + path);
}

static const CoreHost writingHost = {
    RecordMessage, AnswerPassword, ShowFatal, EndProcess,
    CreateOutputFile, CreateFolderEntry, ShowNoProgress, RecordEntry, 0, 0, 0, 0,
};

static const CoreHost checkingHost = {
    RecordMessage, AnswerPassword, ShowFatal, EndProcess,
    CreateNothing, CreateNoFolder, ShowNoProgress, RecordEntry, 0, 0, 0, 0,
};

void ResetTestHost()
{
    testHost = TestHost();
    coreHost = &writingHost;
}

void UseCheckingTestHost()
{
    coreHost = &checkingHost;
}

void UseTestAudioRun(AudioRunRoutine *routine)
{
    static CoreHost withRoutine;
    // Copies the host in use, so choose that first; a later ResetTestHost or UseCheckingTestHost
    // drops the routine.
    withRoutine = *coreHost;
    withRoutine.decodeAudioRun = routine;
    coreHost = &withRoutine;
}

/* The core has a host before the first test runs. */
[[maybe_unused]] static const int installed = (ResetTestHost(), 1);
