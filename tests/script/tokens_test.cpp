/*
 * Checks the text handling beneath the script commands: splitting lines into tokens, expanding the
 * %% sequences, parsing numbers, and storing and evaluating variables. Most tests walk a table of
 * inputs and expected results. Tokens are returned in a small set of reused buffers, and expansion
 * reads globals such as modulePath and destinationFolder, so the tests set those before use and
 * clear them afterwards.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "archive/entry.h"
#include "run/run_state.h"
#include "script/stand_ins.h"
#include "script/tokens.h"
#include "support/files.h"

namespace {

struct TokenCase {
    const char *line;
    int n;
    const char *expected;
};

TEST(Tokens, SplitAndQuote)
{
    // Tokens count from 0, and a run of commas, blanks or tabs separates like a single one. Inside
    // quotes, %%" gives a quote character without closing the token, and text stuck to a closing
    // quote is dropped. An index past the end gives "", the same as an empty quoted token.
    const TokenCase cases[] = {
        { "one,two  three", 0, "one" },
        { "one,two  three", 1, "two" },
        { "one,two  three", 2, "three" },
        { "one,two  three", 3, "" },
        { "  ,, lead", 0, "lead" },
        { "a \"b c, d\" e", 1, "b c, d" },
        { "a \"b c, d\" e", 2, "e" },
        { "a \"x%%\" y\" z", 1, "x\" y" },
        { "a \"x%%\" y\" z", 2, "z" },
        { "a \"open to end", 1, "open to end" },
        { "a \"q\"tail next", 1, "q" },
        { "a \"q\"tail next", 2, "next" },
        { "a \"\" b", 1, "" },
        { "a \"\" b", 2, "b" },
        { "\t\"%%\"\"", 0, "\"" },
        { "", 0, "" },
    };
    for (const TokenCase &c : cases)
        EXPECT_STREQ(GetToken(c.line, c.n), c.expected) << c.line << " #" << c.n;
}

TEST(Tokens, SixteenSlotsThenReuse)
{
    char *first = GetToken("first", 0);
    // With the first call these fifteen use all sixteen slots, so the next call overwrites the
    // first. A token must be used or copied before sixteen more are taken.
    for (int i = 0; i < 15; i++)
        GetToken("other", 0);
    EXPECT_STREQ(first, "first");
    EXPECT_EQ(GetToken("seventeenth", 0), first);
    EXPECT_STREQ(first, "seventeenth");
}

TEST(Tokens, OverlongTokensAreCutAndMarked)
{
    std::string line = "cmd " + std::string(300, 'x') + " next";
    int cut = 0;
    char *token = TakeToken(line.c_str(), 1, &cut);
    EXPECT_EQ(strlen(token), 255u);
    EXPECT_EQ(cut, 1);
    // The flag is written on every call, so a cut token leaves no mark on the next one.
    EXPECT_STREQ(TakeToken(line.c_str(), 2, &cut), "next");
    EXPECT_EQ(cut, 0);

    ResetStandIns();
    memset(modulePath, 'm', 200);
    modulePath[200] = 0;
    // Expanded, the token would have 200 + 1 + 200 = 401 characters. Expanded text is cut at 259,
    // where the plain token above was cut at 255.
    token = TakeToken("cmd %%A\\%%A", 1, &cut);
    EXPECT_EQ(strlen(token), 259u);
    EXPECT_EQ(cut, 1);
    modulePath[0] = 0;
}

TEST(Expansion, Sequences)
{
    ResetStandIns();
    strcpy(modulePath, "C:\\setup.exe");
    strcpy(entryState.entryName, "docs\\read.me");
    char current[260];
    ASSERT_NE(PlatformDriveDirectory(0, current, sizeof current), 0);
    // A root folder already ends in a backslash, so one is added only where it is missing.
    std::string here = std::string(current) + (current[strlen(current) - 1] == '\\' ? "" : "\\");
    char temp[260];
    // The expected text comes from the same call, so the test holds whichever GetTempPathA is
    // linked in.
    GetTempPathA(sizeof temp, temp);
    std::string tempText = temp;
    if (tempText.empty() || tempText.back() != '\\')
        tempText += '\\';

    struct {
        const char *destination;
        const char *text;
        std::string expected;
    } cases[] = {
        /* folders read with slashes on Linux; the entry's name as stored */
        { "", "%%D", ShownPath(here) },
        { "X:\\Apps\\", "%%Dbin", "X:/Apps/bin" },
        { "", "[%%A]", "[C:/setup.exe]" },
        { "", "%%F", "docs\\read.me" },
        { "", "%%T", ShownPath(tempText) },
        { "", "say %%\"hi%%\"", "say \"hi\"" },
        { "", "%%d %%x % %%", "%%d %%x % %%" },
    };
    // An empty destination makes %%D the current folder. Unknown or lower-case sequences and a
    // lone % stay as written.
    for (const auto &c : cases) {
        strcpy(destinationFolder, c.destination);
        char text[EXPANDED_SIZE];
        // Expansion works in place and can lengthen the text, so it needs a writable buffer with
        // room to grow.
        strcpy(text, c.text);
        EXPECT_EQ(ExpandVariables(text), 0);
        EXPECT_EQ(std::string(text), c.expected) << c.text;
    }
    ResetStandIns();
    entryState.entryName[0] = 0;
}

/* The program-files folder comes from the registry, with a lone backslash
   when it is not recorded there. */
TEST(Expansion, ProgramFiles)
{
    HKEY key;
    // One byte more than the size passed on, and zeroed, so the value ends in a NUL even if the
    // registry data has none.
    char value[261] = "";
    DWORD size = 260;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion", 0, KEY_QUERY_VALUE, &key) == ERROR_SUCCESS) {
        if (RegQueryValueExA(key, "ProgramFilesDir", 0, 0, (LPBYTE)value, &size) != ERROR_SUCCESS)
            value[0] = 0;
        RegCloseKey(key);
    }
    std::string expected = value;
    if (expected.empty() || expected.back() != '\\')
        expected += '\\';
    char text[EXPANDED_SIZE] = "%%Papp";
    ExpandVariables(text);
    EXPECT_EQ(std::string(text), ShownPath(expected) + "app");
}

TEST(Numbers, ParseNumber)
{
    // Digits must follow the sign directly, so "- 3" gives 0. Parsing stops at the first other
    // character.
    const struct {
        const char *text;
        int32_t value;
    } cases[] = {
        { "42", 42 }, { "  -17x", -17 }, { "+8", 8 }, { "abc", 0 }, { "", 0 }, { "- 3", 0 }, { "7up", 7 },
    };
    for (const auto &c : cases)
        EXPECT_EQ(ParseNumber(c.text), c.value) << c.text;
}

TEST(Variables, NamesAreCaseSensitiveAndCutAt32)
{
    ResetStandIns();
    // Both names share their first 32 characters, so setting the second replaces the 3 with 4. The
    // name of 31 is a different variable.
    std::string long40 = std::string(32, 'n') + "ABCDEFGH";
    std::string other40 = std::string(32, 'n') + "zzzzzzzz";
    SetVariable("Count", 1);
    SetVariable("count", 2);
    SetVariable(long40.c_str(), 3);
    SetVariable(other40.c_str(), 4);
    EXPECT_EQ(GetVariable("Count"), 1);
    EXPECT_EQ(GetVariable("count"), 2);
    EXPECT_EQ(GetVariable(long40.c_str()), 4);
    EXPECT_EQ(GetVariable(std::string(32, 'n').c_str()), 4);
    EXPECT_EQ(GetVariable(std::string(31, 'n').c_str()), 0);
    EXPECT_EQ(GetVariable("missing"), 0);
    ReleaseVariables();
    EXPECT_EQ(GetVariable("Count"), 0);
}

TEST(Variables, Operands)
{
    ResetStandIns();
    SetVariable("two", 2);
    SetVariable("!x", 9);
    // Text that starts with a digit is a number; "-3" does not, and gives 0. A trailing blank
    // counts as part of the name, so "two " is unknown and gives 0, and "!" turns 0 into 1 and
    // other values into 0.
    const struct {
        const char *text;
        int32_t value;
    } cases[] = {
        { "!0", 1 }, { "!5", 0 }, { "!unknown", 1 }, { "7abc", 7 }, { "two", 2 }, { "!two", 0 },
        { "-3", 0 }, { "!!x", 0 }, { "$5", 0 }, { "!$5", 1 }, { "two ", 0 },
    };
    for (const auto &c : cases)
        EXPECT_EQ(EvaluateOperand(0, c.text), c.value) << c.text;
}

} // namespace
