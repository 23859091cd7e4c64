#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "archive/headers.h"
#include "archive/stream.h"
#include "extract/extract.h"
#include "extract/paths.h"
#include "integrity/crc.h"
#include "platform/linux/headless.h"
#include "script/install_state.h"
#include "script/script.h"
#include "script/tokens.h"
#include "shell/run_state.h"

/* Until the extraction driver and path completion are linked in, these
   tests need only their names; they never extract. */
__attribute__((weak)) void ExtractFiles() {}
__attribute__((weak)) void MakeFullPath(char *out, const char *path)
{
    snprintf(out, 260, "%s", path);
}

namespace {

void Reset()
{
    HeadlessReset();
    free(InstallScript);
    InstallScript = 0;
    scriptLength = scriptPos = 0;
    ReleaseVariables();
    quitting = 0;
    mainWindow = 0;
    destinationFolder[0] = passwordBuffer[0] = modulePath[0] = 0;
}

void RunText(const char *text)
{
    free(InstallScript);
    SetScriptText(text, (uint32_t)strlen(text));
    RunScript();
}

/* Types a path into the edit field, checks box 10 and presses OK, once. */
int AnswerProbe(HWND dialog, void *context)
{
    int *turns = (int *)context;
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
    RunText("Setup\n{\nOpenDialog Probe\nafter = 1\n}\n"
            "Probe:\n{\n$10 = 1\na = $10\n$10 = !$10\nb = $10\n$11 = 2\nc = $11\n"
            "$11 = !$11\nd = $11\nIf $11\n{\ne = 1\n}\nIf !$10\n{\ng = 1\n}\n}\n"
            "Probe:$1\n{\nSetDestination $20\nSetPassword $20\nSetArchivePath $20\nf = $10\nCloseDialog\n}\n");
    EXPECT_EQ(turns, 1);
    EXPECT_EQ(GetVariable("a"), 1);
    EXPECT_EQ(GetVariable("b"), 0) << "! of a reference toggles the box";
    EXPECT_EQ(GetVariable("c"), 2) << "a three-state box takes 2";
    EXPECT_EQ(GetVariable("d"), 0);
    EXPECT_EQ(GetVariable("e"), 0);
    EXPECT_EQ(GetVariable("g"), 1);
    EXPECT_EQ(GetVariable("f"), 1) << "the user's click is seen";
    EXPECT_EQ(GetVariable("after"), 1);
    EXPECT_STREQ(destinationFolder, "C:\\Typed\\");
    EXPECT_STREQ(passwordBuffer, "C:\\Typed");
    EXPECT_STREQ(modulePath, "C:\\Typed");
    EXPECT_EQ(HeadlessActiveDialog(), (HWND)0);
}

/* Abort in a dialog opened from a dialog closes both; nothing after it runs. */
TEST(DialogBlocks, AbortClosesTheChainOfDialogs)
{
    Reset();
    RunText("Setup\n{\nOpenDialog Outer\nSetDestination main\n}\n"
            "Outer:\n{\nx = 1\nOpenDialog Inner\nSetDestination outer\n}\n"
            "Inner:\n{\nSetFont $1 Arial 12 B\ny = 1\nAbort\nSetDestination inner\n}\n");
    EXPECT_EQ(quitting, 1);
    EXPECT_STREQ(destinationFolder, "");
    EXPECT_EQ(GetVariable("x"), 0) << "the variable table is released";
    EXPECT_EQ(GetVariable("y"), 0);
    EXPECT_EQ(HeadlessActiveDialog(), (HWND)0);
    quitting = 0;
}

/* The data resource is the script even when the archive has a comment; the
   stream stays where it was. */
TEST(DialogBlocks, ResourceScriptWins)
{
    Reset();
    InitCrcTable();
    uint8_t comment[13 + 5] = { 0, 0, 0x75, 0, 0, 18, 0, 5, 0, 20, 0x30, 0, 0, 'S', 'e', 't', 'u', 'p' };
    uint16_t crc = (uint16_t)~UpdateCrc(0xFFFFFFFFu, comment + 13, 5);
    comment[11] = (uint8_t)crc;
    comment[12] = (uint8_t)(crc >> 8);
    uint16_t check = (uint16_t)~UpdateCrc(0xFFFFFFFFu, comment + 2, 11);
    comment[0] = (uint8_t)check;
    comment[1] = (uint8_t)(check >> 8);
    ArchiveStream = tmpfile();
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
    RunScript();
    EXPECT_EQ(GetVariable("fromResource"), 1);
}

} // namespace
