/*
 * A test's answer to every wait of a dialog through the headless driver:
 * HeadlessSetHandler(RunStep, &step) calls step with the waiting dialog.
 */
#ifndef QEL_TESTS_SUPPORT_HEADLESS_STEP_H
#define QEL_TESTS_SUPPORT_HEADLESS_STEP_H

#include <functional>
#include <string>

#include "platform/linux/headless.h"

using Step = std::function<int(HWND)>;

inline int RunStep(HWND dialog, void *context)
{
    return (*static_cast<Step *>(context))(dialog);
}

inline std::string TextOf(HWND window)
{
    char text[1024] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

#endif
