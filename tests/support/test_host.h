/*
 * The tests' host of the core: it records the messages and password
 * requests the core makes, so tests can check them, and ends fatal runs at
 * once (fatal paths are tested in death tests).
 */
#ifndef QEL_TESTS_SUPPORT_TEST_HOST_H
#define QEL_TESTS_SUPPORT_TEST_HOST_H

#include <functional>
#include <string>
#include <vector>

#include "unpack/lz_decoder.h"

struct TestHost {
    std::vector<std::string> dialogs;   /* names of the named dialogs opened */
    int dialogResult = 1;               /* what OpenNamedDialog returns */
    std::vector<std::string> passwordAnswers; /* answers, one per request; empty = cancel */
    int passwordRequests = 0;
    std::vector<std::string> entries; /* "outcome path" for each entry done (ENTRY_*) */
    std::function<void(const std::string &)> onDialog; /* runs when a named dialog opens */
    std::function<void()> onPassword;                  /* runs when the password is asked for */
};

extern TestHost testHost;

/* Clears the record and makes the core write files (call at the start of a test). */
void ResetTestHost();

/* Makes the core check entries without creating anything, as qel t does. */
void UseCheckingTestHost();

/* Offers the decoder a faster audio routine (null: the plain loop). */
void UseTestAudioRun(AudioRunRoutine *routine);

#endif
