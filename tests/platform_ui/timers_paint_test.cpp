// Timers, idle notification and painting with the control-colour messages.
#include <gtest/gtest.h>

#include <vector>

#include "platform/linux/headless.h"
#include "test_ids.h"

namespace {

// Runs dialogs on the headless driver and checks when timer ticks, idle messages and control
// painting reach the window procedures. The fixture resets the driver and the shared state and
// colours, then creates the owner window. A test installs a handler and calls DialogBoxParamA,
// whose modal loop runs until something calls EndDialog. The window procedures record into the
// globals and handlers use the context pointer, so results can be checked inside the loop or after
// it returns.
struct MainState {
    std::vector<DWORD> ticks;
    int idles = 0;
    // Starts at 99 because the expected value is 0: an idle message that never came cannot pass.
    WPARAM idleWParam = 99;
    LPARAM idleDialog = 0;
    HWND dialog = nullptr;
    int stopAfter = 3;
};
MainState state;

LRESULT MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER) {
        state.ticks.push_back(GetTickCount());
        // Tested after the push, so the count is at least 1 here and a stopAfter of 0 never
        // matches.
        if (static_cast<int>(state.ticks.size()) == state.stopAfter) {
            EXPECT_TRUE(KillTimer(window, wParam));
            EndDialog(state.dialog, 1);
        }
        return 1;
    }
    if (message == WM_ENTERIDLE) {
        state.idles++;
        state.idleWParam = wParam;
        state.idleDialog = lParam;
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

// What ColourDialog hands out; a test may change the text colour between two paints.
struct Colours {
    COLORREF text = RGB(255, 0, 0);
    HBRUSH brush = nullptr;
};
Colours colours;

INT_PTR CALLBACK ColourDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        state.dialog = dialog;
        return TRUE;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLOREDIT:
        // For these messages lParam is the window being painted, so one control can be singled
        // out.
        if (reinterpret_cast<HWND>(lParam) == GetDlgItem(dialog, IDC_AGREE))
            return 0; // left to the system's colours
        SetTextColor(reinterpret_cast<HDC>(wParam), colours.text);
        SetBkColor(reinterpret_cast<HDC>(wParam), RGB(0, 0, 255));
        // Colour messages return the brush directly as the dialog procedure's result, not through
        // a message result slot.
        return reinterpret_cast<INT_PTR>(colours.brush);
    default:
        return FALSE;
    }
}

int Nothing(HWND, void *)
{
    return 0;
}

class TimersPaintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HeadlessReset();
        state = MainState();
        colours = Colours();
        // Must follow the reset of colours, which sets the brush back to null.
        colours.brush = CreateSolidBrush(RGB(0, 0, 255));
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = MainProc;
        windowClass.lpszClassName = "Main";
        RegisterClassA(&windowClass);
        // Owns the dialogs, which is why it receives WM_ENTERIDLE and why GetParent(dialog) finds
        // the timer's window.
        main = CreateWindowExA(0, "Main", "", WS_OVERLAPPEDWINDOW, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(main, nullptr);
    }
    HWND main = nullptr;
};

TEST_F(TimersPaintTest, TimerTicksFromTheModalLoopUntilKilled)
{
    HeadlessSetHandler(Nothing, nullptr); // the driver waits: virtual time runs to each tick
    ASSERT_EQ(SetTimer(main, 5, 200, nullptr), 5u);
    DWORD start = GetTickCount();
    EXPECT_EQ(DialogBoxParamA(nullptr, "Form", main, ColourDialog, 0), 1);
    ASSERT_EQ(state.ticks.size(), 3u);
    // Virtual time makes exact values possible: the ticks fall at start + 200, + 400 and + 600.
    EXPECT_EQ(state.ticks[0] - start, 200u);
    EXPECT_EQ(state.ticks[2] - state.ticks[1], 200u);
    // MainProc already killed the timer on the third tick, so there is nothing left to kill.
    EXPECT_FALSE(KillTimer(main, 5));
    EXPECT_GE(state.idles, 3);
    EXPECT_EQ(state.idleWParam, 0u);
    EXPECT_EQ(state.idleDialog, reinterpret_cast<LPARAM>(state.dialog));
}

TEST_F(TimersPaintTest, NoTickWhileBusyAndElapsedPeriodsComeAsOne)
{
    struct Seen {
        size_t ticks = 99;
    } seen;
    SetTimer(main, 1, 100, nullptr);
    // Ten periods of 100 pass here, yet the loop later delivers a single tick.
    HeadlessAdvanceClock(1000); // the thread is busy: nothing is delivered
    EXPECT_TRUE(state.ticks.empty());
    HeadlessSetHandler(
        [](HWND dialog, void *context) {
            static_cast<Seen *>(context)->ticks = state.ticks.size();
            KillTimer(GetParent(dialog), 1);
            HeadlessKey(dialog, VK_ESCAPE);
            return 1;
        },
        &seen);
    // Leaves the ending to the handler: this dialog's procedure never sets state.dialog, so
    // MainProc must not try to end it.
    state.stopAfter = 0;
    DialogBoxParamA(nullptr, "Form", main, [](HWND d, UINT m, WPARAM w, LPARAM) -> INT_PTR {
        if (m == WM_COMMAND && LOWORD(w) == IDCANCEL)
            EndDialog(d, 0);
        return m == WM_INITDIALOG;
    }, 0);
    EXPECT_EQ(seen.ticks, 1u);
}

TEST_F(TimersPaintTest, RedrawAsksTheDialogForColoursAndKeepsThem)
{
    struct Case {
        int id;
        UINT message;
    };
    const Case cases[] = {{IDC_TEXT, WM_CTLCOLORSTATIC}, {IDC_TRI, WM_CTLCOLORSTATIC},
                          {IDC_FRAME, WM_CTLCOLORSTATIC}, {IDOK, WM_CTLCOLORBTN},
                          {IDC_NAME, WM_CTLCOLOREDIT}};
    HeadlessSetHandler(
        [](HWND d, void *context) -> int {
            // The context is a pointer to the whole array, so the 5 here and in the cast below
            // must match the number of cases.
            const auto &table = *static_cast<const Case(*)[5]>(context);
            for (const Case &c : table) {
                SCOPED_TRACE(c.id);
                HWND control = GetDlgItem(d, c.id);
                HeadlessColours got;
                EXPECT_TRUE(HeadlessGetColours(control, &got)); // painted when the dialog showed
                int before = got.paints;
                // A different colour for each control, such as RGB(103, 1, 2) for IDC_TEXT, so one
                // left from an earlier paint cannot match.
                colours.text = RGB(c.id, 1, 2);
                // RDW_UPDATENOW paints before the call returns, so the count can be checked
                // straight away.
                RedrawWindow(control, nullptr, nullptr, RDW_INVALIDATE | RDW_NOERASE | RDW_UPDATENOW);
                EXPECT_TRUE(HeadlessGetColours(control, &got));
                EXPECT_EQ(got.paints, before + 1);
                EXPECT_EQ(got.message, c.message);
                EXPECT_EQ(got.text, RGB(c.id, 1, 2));
                EXPECT_EQ(got.back, RGB(0, 0, 255));
                EXPECT_EQ(got.brush, colours.brush);
                EXPECT_EQ(got.brushColour, RGB(0, 0, 255));
            }
            HeadlessColours dialogColours, systemColours;
            EXPECT_TRUE(HeadlessGetColours(d, &dialogColours));
            EXPECT_EQ(dialogColours.message, static_cast<UINT>(WM_CTLCOLORDLG));
            EXPECT_TRUE(HeadlessGetColours(GetDlgItem(d, IDC_AGREE), &systemColours));
            // ColourDialog returned 0 for this control, so no brush is recorded and the default
            // black on grey stays.
            EXPECT_EQ(systemColours.brush, nullptr);
            EXPECT_EQ(systemColours.text, 0u);
            EXPECT_EQ(systemColours.back, 0xC0C0C0u);
            EndDialog(d, 0);
            return 1;
        },
        const_cast<Case(*)[5]>(&cases));
    DialogBoxParamA(nullptr, "Form", main, ColourDialog, 0);
}

TEST_F(TimersPaintTest, InvalidatedDialogPaintsAtOnceAndItsControlsFromTheLoop)
{
    struct Counts {
        int step = 0;
        int dialogBefore = 0, controlBefore = 0;
    } counts;
    HeadlessSetHandler(
        [](HWND d, void *context) {
            auto *c = static_cast<Counts *>(context);
            HeadlessColours dialog, control;
            HeadlessGetColours(d, &dialog);
            HeadlessGetColours(GetDlgItem(d, IDC_TEXT), &control);
            // The first call invalidates and returns to the loop; the second sees what the loop
            // painted in between.
            if (c->step++ == 0) {
                c->dialogBefore = dialog.paints;
                c->controlBefore = control.paints;
                InvalidateRect(d, nullptr, TRUE);
                UpdateWindow(d);
                HeadlessGetColours(d, &dialog);
                HeadlessGetColours(GetDlgItem(d, IDC_TEXT), &control);
                EXPECT_EQ(dialog.paints, c->dialogBefore + 1);
                EXPECT_EQ(control.paints, c->controlBefore); // not yet
                return 1;
            }
            EXPECT_EQ(control.paints, c->controlBefore + 1);
            EndDialog(d, 0);
            return 1;
        },
        &counts);
    DialogBoxParamA(nullptr, "Form", main, ColourDialog, 0);
    // Proves the second call took place, and with it the check that the control was painted.
    EXPECT_EQ(counts.step, 2);
}

} // namespace
