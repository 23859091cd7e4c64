/*
 * Test stand-ins for FatalExit, OpenNamedDialog and AskForPassword: they
 * record what the core asked for, so tests can check it.
 */
#ifndef QEL_TESTS_SUPPORT_TEST_HOST_H
#define QEL_TESTS_SUPPORT_TEST_HOST_H

#include <functional>
#include <string>
#include <vector>

struct TestHost {
    std::vector<std::string> dialogs;   /* names of the named dialogs opened */
    int dialogResult = 1;               /* what OpenNamedDialog returns */
    std::vector<std::string> passwordAnswers; /* answers, one per request; empty = cancel */
    int passwordRequests = 0;
    std::function<void(const std::string &)> onDialog; /* runs when a named dialog opens */
    std::function<void()> onPassword;                  /* runs when the password is asked for */
};

extern TestHost testHost;

/* Clears the record and the core's run state (call at the start of a test). */
void ResetTestHost();

#endif
