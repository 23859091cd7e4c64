/* The command line as users of other tools know it: option forms, --,
   --version, what is missing named; qel x asking before it replaces a file,
   and a mask that matches nothing. */
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

#include "tool/pty_run.h"
#include "tool/tool_run.h"

namespace {

namespace fs = std::filesystem;

void MakeTree(const TempDir &t)
{
    MakeFolders(t / "tree");
    std::string text;
    for (int i = 0; i < 2000; i++)
        text += "line " + std::to_string(i % 17) + "\n";
    WriteFile(t / "tree/a.txt", text);
    WriteFile(t / "tree/b.txt", text + "b");
}

/* Every way of writing the same options packs the same archive, and every
   way of naming the destination extracts into it. */
TEST(CommandLine, OptionsAreWrittenAsInOtherTools)
{
    TempDir t;
    MakeTree(t);
    const std::vector<std::vector<std::string>> packings = {
        {"a", "-m5s", "x.qel", "tree"},          {"a", "-s", "-m", "5", "x.qel", "tree"},
        {"a", "--level=5", "--solid", "x.qel", "tree"}, {"a", "x.qel", "tree", "-sm5"},
        {"a", "--lev", "5", "--sol", "x.qel", "tree"},
    };
    std::string first;
    for (const auto &args : packings) {
        RunResult add = RunQel(args, t.path());
        ASSERT_EQ(add.exitCode, 0) << args[1] << ": " << add.out;
        RunResult list = RunQel({"l", "x.qel"}, t.path());
        EXPECT_NE(list.out.find("Archive x.qel, solid\n"), std::string::npos) << args[1] << ": " << list.out;
        EXPECT_NE(list.out.find(" m5 "), std::string::npos) << args[1] << ": " << list.out;
        if (first.empty())
            first = ReadFile(t / "x.qel");
        EXPECT_TRUE(ReadFile(t / "x.qel") == first) << args[1];
    }
    const std::vector<std::vector<std::string>> extractions = {
        {"x", "-oout1", "x.qel"}, {"x", "-o", "out2", "x.qel"}, {"x", "--output=out3", "x.qel"},
        {"x", "x.qel", "--output", "out4"}};
    for (size_t i = 0; i < extractions.size(); i++) {
        RunResult extract = RunQel(extractions[i], t.path());
        EXPECT_EQ(extract.exitCode, 0) << extract.out;
        EXPECT_EQ(ReadFile(t / ("out" + std::to_string(i + 1) + "/tree/b.txt")), ReadFile(t / "tree/b.txt")) << i;
    }

    /* "--" ends the options: a folder whose name begins with "-" is packed,
       never taken for a password or an option */
    MakeFolders(t / "-photos");
    WriteFile(t / "-photos/p.jpg", "jpeg");
    RunResult dashed = RunQel({"a", "p.qel", "--", "-photos"}, t.path());
    ASSERT_EQ(dashed.exitCode, 0) << dashed.out;
    EXPECT_NE(RunQel({"l", "p.qel"}, t.path()).out.find(" -photos\\p.jpg\n"), std::string::npos);
    RunResult bare = RunQel({"a", "q.qel", "-photos"}, t.path());
    EXPECT_EQ(bare.exitCode, 1);
    EXPECT_NE(bare.out.find("goes after \"--\""), std::string::npos) << bare.out;
    EXPECT_FALSE(fs::exists(t / "q.qel"));

    RunResult version = RunQel({"--version"}, t.path());
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.rfind("qel ", 0), 0u) << version.out;
}

/* A missing archive, path or value is named, with a pointer to the help
   and nothing else; so is an option a command does not know. */
TEST(CommandLine, WhatIsMissingIsNamed)
{
    TempDir t;
    struct Case {
        std::vector<std::string> args;
        const char *message;
    } cases[] = {
        {{"a"}, "qel a: name the ARCHIVE to create, then the files and folders to pack (see qel a --help)\n"},
        {{"a", "x.qel"}, "qel a: name the files and folders to pack after the archive \"x.qel\" (see qel a --help)\n"},
        {{"a", "x.qel", "tree", "-z"}, "qel a: -z needs a FILE after it (see qel a --help)\n"},
        {{"a", "-v", "10q", "x.qel", "tree"}, "cannot read the volume size \"10q\""},
        {{"a", "-m7", "x.qel", "tree"}, "the level is 0 to 5, not \"7\""},
        {{"x", "--output"}, "qel x: --output needs a folder after it (see qel x --help)\n"},
        {{"x"}, "qel x: name the ARCHIVE to extract (see qel x --help)\n"},
        {{"x", "-k", "x.qel"}, "qel x: unknown option \"-k\""},
        {{"t", "x.qel", "a.txt"}, "qel t tests the whole archive and takes no masks"},
        {{"l"}, "qel l: name the ARCHIVE to list (see qel l --help)\n"},
        {{"sfx", "x.qel"}, "qel sfx: name the OUTPUT installer after the archive (see qel sfx --help)\n"},
        {{"lint"}, "qel lint: name the SCRIPT to check (see qel lint --help)\n"},
        {{"lint", "--module"}, "qel lint: --module needs a MODULE after it (see qel lint --help)\n"},
    };
    for (const Case &c : cases) {
        RunResult r = RunQel(c.args, t.path());
        EXPECT_EQ(r.exitCode, 1) << c.args[0] << " " << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("usage:"), std::string::npos) << "no whole help: " << r.out;
    }
}

/* qel x asks before it replaces a file: yes, no, all, none; -y replaces
   and -n keeps without asking; with nobody to ask the files are kept, each
   named, and the exit code is 1. */
TEST(CommandLine, ExistingFilesAreAskedAbout)
{
    TempDir t;
    MakeFolders(t / "tree");
    for (const char *name : {"1", "2", "3", "4"})
        WriteFile(t / "tree/" + name, std::string("new ") + name);
    ASSERT_EQ(RunQel({"a", "x.qel", "tree"}, t.path()).exitCode, 0);
    auto older = [&] {
        fs::remove_all(t / "out");
        MakeFolders(t / "out/tree");
        for (const char *name : {"1", "2", "3", "4"})
            WriteFile(t / "out/tree/" + name, "old");
        chmod((t / "out/tree/1").c_str(), 0444);
    };
    auto contents = [&] {
        std::string all;
        for (const char *name : {"1", "2", "3", "4"})
            all += ReadFile(t / "out/tree/" + name) + ";";
        return all;
    };

    older();
    PtyResult asked = RunQelOnTerminal({"x", "-o", "out", "x.qel"}, t.path(),
                                       {{"\"out/tree/1\" exists (read-only); replace it? [y]es, [n]o, [a]ll, [N]one: ",
                                         "n\r"},
                                        {"\"out/tree/2\" exists; replace it?", "y\r"},
                                        {"\"out/tree/3\" exists; replace it?", "a\r"}});
    ASSERT_TRUE(asked.stepsMet) << asked.out;
    EXPECT_EQ(asked.exitCode, 0) << asked.out;
    EXPECT_EQ(Count(asked.out, "replace it?"), 3) << asked.out;
    EXPECT_EQ(contents(), "old;new 2;new 3;new 4;");

    older();
    PtyResult none = RunQelOnTerminal({"x", "-o", "out", "x.qel"}, t.path(), {{"replace it?", "N\r"}});
    ASSERT_TRUE(none.stepsMet) << none.out;
    EXPECT_EQ(none.exitCode, 0) << none.out;
    EXPECT_EQ(Count(none.out, "replace it?"), 1) << none.out;
    EXPECT_EQ(contents(), "old;old;old;old;");

    struct Case {
        const char *option;
        const char *after;
        int status;
        int messages;
    } cases[] = {{"-y", "new 1;new 2;new 3;new 4;", 0, 0}, {"-n", "old;old;old;old;", 0, 0},
                 {nullptr, "old;old;old;old;", 1, 5}};
    for (const Case &c : cases) {
        older();
        std::vector<std::string> args{"x", "-o", "out", "x.qel"};
        if (c.option)
            args.insert(args.begin() + 1, c.option);
        RunResult r = RunQel(args, t.path());
        EXPECT_EQ(r.exitCode, c.status) << r.out;
        EXPECT_EQ(contents(), c.after) << r.out;
        EXPECT_EQ(Count(r.out, "qel: "), c.messages) << r.out;
        if (!c.option) {
            EXPECT_NE(r.out.find("4 existing files were kept; -y replaces them"), std::string::npos) << r.out;
        }
    }
}

/* A mask that matches no entry is named and makes the exit code 1; the
   others are extracted. */
TEST(CommandLine, AMaskThatMatchesNothingIsAnError)
{
    TempDir t;
    MakeTree(t);
    ASSERT_EQ(RunQel({"a", "x.qel", "tree"}, t.path()).exitCode, 0);
    RunResult r = RunQel({"x", "-o", "out", "x.qel", "tree/a.txt", "tree/*.doc", "*.*"}, t.path());
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_EQ(r.out, "qel: no entry matches \"tree/*.doc\"\n");
    EXPECT_TRUE(fs::exists(t / "out/tree/b.txt"));
}

} // namespace
