/* Command-line splitting by the platform's rules, and finding the program. */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/linux/command_line.h"
#include "platform_sys/sandbox.h"

static std::vector<std::string> Split(const char *line)
{
    // One byte more than the line is enough, because each blank between items makes room for a
    // terminator: "a b" takes 3 bytes and becomes two items of 2 bytes each, 4 in all.
    std::string buffer(strlen(line) + 1, '\0');
    char *items[64];
    int count = SplitCommandLine(line, &buffer[0], buffer.size(), items, 64);
    EXPECT_GE(count, 0) << line;
    // The items are copied into strings before the local buffer goes away, and a refused line (-1)
    // gives an empty list.
    return std::vector<std::string>(items, items + (count > 0 ? count : 0));
}

TEST(CommandLine, SplitsByThePlatformRules)
{
    struct Case {
        const char *line;
        std::vector<std::string> items;
    };
    // Backslashes count only before a quotation mark. Two and a mark give one backslash and open a
    // group, so \\"a b" becomes \a b; three and a mark give a backslash and a literal mark. A
    // doubled mark inside a group is one literal mark.
    const Case cases[] = {
        {"", {}},
        {"   ", {}},
        {"prog", {"prog"}},
        {"  prog  a\t b  ", {"prog", "a", "b"}},
        {"\"\\my dir\\prog\" x", {"\\my dir\\prog", "x"}},
        /* The program's quotation marks only group; its backslashes stay. */
        {"\"a b\"c\\ d", {"a bc\\", "d"}},
        {"p \"a b\" c", {"p", "a b", "c"}},
        {"p a\"b c\"d", {"p", "ab cd"}},
        {"p \"\"", {"p", ""}},
        {"p \\\"a", {"p", "\"a"}},
        {"p \\\\\"a b\"", {"p", "\\a b"}},
        {"p \\\\\\\"a", {"p", "\\\"a"}},
        {"p a\\\\b \\c\\", {"p", "a\\\\b", "\\c\\"}},
        {"p \"a\"\"b\"", {"p", "a\"b"}},
        {"p \"open", {"p", "open"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Split(c.line), c.items) << "line: " << c.line;
}

TEST(CommandLine, RefusesTooSmallABuffer)
{
    char buffer[4];
    char *items[4];
    EXPECT_EQ(SplitCommandLine("abcd", buffer, sizeof buffer, items, 4), -1);
    // Five items of two bytes each exceed both the 4-byte buffer and the 4 item slots.
    EXPECT_EQ(SplitCommandLine("a b c d e", buffer, sizeof buffer, items, 4), -1);
}

class ProgramSearch : public Sandbox {};

TEST_F(ProgramSearch, FindsOnPathAndWithoutExe)
{
    WriteFile("bin/tool", "#!/bin/sh\n", true);
    WriteFile("bin/plain", "data", false);
    setenv("PATH", (Host("empty") + ":" + Host("bin")).c_str(), 1);
    char out[1024];
    struct Case {
        std::string name;
        std::string found; /* "" = not found */
    };
    // The .exe ending is dropped whatever its case, but the rest must match exactly, so TOOL.EXE
    // looks for TOOL and fails. A file without the execute bit is passed over on PATH, yet found
    // when its path is given; a folder is not found either way.
    const Case cases[] = {
        {"tool", Host("bin/tool")},
        {"TOOL.EXE", ""},
        {"tool.exe", Host("bin/tool")},
        {"plain", ""},
        {Host("bin/tool"), Host("bin/tool")},
        {Host("bin/tool.Exe"), Host("bin/tool")},
        {Host("bin/plain"), Host("bin/plain")},
        {Host("bin/missing"), ""},
        {Host("bin"), ""},
    };
    for (const Case &c : cases) {
        int found = FindProgram(c.name.c_str(), out, sizeof out);
        EXPECT_EQ(found != 0, !c.found.empty()) << c.name;
        if (found) {
            EXPECT_EQ(out, c.found) << c.name;
        }
    }
}

TEST_F(ProgramSearch, LeadingProgramWithBlanks)
{
    WriteFile("my app/run me", "#!/bin/sh\n", true);
    // This file matches the line up to its first blank, so the search must go on to the longer
    // name.
    WriteFile("my", "not a program folder", false);
    char out[1024];
    std::string line = Module("my app/run me") + " --flag";
    // The result is the length of the program's part of the line, in the line's own spelling,
    // while out receives the host path.
    EXPECT_EQ(FindLeadingProgram(line.c_str(), out, sizeof out), Module("my app/run me").size());
    EXPECT_EQ(out, Host("my app/run me"));
    EXPECT_EQ(FindLeadingProgram(("\"" + line).c_str(), out, sizeof out), 0u);
    EXPECT_EQ(FindLeadingProgram(Module("nothing here").c_str(), out, sizeof out), 0u);
}
