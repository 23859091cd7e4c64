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
    memset(line, '#', sizeof line);
    ASSERT_EQ(ReadLine(line), LINE_CUT);
    EXPECT_EQ(strlen(line), 255u);
    EXPECT_EQ(line[256], '#');
    ASSERT_EQ(ReadLine(line), LINE_READ);
    EXPECT_STREQ(line, "short");
}

} // namespace
