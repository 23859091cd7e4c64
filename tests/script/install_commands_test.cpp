/*
 * Runs short scripts through the interpreter and checks what the install commands leave behind:
 * the destination, password and module path buffers, the mask lists, script variables, and the
 * calls recorded in standIns. Control texts are filled in before the lines run, because a $number
 * argument is read from them while its command executes. The buffers are shared globals that
 * outlive a run, so several tests run a second script without a reset to show that a refused
 * argument leaves the earlier value alone. Many cases sit on either side of a length limit, since
 * a cut path, mask or command would name something else.
 */
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <string>

#include "extract/masks.h"
#include "run/run_state.h"
#include "script/install_state.h"
#include "script/interpreter.h"
#include "script/script.h"
#include "script/stand_ins.h"
#include "script/tokens.h"

namespace {

/* Runs the lines as the main block of a script; the block window is a
   stand-in dialog whose controls hold standIns.controlTexts. */
void RunLines(const std::string &lines)
{
    // The closing brace is added straight after the lines, so the last one must end with a newline
    // or the brace would become part of it.
    static const std::string start = "Setup\n{\n";
    mainWindow = (HWND)0x77;
    RunScriptText((start + lines + "}\n").c_str());
    mainWindow = 0;
}

TEST(InstallCommands, SetDestination)
{
    // 3 + 255 = 258 characters. With the added backslash that makes 259, the longest result taken
    // here; control 104 holds one character more, which would need 260, and is refused whole
    // instead of being shortened.
    const std::string longFolder = "C:\\" + std::string(255, 'd');
    struct {
        const char *what;
        std::string line;
        const char *before;
        std::string expected;
    } cases[] = {
        { "adds a backslash", "SetDestination C:\\Apps", "", "C:\\Apps\\" },
        { "keeps one", "SetDestination \"C:\\My Apps\\\"", "", "C:\\My Apps\\" },
        { "drive alone", "SetDestination D:", "", "D:" },
        { "empty", "SetDestination", "X:\\", "" },
        { "program files", "SetDestination %%PTool", "", "\\Tool\\" },
        { "edit control", "SetDestination $101", "", "E:\\Typed\\" },
        { "missing control keeps the text, adds the backslash", "SetDestination $999", "K:\\kept", "K:\\kept\\" },
        { "258 characters and a backslash fit", "SetDestination $103", "", longFolder + "\\" },
        { "259 would need a 260th", "SetDestination $104", "old\\", "old\\" },
        { "a cut expansion is refused", "SetDestination %%A\\%%A", "old\\", "old\\" },
        { "a cut line is refused", "SetDestination short " + std::string(300, 'x'), "old\\", "old\\" },
        { "an overlong control text is refused", "SetDestination $102", "old\\", "old\\" },
        { "the script's own may be relative", "SetDestination inst", "", "inst\\" },
        { "a typed one must be a full path", "SetDestination $105", "old\\", "old\\" },
        { "typed from the root, kept in the module's form", "SetDestination $106", "", "\\tmp\\qel-typed-destination\\" },
    };
    for (const auto &c : cases) {
        ResetStandIns();
        standIns.controlTexts[101] = "E:\\Typed";
        standIns.controlTexts[102] = std::string(260, 'c');
        standIns.controlTexts[103] = longFolder;
        standIns.controlTexts[104] = longFolder + "e";
        standIns.controlTexts[105] = "relative\\folder";
        standIns.controlTexts[106] = "/tmp/qel-typed-destination";
        // %%A expands to the module path, so %%A\%%A comes to 200 + 1 + 200 = 401 characters and
        // is cut.
        memset(modulePath, 'm', 200);
        modulePath[200] = 0;
        // The starting folder is what a refused line must leave untouched, so it has to be in
        // place before the script runs.
        strcpy(destinationFolder, c.before);
        RunLines(c.line + "\n");
        EXPECT_EQ(std::string(destinationFolder), c.expected) << c.what;
        // DestinationOk is 1 for an accepted folder and 0 for a refused one. The expectation is
        // derived from whether the folder changed, so an accepted case must start from a folder
        // other than its result; starting from the same text would count as a refusal.
        EXPECT_EQ(GetVariable("DestinationOk"), c.expected != c.before || c.expected == "") << c.what;
    }
}

// There is no reset between the runs: each refused value is checked against the one accepted
// before it. 127 characters are the longest password taken, and 128 are refused. An archive path
// of 260 characters is refused in the same way.
TEST(InstallCommands, PasswordAndArchivePath)
{
    ResetStandIns();
    standIns.controlTexts[5] = "from-edit";
    RunLines("SetPassword \"open sesame\"\n");
    EXPECT_STREQ(passwordBuffer, "open sesame");
    RunLines("SetPassword " + std::string(128, 'p') + "\n");
    EXPECT_STREQ(passwordBuffer, "open sesame") << "a password that does not fit is refused";
    RunLines("SetPassword " + std::string(127, 'q') + "\n");
    EXPECT_EQ(std::string(passwordBuffer), std::string(127, 'q'));
    RunLines("SetPassword $5\n");
    EXPECT_STREQ(passwordBuffer, "from-edit");

    strcpy(modulePath, "C:\\setup.exe");
    RunLines("SetArchivePath D:\\disk1.qel\n");
    EXPECT_STREQ(modulePath, "D:\\disk1.qel");
    // Token 1 is the word after x. The path is stored with backslashes but expands with forward
    // slashes.
    EXPECT_STREQ(GetToken("x %%A", 1), "D:/disk1.qel") << "%%A follows at once";
    RunLines("SetArchivePath \"" + std::string(260, 'a') + "\"\n");
    EXPECT_STREQ(modulePath, "D:\\disk1.qel");
}

/* The browse title comes from the token or the control, cut to 511; the
   product's folder to keep is the second token. */
TEST(InstallCommands, BrowseTitle)
{
    ResetStandIns();
    standIns.controlTexts[9] = "Title from the edit";
    standIns.controlTexts[10] = std::string(600, 't');
    RunLines("BrowseDestination \"Pick one\"\nBrowseDestination $9\nBrowseDestination $10\n"
             "BrowseDestination \"Pick one\" \"My Tool\"\n");
    EXPECT_EQ(standIns.calls, (std::vector<std::string>{"Browse Pick one", "Browse Title from the edit",
                                                         "Browse " + std::string(511, 't'),
                                                         "Browse Pick one keeping My Tool"}));
}

/* With the field the folder is typed in, the browser is given it (it
   opens at what is typed there and puts the folder chosen there), with or
   without the product's folder. */
TEST(InstallCommands, BrowseFromTheTypedFolder)
{
    ResetStandIns();
    standIns.browseChooses = 1;
    standIns.controlTexts[101] = "C:\\Program Files\\My App";
    RunLines("BrowseDestination \"Pick one\" \"My App\" $101\nBrowseDestination \"Pick one\" $101\n");
    // The second call starts from "chosen" because the first one put its choice into control 101,
    // so the field is read anew for each line.
    EXPECT_EQ(standIns.calls, (std::vector<std::string>{"Browse Pick one keeping My App from C:\\Program Files\\My App",
                                                         "Browse Pick one from chosen"}));
}

// A mask adds to its list, while the bare keyword empties it: two includes and one exclude go down
// to 0 and 0.
TEST(InstallCommands, IncludeAndExclude)
{
    ResetStandIns();
    RunLines("Include *.txt\nInclude docs\\*\nExclude *.bak\n");
    EXPECT_EQ(includeMasks.count, 2u);
    EXPECT_EQ(excludeMasks.count, 1u);
    RunLines("Include\nExclude\n");
    EXPECT_EQ(includeMasks.count, 0u);
    EXPECT_EQ(excludeMasks.count, 0u);

    /* A cut mask would select other entries; a cut line may hide a mask. */
    memset(modulePath, 'm', 200);
    modulePath[200] = 0;
    // Only the last line may add a mask. The first two expand to 401 characters and are cut; the
    // third has a usable first mask but is refused because the line itself was too long.
    RunLines("Include %%A\\%%A\nExclude %%A\\%%A\nInclude *.txt " + std::string(300, 'x') + "\nInclude *.txt\n");
    EXPECT_EQ(includeMasks.count, 1u);
    EXPECT_EQ(excludeMasks.count, 0u);
    // Empties the path again so that the long one does not reach the expansions of later tests.
    modulePath[0] = 0;
}

TEST(InstallCommands, RemoveFileAndPrograms)
{
    ResetStandIns();
    const char *name = "script_test_remove.tmp";
    FILE *f = fopen(name, "w");
    ASSERT_TRUE(f);
    fclose(f);
    // The second name does not exist; a failed removal must not keep the script from going on.
    RunLines(std::string("RemoveFile ") + name + "\nRemoveFile no_such_file.tmp\n");
    EXPECT_EQ(fopen(name, "r"), nullptr);

    // Two calls are expected from four lines: the 300 character command and the RunWait without a
    // command start nothing. The recorded number is 0 for Run and 1 for RunWait.
    RunLines("Run \"prog /a\"\nRunWait prog2\nRun " + std::string(300, 'r') + "\nRunWait\n");
    EXPECT_EQ(standIns.calls, (std::vector<std::string> { "RunProgram 0 prog /a", "RunProgram 1 prog2" }));
}

TEST(InstallCommands, ExtractSetsTheProgressControlAndDoesNotNest)
{
    ResetStandIns();
    HWND seenControl = 0;
    int runningInside = 0;
    /* The extraction opens a dialog whose block sits after the main block. */
    standIns.onExtract = [&] {
        // Both are noted while the extraction is under way, because extractionRunning is back at 0
        // once the command returns.
        seenControl = progressControl;
        runningInside = extractionRunning;
        // ExecuteBlock reads on from scriptPos and moves it. Without putting it back, the main
        // block would continue behind the dialog's block and after=1 would not run.
        uint32_t saved = scriptPos;
        // The 8 steps over "Dialog", the newline and the brace, so reading starts inside the
        // block. The search text must match the script below exactly.
        scriptPos = (uint32_t)(strstr(InstallScript, "Dialog\n{") - InstallScript) + 8;
        ExecuteBlock((HWND)0x88);
        scriptPos = saved;
    };
    RunScriptText("Setup\n{\nExtract $7\nafter=1\n}\nDialog\n{\nExtract\nextract = 5\n}\n");
    EXPECT_EQ(standIns.extractions, 1);
    EXPECT_EQ(runningInside, 1);
    EXPECT_EQ(extractionRunning, 0);
    EXPECT_EQ(seenControl, GetDlgItem(mainWindow, 7));
    EXPECT_EQ(GetVariable("extract"), 5) << "inside an extraction the keyword is only a name";
    EXPECT_EQ(GetVariable("after"), 1);

    // With a window set, control 7 has a handle other than 0, so the test can tell it from the 0
    // that a plain Extract must leave, even right after a run that named a control.
    mainWindow = (HWND)0x77;
    standIns.onExtract = [&] { seenControl = progressControl; };
    RunScriptText("Setup\n{\nExtract $7\n}\n");
    EXPECT_EQ(seenControl, GetDlgItem(mainWindow, 7));
    EXPECT_NE(seenControl, (HWND)0);
    RunScriptText("Setup\n{\nExtract\n}\n");
    EXPECT_EQ(seenControl, (HWND)0);
    // One for each of the three scripts; the Extract inside the dialog's block is not counted.
    EXPECT_EQ(standIns.extractions, 3);
    mainWindow = 0;
}

} // namespace
