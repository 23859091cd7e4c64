/*
 * Running the built qel binary on a pseudo-terminal, so that its terminal
 * prompts (passwords without echo, missing volumes) can be answered.
 */
#ifndef QEL_TESTS_TOOL_PTY_RUN_H
#define QEL_TESTS_TOOL_PTY_RUN_H

#include <functional>
#include <string>
#include <vector>

/* Wait until the output holds `expect` (counted from the end of the previous
   step's match), run `action` if any, then type `input`. */
struct PtyStep {
    PtyStep(std::string expect, std::string input, std::function<void()> action = {})
        : expect(std::move(expect)), input(std::move(input)), action(std::move(action))
    {
    }
    std::string expect;
    std::string input;
    std::function<void()> action;
};

struct PtyResult {
    int exitCode;       /* -1 when qel did not end normally */
    std::string out;    /* everything written to the terminal, echo included */
    bool stepsMet;      /* every expected text appeared */
};

/* Runs qel with args in dir on a new pseudo-terminal and plays the steps. */
PtyResult RunQelOnTerminal(const std::vector<std::string> &args, const std::string &dir,
                           const std::vector<PtyStep> &steps);

/* How often text occurs in within. */
int Count(const std::string &within, const std::string &text);

#endif
