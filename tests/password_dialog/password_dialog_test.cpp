#include <gtest/gtest.h>
#include <string.h>

#include <functional>
#include <string>

#include "archive/entry.h"
#include "extract/extract.h"
#include "extract/release.h"
#include "platform/linux/headless.h"
#include "run/run_state.h"
#include "support/headless_step.h"
#include "ui/password_dialog.h"

namespace {

class PasswordDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        HeadlessReset();
        passwordBuffer[0] = 0;
        strcpy(entryState.entryName, "docs\\secret.txt");
    }
    void TearDown() override { HeadlessSetHandler(0, 0); }

    /* Answers the dialog: types text and presses the button. */
    void Answer(const std::string &typed, int button)
    {
        step = [this, typed, button](HWND dialog) {
            if (!HeadlessDialogIs(dialog, "Password"))
                return 0;
            shownName = TextOf(GetDlgItem(dialog, PASSWORD_NAME_ID));
            if (!typed.empty() && !HeadlessType(GetDlgItem(dialog, PASSWORD_EDIT_ID), typed.c_str()))
                return 0;
            return HeadlessClick(GetDlgItem(dialog, button));
        };
        // The handler gets a pointer to step, so step is a member that outlives this call, and
        // TearDown removes the handler before the fixture goes.
        HeadlessSetHandler(RunStep, &step);
        AskForPassword();
    }

    Step step;
    std::string shownName;
};

TEST_F(PasswordDialog, OkTakesTheTypedPasswordAndShowsTheEntry)
{
    Answer("s3cret", IDOK);
    EXPECT_STREQ(passwordBuffer, "s3cret");
    EXPECT_EQ(shownName, "docs\\secret.txt");
}

TEST_F(PasswordDialog, CancelLeavesThePasswordEmpty)
{
    Answer("typed but cancelled", IDCANCEL);
    EXPECT_STREQ(passwordBuffer, "");
}

TEST_F(PasswordDialog, ALongPasswordIsCutToTheBuffer)
{
    Answer(std::string(300, 'p'), IDOK);
    EXPECT_EQ(strlen(passwordBuffer), (size_t)PASSWORD_SIZE - 1);
}

} // namespace

/* Whatever the run releases, the whole password buffer is wiped, not only
   its first character. */
TEST(PasswordRelease, EveryReleaseWipesTheWholeBuffer)
{
    for (int what : {0, (int)RELEASE_BUFFERS, (int)RELEASE_STREAMS, RELEASE_BUFFERS | RELEASE_STREAMS}) {
        SCOPED_TRACE(what);
        memset(passwordBuffer, 'p', PASSWORD_SIZE);
        ReleaseRun(what);
        // Both strings are built with an explicit length, since a comparison as C strings would
        // stop at the first zero byte and miss any 'p' left behind it.
        EXPECT_EQ(std::string(passwordBuffer, PASSWORD_SIZE), std::string(PASSWORD_SIZE, '\0'));
    }
}
