/*
 * Script dialogs and their commands, run in process through the layer's
 * headless driver: the real dialog templates, the real interpreter, a main
 * window that passes its timer and idle messages to the module's procedure.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/linux/headless.h"
#include "run/run_state.h"
#include "script/script.h"
#include "script/tokens.h"
#include "shell/main_window.h"
#include "shell/module_host.h"
#include "support/headless_step.h"
#include "ui/dialogs.h"
#include "ui/fade.h"
#include "ui/named_dialog.h"

namespace {

/* The timer and the idle message are the main window's part of the dialogs;
   creation would start a whole run, so it is not passed on. */
LRESULT CALLBACK TestMainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER || message == WM_ENTERIDLE)
        return MainWindowProc(window, message, wParam, lParam);
    if (message == WM_DESTROY)
        mainWindow = 0;
    return DefWindowProcA(window, message, wParam, lParam);
}

class ScriptDialogs : public ::testing::Test {
protected:
    Step step;

    void SetUp() override
    {
        UseModuleHost();
        HeadlessReset();
        quitting = 0;
        fadeCount = 0;
        fadeTimerId = 0;
        fadeBrush = 0;
        dialogBackground = 0;
        idleRedrawDone = 0;
        destinationFolder[0] = 0;
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = TestMainProc;
        windowClass.lpszClassName = "TestMain";
        RegisterClassA(&windowClass);
        mainWindow = CreateWindowExA(0, "TestMain", "", WS_OVERLAPPEDWINDOW, 0, 0, 0, 0, 0, 0, appInstance, 0);
        ASSERT_TRUE(mainWindow);
        dialogBrush = CreateSolidBrush(0xC0C0C0);
        scriptStartTime = GetTickCount();
    }

    void TearDown() override
    {
        StopFade();
        DeleteFonts();
        HeadlessSetHandler(0, 0);
        free(InstallScript);
        InstallScript = 0;
    }

    /* Runs a script's main block; the step answers every wait of a dialog. */
    void Run(const std::string &script, Step answer)
    {
        step = std::move(answer);
        HeadlessSetHandler(RunStep, &step);
        free(InstallScript);
        SetScriptText(script.data(), (uint32_t)script.size());
        RunScript();
    }
};

TEST_F(ScriptDialogs, SetTextOneLineAndBlockForms)
{
    strcpy(destinationFolder, "\\inst\\");
    char folder[EXPANDED_SIZE] = "%%D";
    ExpandVariables(folder);
    std::string caption, joined, consumed;
    Run("Setup\n{\nOpenDialog Welcome\n}\n"
        "Welcome:\n{\n"
        "SetText $0,\"My caption\"\n"
        "SetText $100\n{\n\"first\"\n\"second %%D\"\nno quotation mark\n\"third\"\n}\n"
        "SetText $101\nNotABlock\n"
        "}\n"
        "Welcome:$1\n{\nCloseDialog\n}\n",
        [&](HWND dialog) {
            caption = TextOf(dialog);
            joined = TextOf(GetDlgItem(dialog, 100));
            consumed = TextOf(GetDlgItem(dialog, 101));
            return HeadlessClick(GetDlgItem(dialog, IDOK));
        });
    EXPECT_EQ(caption, "My caption");
    EXPECT_EQ(joined, std::string("first\r\nsecond ") + folder + "\r\n\r\nthird");
    EXPECT_EQ(consumed, "");
}

TEST_F(ScriptDialogs, SetFontStyleLetters)
{
    struct Case {
        int control;
        const char *line;
        const char *face;
        int weight, italic, pitch;
    };
    const Case cases[] = {
        {100, "SetFont $100 Serif 12 bi", "Serif", 800, 1, 0},
        {101, "SetFont $101 Mono 10 fBL", "Mono", 200, 0, 1},
        {IDOK, "SetFont $1 Sans 9", "Sans", 400, 0, 0},
    };
    std::string script = "Setup\n{\nOpenDialog Welcome\n}\nWelcome:\n{\n";
    for (const Case &c : cases)
        script += std::string(c.line) + "\n";
    script += "}\nWelcome:$1\n{\nCloseDialog\n}\n";
    std::vector<HeadlessFont> fonts(3);
    std::vector<int> found(3);
    Run(script, [&](HWND dialog) {
        for (size_t i = 0; i < 3; i++)
            found[i] = HeadlessGetFont(GetDlgItem(dialog, cases[i].control), &fonts[i]);
        return HeadlessClick(GetDlgItem(dialog, IDOK));
    });
    for (size_t i = 0; i < 3; i++) {
        SCOPED_TRACE(cases[i].line);
        ASSERT_TRUE(found[i]);
        EXPECT_STREQ(fonts[i].face, cases[i].face);
        EXPECT_EQ(fonts[i].weight, cases[i].weight);
        EXPECT_EQ(fonts[i].italic, cases[i].italic);
        EXPECT_EQ(fonts[i].pitch & 3, cases[i].pitch);
    }
    EXPECT_EQ(fonts[0].height, -12);
}

/*
 * How a dialog finds its blocks and reacts to commands: headers in any letter
 * case, never for a longer name, the first one wins, one without its "{" is
 * passed; command 0 runs the initialisation again; Escape runs block 2 and a
 * dialog without it stays open; an initialisation block that closes its
 * dialog means it never waits; a missing template is passed over. Enable and
 * Disable drop the first character of their argument, whatever it is.
 */
TEST_F(ScriptDialogs, BlocksAreFoundByHeaderAndRunPerCommand)
{
    std::vector<std::string> waited;
    std::vector<std::string> seen;
    bool disabled = false, enabledAgain = false;
    Run("Setup\n{\nOpenDialog NoSuchTemplate\nOpenDialog Licence\nOpenDialog Welcome\nOpenDialog Finish\nafter = 1\n}\n"
        "Licence:\n{\nCloseDialog\n}\n"
        "WelcomeX:\n{\nSetText $101,\"longer name\"\n}\n"
        "welcome:$1\nnot a block\n"
        "WELCOME:$0\n{\nSetText $100,\"init\"\nDisable x100\n}\n"
        "Welcome:\n{\nSetText $101,\"second header\"\n}\n"
        "Welcome:$1\n{\nSetText $101,\"one\"\nEnable #100\n}\n"
        "Welcome:$2\n{\nCloseDialog\n}\n",
        [&](HWND dialog) {
            waited.push_back(HeadlessDialogName(dialog));
            HWND heading = GetDlgItem(dialog, 100);
            switch (waited.size()) {
            case 1:
                seen.push_back(TextOf(heading));
                seen.push_back(TextOf(GetDlgItem(dialog, 101)));
                disabled = !IsWindowEnabled(heading);
                SetWindowTextA(heading, "changed");
                SendMessageA(dialog, WM_COMMAND, 0, 0);
                seen.push_back(TextOf(heading));
                return HeadlessClick(GetDlgItem(dialog, IDOK));
            case 2:
                seen.push_back(TextOf(GetDlgItem(dialog, 101)));
                enabledAgain = IsWindowEnabled(heading);
                return HeadlessKey(dialog, VK_ESCAPE);
            case 3:
                return HeadlessKey(dialog, VK_ESCAPE);
            default:
                EndDialog(dialog, 0);
                return 1;
            }
        });
    EXPECT_EQ(waited, (std::vector<std::string>{"Welcome", "Welcome", "Finish", "Finish"}));
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], "init");
    EXPECT_NE(seen[1], "longer name");
    EXPECT_NE(seen[1], "second header");
    EXPECT_EQ(seen[2], "init") << "command 0 runs the initialisation block";
    EXPECT_EQ(seen[3], "one");
    EXPECT_TRUE(disabled);
    EXPECT_TRUE(enabledAgain);
    EXPECT_EQ(GetVariable("after"), 1);
}

/* Lines over 255 characters and expansions over 259 are cut at their
   bounds in the dialog commands too (the sanitizer build checks that nothing
   is written past them); a dialog name that long names no template. */
TEST_F(ScriptDialogs, OverlongTextsAreCutAtTheirBounds)
{
    memset(modulePath, 'm', 200);
    modulePath[200] = 0;
    const std::string tail(300, 't');
    std::string caption, block, cutLine;
    Run("Setup\n{\nOpenDialog " + std::string(250, 'n') + "\nOpenDialog Welcome\n}\n"
        "Welcome:\n{\n"
        "SetText $0,\"%%A\\%%A\"\n"
        "SetText $100\n{\n\"%%A%%A%%A " + tail + "\n}\n"
        "SetText $101,\"" + tail + "\"\n"
        "SetFont $101 %%A 12 %%A\n"
        "FadeText $101 %%A %%A %%A %%A\n"
        "}\n"
        "Welcome:$1\n{\nCloseDialog\n}\n",
        [&](HWND dialog) {
            caption = TextOf(dialog);
            block = TextOf(GetDlgItem(dialog, 100));
            cutLine = TextOf(GetDlgItem(dialog, 101));
            return HeadlessClick(GetDlgItem(dialog, IDOK));
        });
    EXPECT_EQ(caption, std::string(modulePath) + "\\" + std::string(modulePath).substr(0, 58));
    EXPECT_EQ(block.size(), 259u);
    EXPECT_EQ(cutLine, std::string(255 - 14, 't')) << "the line is cut at 255 characters";
    modulePath[0] = 0;
}

/* Beyond 1024 fonts, 256 fade entries, or a face name or style of 99
   characters, the command does nothing. */
TEST_F(ScriptDialogs, CapacityLimitsLeaveTheCommandUndone)
{
    const std::string longer(100, 'f');
    std::string script = "Setup\n{\nOpenDialog Welcome\n}\nWelcome:\n{\n"
                         "SetFont $100 Short 12\n"
                         "SetFont $100 " + longer + " 12\n"
                         "SetFont $100 Other 12 " + std::string(100, 'b') + "\n"
                         "SetFont $101 " + longer.substr(1) + " 12\n";
    for (int i = 2; i < 1024; i++)
        script += "SetFont $1 Fill 9\n";
    script += "SetFont $1 Over 9\n";
    for (int i = 0; i < 256; i++)
        script += "FadeText $100 0 0 0 0\n";
    script += "FadeText $101 0 0 0 0\n}\nWelcome:$1\n{\nCloseDialog\n}\n";
    HeadlessFont fonts[3] = {};
    uint32_t entries = 0;
    bool fadesOther = true;
    Run(script, [&](HWND dialog) {
        for (int i = 0; i < 3; i++)
            HeadlessGetFont(GetDlgItem(dialog, i < 2 ? 100 + i : IDOK), &fonts[i]);
        entries = fadeCount;
        fadesOther = std::find(fadeControls, fadeControls + fadeCount, GetDlgItem(dialog, 101)) != fadeControls + fadeCount;
        return HeadlessClick(GetDlgItem(dialog, IDOK));
    });
    EXPECT_STREQ(fonts[0].face, "Short");
    EXPECT_EQ(std::string(fonts[1].face), longer.substr(0, sizeof fonts[1].face - 1)) << "99 characters are taken";
    EXPECT_STREQ(fonts[2].face, "Fill");
    EXPECT_EQ(entries, 256u);
    EXPECT_FALSE(fadesOther);
}

/* From the menu colour 0xC0 to 0 at ten units a tick takes 20 ticks; the
   21st changes nothing and stops the timer. A slower entry that arrives
   first (3 ticks), one already at its target and one whose speed is below 0
   do not keep it alive. */
TEST_F(ScriptDialogs, FadeConvergesAndStopsItsTimer)
{
    struct Sample {
        DWORD time;
        COLORREF fast, slow;
        UINT_PTR timer;
    };
    std::vector<Sample> samples;
    HeadlessColours painted = {};
    HWND fading = 0;
    Run("Setup\n{\nOpenDialog Welcome\n}\n"
        "Welcome:\n{\n"
        "FadeText $100 0 0 0 9\n"
        "FadeText $101 189 192 192 0\n"
        "FadeText $1 192 192 192 4\n"
        "FadeText $2 300 0 0 -1\n"
        "}\n"
        "Welcome:$1\n{\nCloseDialog\n}\n",
        [&](HWND dialog) {
            samples.push_back({GetTickCount(), fadeCurrent[0], fadeCurrent[1], fadeTimerId});
            if (fadeTimerId)
                return 0; /* let the next tick come */
            fading = GetDlgItem(dialog, 100);
            HeadlessGetColours(fading, &painted);
            return HeadlessClick(GetDlgItem(dialog, IDOK));
        });
    ASSERT_GE(samples.size(), 2u);
    DWORD start = samples.front().time;
    const Sample &last = samples.back();
    EXPECT_EQ(last.time - start, 21u * FADE_PERIOD);
    EXPECT_EQ(last.fast, 0u);
    EXPECT_EQ(last.slow, 0xC0C0BDu);
    EXPECT_EQ(fadeTarget[3], 0x00002Cu) << "red 300 is taken as 44";
    EXPECT_EQ(fadeCurrent[3], 0xC0C0C0u) << "a speed below 0 never moves, nor keeps the timer";
    for (const Sample &s : samples) {
        DWORD ticks = (s.time - start) / FADE_PERIOD;
        if (ticks < 20) {
            EXPECT_EQ(s.fast & 0xFF, 0xC0 - 10 * ticks) << "tick " << ticks;
        }
    }
    EXPECT_EQ(painted.text, 0u);
    EXPECT_EQ(painted.message, (UINT)WM_CTLCOLORSTATIC);
}

TEST_F(ScriptDialogs, BackgroundColourAndItsReset)
{
    struct Case {
        const char *line;
        int ownBrush;
        COLORREF colour;
    };
    const Case cases[] = {
        {"SetBackground 10 20 30", 1, 0x1E140A},
        {"SetBackground 0 0 0", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        HeadlessColours colours = {};
        Run(std::string("Setup\n{\n") + c.line + "\nOpenDialog Welcome\n}\nWelcome:$1\n{\nCloseDialog\n}\n",
            [&](HWND dialog) {
                HWND text = GetDlgItem(dialog, 100);
                RedrawWindow(text, 0, 0, RDW_INVALIDATE | RDW_UPDATENOW);
                HeadlessGetColours(text, &colours);
                return HeadlessClick(GetDlgItem(dialog, IDOK));
            });
        if (c.ownBrush) {
            EXPECT_EQ(colours.brush, dialogBrush);
            EXPECT_EQ(colours.back, c.colour);
        } else {
            EXPECT_EQ(colours.brush, nullptr);
        }
    }
}

/* Abort in a dialog opened from a dialog: both close, no later command runs,
   the variables are gone. */
TEST_F(ScriptDialogs, AbortClosesNestedDialogs)
{
    std::vector<std::string> waited;
    Run("Setup\n{\nBefore = 1\nOpenDialog Welcome\nAfterMain = 1\n}\n"
        "Welcome:\n{\nOpenDialog Finish\nAfterWelcome = 1\n}\n"
        "Finish:$1\n{\nAbort\nAfterAbort = 1\n}\n",
        [&](HWND dialog) {
            waited.push_back(HeadlessDialogName(dialog));
            return HeadlessClick(GetDlgItem(dialog, IDOK));
        });
    EXPECT_EQ(waited, std::vector<std::string>{"Finish"});
    EXPECT_EQ(HeadlessActiveDialog(), nullptr);
    EXPECT_TRUE(quitting);
    for (const char *name : {"Before", "AfterMain", "AfterWelcome", "AfterAbort"})
        EXPECT_EQ(GetVariable(name), 0) << name;
}

/* The first idle wait more than 100 ms after the start redraws the dialog,
   once; earlier waits do nothing. */
TEST_F(ScriptDialogs, IdleRedrawOnceAfter100ms)
{
    std::vector<int> paints;
    Run("Setup\n{\nOpenDialog Welcome\n}\nWelcome:$1\n{\nCloseDialog\n}\n", [&](HWND dialog) {
        HeadlessColours colours = {};
        for (DWORD age : {50u, 150u, 300u}) {
            scriptStartTime = GetTickCount() - age;
            SendMessageA(mainWindow, WM_ENTERIDLE, 0, (LPARAM)dialog);
            HeadlessGetColours(dialog, &colours);
            paints.push_back(colours.paints);
        }
        return HeadlessClick(GetDlgItem(dialog, IDOK));
    });
    ASSERT_EQ(paints.size(), 3u);
    EXPECT_EQ(paints[1], paints[0] + 1);
    EXPECT_EQ(paints[2], paints[1]);
    EXPECT_TRUE(idleRedrawDone);
}

/* A message dialog names its file, closes on OK without script help, and a
   missing template is reported as not shown. */
TEST_F(ScriptDialogs, MessageDialogExpandsItsTexts)
{
    SetScriptText("", 0);
    strcpy(modulePath, "\\media\\disk\\setup.q02");
    std::string text;
    step = [&](HWND dialog) {
        text = TextOf(GetDlgItem(dialog, 100));
        return HeadlessClick(GetDlgItem(dialog, IDOK));
    };
    HeadlessSetHandler(RunStep, &step);
    currentDialog = mainWindow;
    EXPECT_EQ(OpenNamedDialog("NotAVolume"), 1);
    EXPECT_EQ(text, "The file /media/disk/setup.q02 is not a volume of this archive.") << "a Linux path, as users write it";
    EXPECT_EQ(OpenNamedDialog("NoSuchDialog"), 0);
}

TEST_F(ScriptDialogs, AbortInMessageDialogEndsWith255)
{
    EXPECT_EXIT(
        {
            const char script[] = "CrcError:$1\n{\nAbort\n}\n";
            SetScriptText(script, sizeof script - 1);
            step = [](HWND dialog) { return HeadlessClick(GetDlgItem(dialog, IDOK)); };
            HeadlessSetHandler(RunStep, &step);
            currentDialog = mainWindow;
            OpenNamedDialog("CrcError");
            exit(0);
        },
        ::testing::ExitedWithCode(255), "");
}

} // namespace
