// Modal dialogs from the generated templates: the loop, keys, nesting, controls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/linux/headless.h"
#include "platform/linux/window_system.h"
#include "test_ids.h"

namespace {

// What RecordingDialog has seen during a test, in order: "init" for the start of a dialog and
// "id/code" for a command.
struct Recorder {
    std::vector<std::string> events;
    LPARAM initParam = 0;
    std::function<void(HWND, int, int)> onCommand; // dialog, id, code
};
// The dialog procedure is a plain function and cannot reach the fixture, so SetUp points this at
// the fixture's own recorder before a test runs a dialog.
Recorder *recorder;

INT_PTR CALLBACK RecordingDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        recorder->initParam = lParam;
        recorder->events.push_back("init");
        return TRUE;
    }
    if (message == WM_COMMAND) {
        // The low word of wParam is the control's id and the high word the notification code: a
        // click on OK is "1/0", a change in the name field "100/768". The event is noted before
        // onCommand is called, so it is kept in order even if that handler ends the dialog or
        // opens another.
        recorder->events.push_back(std::to_string(LOWORD(wParam)) + "/" + std::to_string(HIWORD(wParam)));
        if (recorder->onCommand)
            recorder->onCommand(dialog, LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

// Runs a handler once per wait of the loop.
struct Steps {
    std::vector<std::function<void(HWND)>> steps;
    // Index of the step for the next wait. It belongs to the list and not to a dialog, so nested
    // dialogs go on through the same steps.
    size_t next = 0;
};

// Handler for HeadlessSetHandler, with a Steps object as its context. It gives 1 after running a
// step and 0 when none is left.
int RunStep(HWND dialog, void *context)
{
    auto *s = static_cast<Steps *>(context);
    if (s->next == s->steps.size())
        return 0;
    // The index moves on before the step runs. A step that opens a nested dialog can thus lead to
    // another call of this function, which takes the following step instead of repeating this one.
    s->steps[s->next++](dialog);
    return 1;
}

class DialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HeadlessReset();
        recorder = &rec;
        // The usual way out for a test that sets no handler of its own: OK ends the dialog with
        // 101 and Cancel with 102. The added 100 keeps these results apart from the bare ids and
        // from 0.
        rec.onCommand = [](HWND dialog, int id, int) {
            if (id == IDOK || id == IDCANCEL)
                EndDialog(dialog, 100 + id);
        };
        // The address of steps is registered, not its content, so a test can assign a new list
        // afterwards and the next dialog uses it.
        HeadlessSetHandler(RunStep, &steps);
    }
    // Runs a dialog to its end and returns the value given to EndDialog. Steps have to be in place
    // before the call, since it does not return until the dialog is over.
    INT_PTR Run(const char *name, HWND owner = nullptr, LPARAM param = 0)
    {
        return DialogBoxParamA(nullptr, name, owner, RecordingDialog, param);
    }
    Recorder rec;
    Steps steps;
};

TEST_F(DialogsTest, MissingTemplateGivesMinusOne)
{
    EXPECT_EQ(Run("NoSuchDialog"), -1);
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCEA(43), nullptr, RecordingDialog, 0), -1);
    // A template that is not found must fail before the dialog procedure is called, so not even
    // "init" is recorded.
    EXPECT_TRUE(rec.events.empty());
}

TEST_F(DialogsTest, KeysAndCloseBoxSendTheirCommands)
{
    struct Case {
        LPCSTR dialog;
        std::function<void(HWND)> act;
        // A result of 0 marks an action that sends its command but leaves the dialog open.
        INT_PTR result;
        const char *command;
    };
    // The template name is matched without regard to case, and a template can have a number
    // instead. In "Plain" the Enter key goes to the focused button 106, whose command the
    // fixture's handler does not answer with EndDialog.
    const Case cases[] = {
        {"form", [](HWND d) { HeadlessKey(d, VK_RETURN); }, 101, "1/0"},
        {"Form", [](HWND d) { HeadlessKey(d, VK_ESCAPE); }, 102, "2/0"},
        {"FORM", [](HWND d) { HeadlessClose(d); }, 102, "2/0"},
        {MAKEINTRESOURCEA(42), [](HWND d) { HeadlessKey(d, VK_RETURN); }, 101, "1/0"}, // no buttons: IDOK
        {"Plain", [](HWND d) { HeadlessKey(d, VK_RETURN); }, 0, "106/0"}, // the focused push button
        {"Form", [](HWND d) { HeadlessClick(GetDlgItem(d, IDOK)); }, 101, "1/0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.command);
        rec.events.clear();
        // The second step is reached only if the first left the dialog open. Its Escape then ends
        // the dialog with 102, which is the result expected for the case marked 0. Assigning a new
        // Steps also sets the index back to the start.
        steps = Steps{{c.act, [](HWND d) { HeadlessKey(d, VK_ESCAPE); }}};
        EXPECT_EQ(Run(c.dialog, nullptr, 77), c.result ? c.result : 102);
        // The parameter given to the dialog call arrives as lParam of WM_INITDIALOG.
        EXPECT_EQ(rec.initParam, 77);
        // The command is searched for instead of comparing the whole list, because focus
        // notifications of an edit field can be recorded as well.
        EXPECT_NE(std::find(rec.events.begin(), rec.events.end(), c.command), rec.events.end());
    }
}

TEST_F(DialogsTest, EnterPressesTheDefaultButtonAndIgnoresADisabledOne)
{
    // Replaces the fixture's handler, so that an OK or Cancel command would not end this dialog
    // and only the Show button gives the result 5.
    rec.onCommand = [](HWND dialog, int id, int) {
        if (id == IDC_SHOW)
            EndDialog(dialog, 5);
    };
    steps = Steps{{[](HWND d) {
        // make the Show button the default, then disable it: Enter does nothing
        SetWindowLongPtrA(GetDlgItem(d, IDC_SHOW), GWL_STYLE, WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON);
        EnableWindow(GetDlgItem(d, IDC_SHOW), FALSE);
        HeadlessKey(d, VK_RETURN);
    },
                   [](HWND d) {
                       EnableWindow(GetDlgItem(d, IDC_SHOW), TRUE);
                       HeadlessKey(d, VK_RETURN);
                   }}};
    EXPECT_EQ(Run("Plain"), 5);
    // The list is compared as a whole: two Enter keys, but one "106/0", so the first one sent no
    // command while the button was disabled.
    EXPECT_EQ(rec.events, (std::vector<std::string>{"init", "106/0"}));
}

TEST_F(DialogsTest, DisabledButtonCannotBeClicked)
{
    steps = Steps{{[](HWND d) {
        // The Next button is already disabled by the template. The click is reported as refused,
        // and the Escape then ends the dialog through Cancel.
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, IDC_NEXT)));
        EXPECT_FALSE(HeadlessClick(GetDlgItem(d, IDC_NEXT)));
        HeadlessKey(d, VK_ESCAPE);
    }}};
    EXPECT_EQ(Run("Form"), 102);
}

TEST_F(DialogsTest, NestedDialogIsOwnedByTheFirstWhichIsDisabledMeanwhile)
{
    HWND outer = nullptr, inner = nullptr;
    INT_PTR innerResult = 0;
    // Both dialogs use the same procedure and so share this handler, which tells them apart by
    // their handle.
    rec.onCommand = [&](HWND dialog, int id, int) {
        if (id == IDC_SHOW) {
            outer = dialog;
            // This call stays inside the outer dialog's command until the inner one has ended, so
            // the inner loop runs nested in the outer one.
            innerResult = Run("Form", dialog);
        } else if (id == IDOK || id == IDCANCEL) {
            // The outer dialog ends with 1 and the inner with 2, so a mix-up of the two results
            // would be seen.
            EndDialog(dialog, dialog == outer ? 1 : 2);
        }
    };
    // One list serves both loops: the first step runs in the outer dialog, the second in the inner
    // one, and the third in the outer again.
    steps = Steps{{[](HWND d) { HeadlessClick(GetDlgItem(d, IDC_SHOW)); },
                   [&](HWND d) {
                       inner = d;
                       EXPECT_TRUE(HeadlessDialogIs(d, "form one") || HeadlessDialogIs(d, "FORM"));
                       EXPECT_EQ(GetParent(d), outer);
                       EXPECT_FALSE(IsWindowEnabled(outer));
                       HeadlessKey(d, VK_RETURN);
                   },
                   [&](HWND d) {
                       EXPECT_EQ(d, outer);
                       // By the time the outer loop waits again, the inner window is gone and its
                       // owner can take input once more.
                       EXPECT_FALSE(IsWindow(inner));
                       EXPECT_TRUE(IsWindowEnabled(outer));
                       HeadlessKey(d, VK_ESCAPE); // Enter would press the focused Show again
                   }}};
    EXPECT_EQ(Run("Plain"), 1);
    EXPECT_EQ(innerResult, 2);
    EXPECT_FALSE(IsWindow(outer));
}

TEST_F(DialogsTest, EndDialogDuringInitMeansTheLoopNeverWaits)
{
    struct Local {
        static INT_PTR CALLBACK Proc(HWND dialog, UINT message, WPARAM, LPARAM)
        {
            // The dialog is ended before its loop has begun. The value 9 must be kept and returned
            // although no message ends the dialog later.
            if (message == WM_INITDIALOG)
                EndDialog(dialog, 9);
            return FALSE;
        }
    };
    HeadlessSetHandler(nullptr, nullptr); // a wait would end the run
    EXPECT_EQ(DialogBoxParamA(nullptr, "Form", nullptr, Local::Proc, 0), 9);
}

TEST_F(DialogsTest, CheckBoxesToggleAndKeepIndeterminateOnlyWhenTheyCan)
{
    std::vector<UINT> agree, tri;
    // The two-state box goes from 1 by a click to 0 and by HeadlessSetCheck to 1. The three-state
    // box runs through 0, 1, 2 and back to 0: it starts at 2, a click gives 0, the next gives 1,
    // and HeadlessSetCheck brings it to 2.
    steps = Steps{{[&](HWND d) {
        CheckDlgButton(d, IDC_AGREE, BST_INDETERMINATE); // a two-state box takes it as checked
        CheckDlgButton(d, IDC_TRI, BST_INDETERMINATE);
        agree.push_back(IsDlgButtonChecked(d, IDC_AGREE));
        tri.push_back(IsDlgButtonChecked(d, IDC_TRI));
        // The effect of the clicks is read in the next step, after the loop has had its turn. The
        // CheckDlgButton calls above are read back at once.
        HeadlessClick(GetDlgItem(d, IDC_AGREE));
        HeadlessClick(GetDlgItem(d, IDC_TRI));
    },
                   [&](HWND d) {
                       agree.push_back(IsDlgButtonChecked(d, IDC_AGREE));
                       tri.push_back(IsDlgButtonChecked(d, IDC_TRI));
                       HeadlessClick(GetDlgItem(d, IDC_TRI));
                       // This reaches the dialog as a click on the box, whereas CheckDlgButton
                       // sets the state without a command. The two "101/0" counted at the end are
                       // the click above and this one.
                       HeadlessSetCheck(GetDlgItem(d, IDC_AGREE), BST_CHECKED);
                   },
                   [&](HWND d) {
                       agree.push_back(IsDlgButtonChecked(d, IDC_AGREE));
                       tri.push_back(IsDlgButtonChecked(d, IDC_TRI));
                       EXPECT_TRUE(HeadlessSetCheck(GetDlgItem(d, IDC_TRI), BST_INDETERMINATE));
                   },
                   [&](HWND d) {
                       tri.push_back(IsDlgButtonChecked(d, IDC_TRI));
                       HeadlessKey(d, VK_ESCAPE);
                   }}};
    Run("Form");
    EXPECT_EQ(agree, (std::vector<UINT>{1, 0, 1}));
    EXPECT_EQ(tri, (std::vector<UINT>{2, 0, 1, 2}));
    // each click told the dialog
    EXPECT_EQ(std::count(rec.events.begin(), rec.events.end(), "101/0"), 2);
}

TEST_F(DialogsTest, TypingNotifiesFocusAndEachChange)
{
    std::string typed;
    steps = Steps{{[](HWND d) { HeadlessType(GetDlgItem(d, IDC_NAME), "ab"); },
                   [&](HWND d) {
                       char text[16];
                       GetDlgItemTextA(d, IDC_NAME, text, sizeof text);
                       typed = text;
                       HeadlessKey(d, VK_TAB); // focus moves on: the field loses it
                   },
                   [](HWND d) { HeadlessKey(d, VK_ESCAPE); }}};
    Run("Form");
    EXPECT_EQ(typed, "ab");
    // the field has the focus from the start (first tab stop), then two changes
    // (each an update and a change), then it loses the focus
    std::vector<std::string> expected = {"init",     "100/256",  "100/1024", "100/768",
                                         "100/1024", "100/768",  "100/512",  "2/0"};
    // The codes are EN_SETFOCUS 256, EN_UPDATE 1024, EN_CHANGE 768 and EN_KILLFOCUS 512. Comparing
    // the whole list also fixes their order, with the update before the change for each character.
    EXPECT_EQ(rec.events, expected);
}

TEST_F(DialogsTest, ReadOnlyFieldRefusesTyping)
{
    steps = Steps{{[](HWND d) {
        // The name field of "Plain" is read-only. That stops typed characters but not a text set
        // by the program, which still sends one update and one change.
        EXPECT_FALSE(HeadlessType(GetDlgItem(d, IDC_NAME), "x"));
        SetDlgItemTextA(d, IDC_NAME, "set by program");
        HeadlessKey(d, VK_ESCAPE);
    }}};
    Run("Plain");
    // There is no "100/256" here, because in this dialog the focus starts on the button and not on
    // the field.
    EXPECT_EQ(rec.events, (std::vector<std::string>{"init", "100/1024", "100/768", "2/0"}));
}

TEST_F(DialogsTest, SetTextPutsTheCaretFirstAndEndingMovesTheFocusAway)
{
    std::string text;
    steps = Steps{{[](HWND d) {
        SetDlgItemTextA(d, IDC_NAME, "abc");
        // The posted characters are handled in order before the next step. With the caret in
        // front, "abc" becomes "xabc", then "abc" again, then "yabc"; a caret at the end would
        // give "abcy".
        PostMessageA(GetDlgItem(d, IDC_NAME), WM_CHAR, 'x', 0);
        PostMessageA(GetDlgItem(d, IDC_NAME), WM_CHAR, VK_BACK, 0);
        PostMessageA(GetDlgItem(d, IDC_NAME), WM_CHAR, 'y', 0);
    },
                   [&](HWND d) {
                       char buffer[16];
                       GetDlgItemTextA(d, IDC_NAME, buffer, sizeof buffer);
                       text = buffer;
                       // Drops what the typing recorded, so that the list afterwards holds just
                       // what EndDialog causes.
                       rec.events.clear();
                       EndDialog(d, 0);
                   }}};
    Run("Form");
    EXPECT_EQ(text, "yabc");
    EXPECT_EQ(rec.events, (std::vector<std::string>{"100/512"})); // told at once, inside EndDialog
}

TEST_F(DialogsTest, EditKeysMoveTheCaretAndALineBreakIsOneStep)
{
    // Keys: < > Left and Right, ^ $ Home and End, ~ Delete, * selects all;
    // L R H E the same four with Shift; other characters are typed (\b is
    // Backspace, \r a line break, \x01 Ctrl+A).
    struct Case {
        const char *keys;
        const char *text;
        // Expected number of change notifications from the memo. Moving the caret or selecting
        // adds none, and removing a whole selection adds one.
        int changes;
    };
    // A line break is stored as two characters but counts as one step. In the first case five
    // typed keys make "ab", a break and "cd". Three times Left passes d, c and the break, and
    // Backspace then takes the b, which is the sixth change.
    const Case cases[] = {
        {"ab\rcd<<<\b", "a\r\ncd", 6},  // Left over the line break lands after "ab"
        {"ab\rcd^\b", "abcd", 6},       // Backspace at a line's start joins the lines
        {"ab\rcd<<<^~", "b\r\ncd", 6},  // Home goes to the start of the caret's line
        {"ab\rcd^<$~", "abcd", 6},      // End stops before the line break; Delete takes it
        {"ab~>\b", "a", 3},             // Delete at the end changes nothing; Right stays at the end
        {"ab*~", "", 3},                // Delete takes a selection
        {"*\b~", "", 0},                // nothing to take: no change is told
        {"abcd<<H\b", "cd", 5},         // Shift+Home selects back to the line's start
        {"abcdLL\b", "ab", 5},          // each Shift+Left takes one more
        {"abcdLR\b", "abc", 5},         // back where it began: nothing is selected
        {"abcd^E~", "", 5},             // Shift+End from the start takes the line
        {"abcd\x01x", "x", 5},          // Ctrl+A selects all, which typing replaces
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keys);
        rec.events.clear();
        std::string text;
        steps = Steps{{[&](HWND d) {
            HWND memo = GetDlgItem(d, IDC_MEMO);
            for (const char *k = c.keys; *k; k++) {
                // The position of a character in keys selects its entry in codes. Positions 5 to 8
                // repeat the first four keys and are sent with Shift, so the two tables must keep
                // the same order.
                const char *keys = "<>^$~LRHE", *at = strchr(keys, *k);
                static const WPARAM codes[] = {VK_LEFT, VK_RIGHT, VK_HOME, VK_END, VK_DELETE,
                                               VK_LEFT, VK_RIGHT, VK_HOME, VK_END};
                if (*k == '*')
                    PostMessageA(memo, EM_SETSEL, 0, -1);
                else if (at)
                    PostMessageA(memo, WM_KEYDOWN, codes[at - keys], at - keys > 4 ? QEL_KEY_SHIFT : 0);
                else
                    PostMessageA(memo, WM_CHAR, (WPARAM)(unsigned char)*k, 0);
            }
        },
                       [&](HWND d) {
                           char buffer[32];
                           // Read in a second step, because the first one merely posts its
                           // messages and they are handled after it returns.
                           GetDlgItemTextA(d, IDC_MEMO, buffer, sizeof buffer);
                           text = buffer;
                           EndDialog(d, 0);
                       }}};
        Run("Memo");
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(std::count(rec.events.begin(), rec.events.end(), "107/768"), c.changes);
    }
}

TEST_F(DialogsTest, DialogFontComesFromTheTemplateAndWmSetFontReplacesIt)
{
    steps = Steps{{[](HWND d) {
        HeadlessFont font;
        ASSERT_TRUE(HeadlessGetFont(GetDlgItem(d, IDC_SHOW), &font));
        // These four values come from the template of "Plain" and were given to the control when
        // the dialog was created.
        EXPECT_STREQ(font.face, "Mono");
        EXPECT_EQ(font.height, -9);
        EXPECT_EQ(font.weight, 700);
        EXPECT_EQ(font.italic, 1);
        HFONT mine = CreateFontA(-14, 0, 0, 0, 200, 0, 0, 0, 0, 0, 0, DRAFT_QUALITY, FIXED_PITCH, "Courier");
        // The new font is sent to this one control, and the second query must then return its
        // values instead of the template's.
        SendMessageA(GetDlgItem(d, IDC_SHOW), WM_SETFONT, reinterpret_cast<WPARAM>(mine), 1);
        ASSERT_TRUE(HeadlessGetFont(GetDlgItem(d, IDC_SHOW), &font));
        EXPECT_STREQ(font.face, "Courier");
        EXPECT_EQ(font.height, -14);
        EXPECT_EQ(font.weight, 200);
        EXPECT_EQ(font.pitch, FIXED_PITCH);
        HeadlessKey(d, VK_ESCAPE);
    }}};
    Run("Plain");
}

} // namespace
