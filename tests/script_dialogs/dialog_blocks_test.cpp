/*
 * Runs whole scripts against the headless window system, with handler functions answering the
 * dialogs in the user's place, and checks the variables, path buffers and files left behind. A
 * test calls Reset, installs a handler if a dialog needs an answer, and hands its script to
 * RunText or loads one with LoadScript. Handlers keep their state behind the context pointer. The
 * windows, the script state and the archive stream are global, so tests reset them first and
 * release what they opened.
 */
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include <unistd.h>

#include "archive/headers.h"
#include "archive/stream.h"
#include "extract/extract.h"
#include "extract/paths.h"
#include "integrity/crc.h"
#include "platform/linux/headless.h"
#include "platform/linux/host_path.h"
#include "run/run_state.h"
#include "script/install_state.h"
#include "script/script.h"
#include "script/tokens.h"
#include "shell/module_host.h"
#include "support/archive_builder.h"
#include "support/files.h"
#include "unpack/decoder_state.h"
#include "unpack/packed_stream.h"

namespace {

void Reset()
{
    UseModuleHost();
    HeadlessReset();
    ResetScriptState();
}

void RunText(const char *text)
{
    // The script buffer is owned through InstallScript and has to be freed before it is replaced;
    // free accepts the null pointer of a first run.
    free(InstallScript);
    SetScriptText(text, (uint32_t)strlen(text));
    RunScript();
}

/* Types a path into the edit field, checks box 10 and presses OK, once. */
int AnswerProbe(HWND dialog, void *context)
{
    int *turns = (int *)context;
    // The count rises on every call, whichever dialog is shown, so turns == 1 in the test also
    // shows that the dialog did not come back for a second answer.
    if ((*turns)++ != 0 || !HeadlessDialogIs(dialog, "Probe"))
        return 0;
    HeadlessType(GetDlgItem(dialog, 20), "C:\\Typed");
    HeadlessClick(GetDlgItem(dialog, 10));
    HeadlessClick(GetDlgItem(dialog, IDOK));
    return 1;
}

TEST(DialogBlocks, CheckBoxesAndControlTexts)
{
    Reset();
    int turns = 0;
    HeadlessSetHandler(AnswerProbe, &turns);
    // "Probe:" runs when the dialog opens, "Probe:$1" on OK (IDOK is 1) and "Probe:$20" when field
    // 20 changes. On opening, box 10 goes to 1 and back to 0, giving a = 1 and b = 0. Box 11 goes
    // from 2 to 0, so the block that sets e is skipped, while !$10 is true and sets g.
    RunText("Setup\n{\nOpenDialog Probe\nafter = 1\n}\n"
            "Probe:\n{\n$10 = 1\na = $10\n$10 = !$10\nb = $10\n$11 = 2\nc = $11\n"
            "$11 = !$11\nd = $11\nIf $11\n{\ne = 1\n}\nIf !$10\n{\ng = 1\n}\n}\n"
            "Probe:$1\n{\nSetDestination $20\nSetPassword $20\nSetArchivePath $20\nf = $10\nCloseDialog\n}\n"
            "Probe:$20\n{\nedited = 1\n}\n");
    EXPECT_EQ(turns, 1);
    EXPECT_EQ(GetVariable("a"), 1);
    EXPECT_EQ(GetVariable("b"), 0) << "! of a reference toggles the box";
    EXPECT_EQ(GetVariable("c"), 2) << "a three-state box takes 2";
    EXPECT_EQ(GetVariable("d"), 0);
    EXPECT_EQ(GetVariable("e"), 0);
    EXPECT_EQ(GetVariable("g"), 1);
    EXPECT_EQ(GetVariable("f"), 1) << "the user's click is seen";
    EXPECT_EQ(GetVariable("edited"), 1) << "an edit field's notifications run its block";
    EXPECT_EQ(GetVariable("after"), 1);
    // Only the destination gets a closing backslash; the password and the archive path keep the
    // text as typed.
    EXPECT_STREQ(destinationFolder, "C:\\Typed\\");
    EXPECT_STREQ(passwordBuffer, "C:\\Typed");
    EXPECT_STREQ(modulePath, "C:\\Typed");
    EXPECT_EQ(HeadlessActiveDialog(), (HWND)0);
}

/* Abort in a dialog opened from a dialog closes both; nothing after it runs. */
TEST(DialogBlocks, AbortClosesTheChainOfDialogs)
{
    Reset();
    // Each of the three blocks has a SetDestination after the point where Abort takes effect, so
    // an empty destinationFolder shows that none of them went on.
    RunText("Setup\n{\nOpenDialog Outer\nSetDestination main\n}\n"
            "Outer:\n{\nx = 1\nOpenDialog Inner\nSetDestination outer\n}\n"
            "Inner:\n{\nSetFont $1 Arial 12 B\ny = 1\nAbort\nSetDestination inner\n}\n");
    EXPECT_EQ(quitting, 1);
    EXPECT_STREQ(destinationFolder, "");
    EXPECT_EQ(GetVariable("x"), 0) << "the variable table is released";
    EXPECT_EQ(GetVariable("y"), 0);
    EXPECT_EQ(HeadlessActiveDialog(), (HWND)0);
    // The flag is global and would otherwise still be set when this test is over.
    quitting = 0;
}

/* A destination that cannot be made absolute within 259 characters gives
   no %%D: a path built on it is refused, not put elsewhere. */
TEST(DialogBlocks, DestinationThatDoesNotFitIsNoFolder)
{
    Reset();
    // The name is relative and 251 characters long, which leaves 8 of the 259 for the folder put
    // in front of it.
    std::string folder = std::string(250, 'd') + "\\";
    strcpy(destinationFolder, folder.c_str());
    RunText("Setup\n{\nSetArchivePath %%Dsetup.q01\n}\n");
    EXPECT_STREQ(modulePath, "");
    int cut = 0;
    // The failure is reported through the cut flag, as for an overlong token, so one test of the
    // flag covers both.
    TakeToken("x %%D", 1, &cut);
    EXPECT_EQ(cut, 1);
}

/* The data resource is the script even when the archive has a comment; the
   stream stays where it was. */
TEST(DialogBlocks, ResourceScriptWins)
{
    Reset();
    InitCrcTable();
    // A stored comment of 13 + 5 = 18 bytes holding "Setup". The zeros at 0, 1, 11 and 12 are
    // filled in below, the text check first because the header check covers it.
    uint8_t comment[13 + 5] = { 0, 0, 0x75, 0, 0, 18, 0, 5, 0, 20, 0x30, 0, 0, 'S', 'e', 't', 'u', 'p' };
    uint16_t crc = (uint16_t)~UpdateCrc(0xFFFFFFFFu, comment + 13, 5);
    comment[11] = (uint8_t)crc;
    comment[12] = (uint8_t)(crc >> 8);
    uint16_t check = (uint16_t)~UpdateCrc(0xFFFFFFFFu, comment + 2, 11);
    comment[0] = (uint8_t)check;
    comment[1] = (uint8_t)(check >> 8);
    ArchiveStream = tmpfile();
    // Two bytes in front put the block at offset 2, so a stream wrongly rewound to the start would
    // be noticed.
    fwrite("xx", 1, 2, ArchiveStream);
    fwrite(comment, 1, sizeof comment, ArchiveStream);
    fseek(ArchiveStream, 2, SEEK_SET);
    archiveHasComment = 1;
    LoadScript();
    EXPECT_EQ(ftell(ArchiveStream), 2);
    fclose(ArchiveStream);
    ArchiveStream = 0;
    archiveHasComment = 0;
    ASSERT_TRUE(InstallScript);
    EXPECT_EQ(std::string(InstallScript), "Setup\r\n{\r\nfromResource = 1\r\n}\r\n");
    // Running the script as well shows that the resource text was installed as the script, ready
    // to start.
    RunScript();
    EXPECT_EQ(GetVariable("fromResource"), 1);
}

struct ExtractTurns {
    int turns = 0;
    std::string progressText;
};

/* Presses OK (which extracts); then notes the progress control and cancels. */
int AnswerExtract(HWND dialog, void *context)
{
    ExtractTurns *t = (ExtractTurns *)context;
    if (!HeadlessDialogIs(dialog, "Probe"))
        return 0;
    // Pressing OK runs "Probe:$1", so the whole extraction happens inside this click. Only calls
    // for Probe are counted; the CRC dialog returns above and leaves the count alone.
    if (t->turns++ == 0)
        return HeadlessClick(GetDlgItem(dialog, IDOK));
    char text[260] = "";
    GetWindowTextA(GetDlgItem(dialog, 30), text, sizeof text);
    t->progressText = text;
    return HeadlessClick(GetDlgItem(dialog, IDCANCEL));
}

std::string ReadAll(const std::string &path)
{
    FILE *f = fopen(path.c_str(), "rb");
    // The marker keeps a file that was never written apart from an empty one.
    if (!f)
        return "(missing)";
    std::string text;
    char chunk[256];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0)
        text.append(chunk, n);
    fclose(f);
    return text;
}

/*
 * Extract from a dialog button shows each entry in the progress control. A
 * damaged entry opens the CRC dialog, whose block meets Extract again: there
 * it is no command, so "extract = 5" is an assignment.
 */
TEST(DialogBlocks, ExtractWithProgressAndNoNesting)
{
    Reset();
    InitCrcTable();
    // mkdtemp writes the final name over the X's, so this must be a writable array. The script
    // gets the folder as a module path, while the test reads the files back through the host path.
    char host[] = "/tmp/qel_script_XXXXXX";
    ASSERT_TRUE(mkdtemp(host));
    char folder[260];
    ASSERT_TRUE(ToModulePath(host, folder, sizeof folder));

    qeltest::Entry damaged = qeltest::StoredFile("b.txt", "beta");
    // A check value that does not match "beta" makes this entry fail. It stands between two good
    // ones, so c.txt shows that extraction goes on after the error.
    damaged.fileCrc = 1234;
    qeltest::Bytes archive = qeltest::ArchiveBuilder()
                                 .Add(qeltest::StoredFile("a.txt", "alpha"))
                                 .Add(damaged)
                                 .Add(qeltest::StoredFile("c.txt", "gamma"))
                                 .Build();
    ArchiveStream = qeltest::OpenBytes(archive);
    ASSERT_TRUE(ArchiveStream);
    // The archive has to be located before the script runs, since Extract works on the open
    // stream.
    ASSERT_NE(LocateArchive(), 0);
    UnpackWindow = (uint8_t *)malloc(WINDOW_SIZE);
    decoder.windowUsed = WINDOW_SIZE;
    decoder.inputBuffer = (uint8_t *)calloc(1, INPUT_BUFFER_SIZE);

    ExtractTurns turns;
    HeadlessSetHandler(AnswerExtract, &turns);
    // The folder is quoted so that it stays one token. In the CrcError block the bare Extract does
    // nothing, "extract = 5" sets a variable, and seen = 1 shows that the block ran on past both.
    std::string script = std::string("Setup\n{\nSetDestination \"") + folder + "\"\nInclude *.*\nOpenDialog Probe\n}\n"
                         "Probe:$1\n{\nExtract $30\n}\nProbe:$2\n{\nCloseDialog\n}\n"
                         "CrcError:\n{\nExtract\nextract = 5\nseen = 1\nCloseDialog\n}\n";
    RunText(script.c_str());

    EXPECT_EQ(turns.turns, 2);
    // The control still shows the last entry, because the handler reads it only after extraction
    // has finished.
    EXPECT_EQ(turns.progressText, "c.txt");
    EXPECT_EQ(GetVariable("seen"), 1);
    EXPECT_EQ(GetVariable("extract"), 5);
    EXPECT_EQ(extractionRunning, 0);
    EXPECT_EQ(ReadAll(std::string(host) + "/a.txt"), "alpha");
    EXPECT_EQ(ReadAll(std::string(host) + "/c.txt"), "gamma");
    EXPECT_EQ(std::string(GetToken("x %%D", 1)), ShownPath(folder) + "/");

    fclose(ArchiveStream);
    ArchiveStream = 0;
    free(UnpackWindow);
    free(decoder.inputBuffer);
    UnpackWindow = decoder.inputBuffer = 0;
    remove((std::string(host) + "/a.txt").c_str());
    // rmdir needs an empty folder, so b.txt is removed too; remove merely fails if the file is not
    // there.
    remove((std::string(host) + "/b.txt").c_str());
    remove((std::string(host) + "/c.txt").c_str());
    rmdir(host);
}

} // namespace
