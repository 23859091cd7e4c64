/*
 * Runs the dialog template "Statements" without a display and checks the controls it produces.
 * DialogBoxParamA blocks until the dialog ends, so the checks happen in a handler called while it
 * is open: the first turn compares the controls and clicks two boxes, a later turn reads their
 * state and closes the dialog. Clicks come back through the dialog procedure into a shared list,
 * and the results are asserted after the dialog has ended.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/linux/headless.h"

namespace {

std::vector<int> clicked;

// A click arrives with the notification code in the high word of wParam and the control's id in
// the low word. Returning true for WM_INITDIALOG accepts the default focus.
INT_PTR CALLBACK Record(HWND, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED)
        clicked.push_back(LOWORD(wParam));
    return message == WM_INITDIALOG;
}

/* Each statement makes its class, style and text (a progress bar's class
   named by its header's macro too); the plain check box and
   the plain three-state box report a click but leave the state to the
   dialog, as their non-automatic kinds do. */
TEST(RcTemplates, StatementsMakeTheirControls)
{
    struct Case {
        int id;
        // The low bits of a button style are a number, not separate flags, so the whole field is
        // compared: an automatic check box (3) must not pass for a plain one (2).
        LONG_PTR typeMask, type;
        const char *text;
    };
    const Case cases[] = {
        {100, SS_TYPEMASK, SS_CENTER, "Centred"},
        {101, SS_TYPEMASK, SS_RIGHT, "Right"},
        {102, 0xF, BS_CHECKBOX, "Plain box"},
        {103, ES_PASSWORD, ES_PASSWORD, ""},
        {104, SS_TYPEMASK, SS_RIGHT, "Generic"},
        {105, 0xF, BS_3STATE, "Three"},
        {106, 0xF, BS_GROUPBOX, "Group"},
        {IDOK, 0xF, BS_DEFPUSHBUTTON, "OK"},
    };
    HeadlessReset();
    clicked.clear();
    std::vector<std::string> problems;
    // 9 is no button state, so the final checks fail if the second turn is never reached.
    UINT plainState = 9, threeState = 9;
    int turn = 0;
    std::function<int(HWND)> step = [&](HWND dialog) {
        if (turn++ == 0) {
            for (const Case &c : cases) {
                HWND control = GetDlgItem(dialog, c.id);
                char text[64] = "";
                GetWindowTextA(control, text, sizeof text);
                LONG_PTR style = GetWindowLongPtrA(control, GWL_STYLE);
                if (!control || (style & c.typeMask) != c.type || std::string(text) != c.text)
                    problems.push_back(std::to_string(c.id) + " style " + std::to_string(style) + " text " + text);
            }
            HWND bar = GetDlgItem(dialog, 107); // the progress bar's class, named by its macro
            SendMessageA(bar, PBM_SETPOS, 40, 0);
            if ((GetWindowLongPtrA(bar, GWL_STYLE) & PBS_SMOOTH) == 0 || SendMessageA(bar, PBM_GETPOS, 0, 0) != 40)
                problems.push_back("107 is no progress bar");
            return HeadlessClick(GetDlgItem(dialog, 102)) && HeadlessClick(GetDlgItem(dialog, 105)) ? 1 : 0;
        }
        plainState = IsDlgButtonChecked(dialog, 102);
        threeState = IsDlgButtonChecked(dialog, 105);
        EndDialog(dialog, IDOK);
        return 1;
    };
    // The handler is a plain function pointer, so the capturing lambda travels as its data pointer
    // and must stay alive until the handler is removed below.
    HeadlessSetHandler([](HWND dialog, void *data) { return (*static_cast<std::function<int(HWND)> *>(data))(dialog); },
                       &step);
    EXPECT_EQ(DialogBoxParamA(0, "Statements", 0, Record, 0), IDOK);
    HeadlessSetHandler(0, 0);
    EXPECT_TRUE(problems.empty()) << (problems.empty() ? "" : problems[0]);
    EXPECT_EQ(clicked, (std::vector<int>{102, 105}));
    EXPECT_EQ(plainState, (UINT)BST_UNCHECKED);
    EXPECT_EQ(threeState, (UINT)BST_UNCHECKED);
}

} // namespace
