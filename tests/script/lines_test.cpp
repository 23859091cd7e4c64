/*
 * Runs the script line readers over text held in memory and compares what they return: how line
 * ends, blank lines and comments are treated, where a script stops, and how overlong lines are
 * cut. Most cases go through AllLines, which installs a text with SetScriptText and reads until
 * the reader returns zero. The text and the read position are globals, so each new text begins
 * with ResetStandIns.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "script/script.h"
#include "script/stand_ins.h"

namespace {

std::vector<std::string> AllLines(const std::string &text, int raw = 0)
{
    ResetStandIns();
    SetScriptText(text.data(), (uint32_t)text.size());
    std::vector<std::string> lines;
    char line[LINE_SIZE];
    while (raw ? ReadRawLine(line) : ReadLine(line))
        lines.push_back(line);
    return lines;
}

TEST(Lines, LineEndsBlanksAndComments)
{
    // Only a semicolon that opens a line, after blanks at most, makes it a comment; trailing
    // blanks stay.
    const std::vector<std::string> expected = { "first ", "second", "x ; not a comment", "last" };
    for (const char *text : {
             "first \r\nsecond\r\n\r\n   \t\r\nx ; not a comment\r\n  ; comment\r\nlast",
             "first \nsecond\n\n   \t\nx ; not a comment\n  ; comment\nlast\n",
             "first \rsecond\r\r   \t\rx ; not a comment\r  ; comment\rlast\r",
         })
        EXPECT_EQ(AllLines(text), expected) << text;
    EXPECT_EQ(AllLines("a\n;c\nb", 1), (std::vector<std::string> { "a", ";c", "b" }));
}

TEST(Lines, NulEndsTheScriptAndTheEndLeavesThePosition)
{
    // The explicit length of 14 carries the text past its embedded NUL, where a plain literal
    // would stop.
    EXPECT_EQ(AllLines(std::string("one\ntwo\0three\n", 14)), (std::vector<std::string> { "one", "two" }));
    uint32_t end = scriptPos;
    char line[LINE_SIZE];
    EXPECT_EQ(ReadLine(line), 0);
    EXPECT_EQ(scriptPos, end);
    free(InstallScript);
    InstallScript = 0;
    EXPECT_EQ(ReadRawLine(line), 0);
}

TEST(Lines, LongLinesAreCutAndMarked)
{
    std::string text = std::string(300, 'a') + "\nshort";
    ResetStandIns();
    SetScriptText(text.data(), (uint32_t)text.size());
    char line[LINE_SIZE + 8];
    // The characters and their NUL fill bytes 0 to 255, so the '#' at 256 must survive.
    memset(line, '#', sizeof line);
    ASSERT_EQ(ReadLine(line), LINE_CUT);
    EXPECT_EQ(strlen(line), 255u);
    EXPECT_EQ(line[256], '#');
    ASSERT_EQ(ReadLine(line), LINE_READ);
    EXPECT_STREQ(line, "short");
}

/* A line holds 255 characters whatever bytes they take: an older script
   in code page 1252, whose letters double in UTF-8, keeps its lines whole,
   and a cut never splits a character. */
TEST(Lines, LengthsCountCharacters)
{
    struct Case {
        std::string text;
        int read;
        std::string first;
    } cases[] = {
        {std::string(255, '\xe9'), LINE_READ, ""},
        {std::string(256, '\xe9'), LINE_CUT, ""},
        {"x" + std::string(256, '\xe9'), LINE_CUT, "x"},
    };
    for (const Case &c : cases) {
        std::vector<std::string> lines = AllLines(c.text + "\nnext");
        ASSERT_EQ(lines.size(), 2u);
        std::string expected = c.first;
        // Byte 0xE9 turns into two bytes: 255 letters take 510, and "x" with 254 letters takes 1 +
        // 508 = 509.
        while (expected.size() < 2 * 255 - c.first.size())
            expected += "\xc3\xa9";
        if (!c.first.empty())
            expected.resize(1 + 2 * 254);
        EXPECT_EQ(lines[0], expected) << c.text.size();
        char line[LINE_SIZE];
        ResetStandIns();
        std::string text = c.text + "\n";
        SetScriptText(text.data(), (uint32_t)text.size());
        EXPECT_EQ(ReadLine(line), c.read);
    }
}

} // namespace
