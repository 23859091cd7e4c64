/* qel a and the trees users give it: links followed as other archivers
   follow them, what cannot be read passed over with a warning, what cannot
   be stored all named in one run before anything is written, and
   --exclude. */
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "tool/pty_run.h"
#include "tool/tool_run.h"

namespace {

namespace fs = std::filesystem;

/* Links to folders and files are stored as what they lead to, a link back
   to a folder it lies in (a loop) and a link to nothing are passed over
   with a warning; the rest comes back as plain files and folders. */
TEST(InputTree, LinksAreFollowedAndLoopsAndDanglingLinksPassedOver)
{
    TempDir t;
    MakeFolders(t / "tree/data/deep");
    MakeFolders(t / "elsewhere");
    WriteFile(t / "tree/data/a.txt", "a");
    WriteFile(t / "tree/data/deep/d.txt", "d");
    WriteFile(t / "elsewhere/b.txt", "b");
    fs::create_directory_symlink("data", t / "tree/to-data");
    fs::create_symlink("data/a.txt", t / "tree/to-a.txt");
    fs::create_directory_symlink("../elsewhere", t / "tree/outside");
    fs::create_directory_symlink(".", t / "tree/loop");
    fs::create_directory_symlink("../..", t / "tree/data/deep/up");
    fs::create_symlink("nowhere", t / "tree/dangling");

    RunResult add = RunQel({"a", "x.qel", "tree"}, t.path());
    ASSERT_EQ(add.exitCode, 0) << add.out;
    for (const char *passed : {"tree/loop\": a link back to a folder it lies in",
                               "tree/to-data/deep/up\": a link back", "tree/data/deep/up\": a link back",
                               "tree/dangling\": a link to nothing"})
        EXPECT_NE(add.out.find(std::string("warning: passed over \"") + passed), std::string::npos)
            << passed << "\n" << add.out;

    RunResult extract = RunQel({"x", "-o", "out", "x.qel"}, t.path());
    ASSERT_EQ(extract.exitCode, 0) << extract.out;
    EXPECT_EQ(TreeOf(t / "out"), (std::vector<std::string>{
                                     "tree/", "tree/data/", "tree/data/a.txt", "tree/data/deep/",
                                     "tree/data/deep/d.txt", "tree/outside/", "tree/outside/b.txt", "tree/to-a.txt",
                                     "tree/to-data/", "tree/to-data/a.txt", "tree/to-data/deep/",
                                     "tree/to-data/deep/d.txt"}));
    for (const char *path : {"tree/to-a.txt", "tree/to-data", "tree/outside/b.txt"})
        EXPECT_FALSE(fs::is_symlink(t / ("out/" + std::string(path)))) << path;
    EXPECT_EQ(ReadFile(t / "out/tree/to-data/deep/d.txt"), "d");
}

/* Names that differ only in letter case, names the installer cannot
   recreate and paths that are not there: each one named in the one run,
   with the way out, and nothing written. Leaving them out with --exclude
   (letter case counts there, as on the file system) packs the rest. */
TEST(InputTree, EveryRefusalIsNamedInOneRun)
{
    TempDir t;
    MakeFolders(t / "tree/sub");
    MakeFolders(t / "tree/Docs");
    MakeFolders(t / "tree/docs");
    WriteFile(t / "tree/Readme.txt", "1");
    WriteFile(t / "tree/README.TXT", "2");
    WriteFile(t / "tree/sub/a", "3");
    WriteFile(t / "tree/sub/A", "4");
    WriteFile(t / "tree/bad\xFF.txt", "5");
    WriteFile(t / "tree/aux.txt", "6");
    WriteFile(t / "tree/fine.txt", "7");

    RunResult add = RunQel({"a", "x.qel", "tree", "missing"}, t.path());
    EXPECT_EQ(add.exitCode, 1) << add.out;
    for (const char *named : {"\"tree/README.TXT\" and \"tree/Readme.txt\": their names differ only in letter case",
                              "\"tree/sub/A\" and \"tree/sub/a\"", "\"tree/Docs\" and \"tree/docs\"",
                              "tree/bad\xFF.txt", "\"tree/aux.txt\"", "cannot read \"missing\""})
        EXPECT_NE(add.out.find(named), std::string::npos) << named << "\n" << add.out;
    EXPECT_NE(add.out.find("rename them, or leave them out with --exclude MASK; nothing was written"),
              std::string::npos)
        << add.out;
    EXPECT_FALSE(fs::exists(t / "x.qel"));

    RunResult rest = RunQel({"a", "-x", "README.TXT", "-x", "tree/sub/A", "--exclude=docs", "-x", "bad*", "-x",
                             "aux.txt", "x.qel", "tree"},
                            t.path());
    ASSERT_EQ(rest.exitCode, 0) << rest.out;
    RunResult extract = RunQel({"x", "-o", "out", "x.qel"}, t.path());
    ASSERT_EQ(extract.exitCode, 0) << extract.out;
    EXPECT_EQ(TreeOf(t / "out"), (std::vector<std::string>{"tree/", "tree/Docs/", "tree/Readme.txt", "tree/fine.txt",
                                                            "tree/sub/", "tree/sub/a"}));
}

/* The refusals that no renaming mends say what does: a path that is not
   there is named alone, two files that would be stored under one name are
   told to be given by their folders; a name too long to install into most
   folders is packed with a warning. */
TEST(InputTree, EachRefusalGivesTheWayOutThatFits)
{
    TempDir t;
    MakeFolders(t / "a");
    MakeFolders(t / "b");
    WriteFile(t / "a/readme.txt", "a");
    WriteFile(t / "b/readme.txt", "b");
    MakeFolders(t / std::string(120, 'd'));
    WriteFile(t / (std::string(120, 'd') + "/" + std::string(60, 'n') + ".txt"), "long");
    struct Case {
        std::vector<std::string> paths;
        int status;
        const char *says;
        const char *never;
    } cases[] = {
        {{"paylod"}, 1, "qel: cannot read \"paylod\": No such file or directory; nothing was written\n", "rename"},
        {{"a/readme.txt", "b/readme.txt"}, 1,
         "cannot store both \"a/readme.txt\" and \"b/readme.txt\": both would be stored as \"readme.txt\"",
         "letter case"},
        {{std::string(120, 'd')}, 0, "is a name of 185 characters, and an installed file's path holds at most 259: it installs only "
                    "into a folder of at most 73 characters; shorten its folders or its name", "nothing was written"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.paths[0]);
        std::vector<std::string> args{"a", "x.qel"};
        args.insert(args.end(), c.paths.begin(), c.paths.end());
        RunResult add = RunQel(args, t.path());
        EXPECT_EQ(add.exitCode, c.status) << add.out;
        EXPECT_NE(add.out.find(c.says), std::string::npos) << add.out;
        EXPECT_EQ(add.out.find(c.never), std::string::npos) << add.out;
        EXPECT_EQ(fs::exists(t / "x.qel"), c.status == 0);
    }
}

/* --exclude and --exclude-from: a folder goes with everything below it, a
   mask without '/' matches in every folder; a mask that leaves nothing out
   is said to. */
TEST(InputTree, ExcludedFilesAndFoldersAreLeftOut)
{
    TempDir t;
    MakeFolders(t / "tree/.git/objects");
    MakeFolders(t / "tree/sub/build");
    WriteFile(t / "tree/.git/objects/x", "x");
    WriteFile(t / "tree/a.bak", "a");
    WriteFile(t / "tree/sub/b.bak", "b");
    WriteFile(t / "tree/sub/keep.txt", "k");
    WriteFile(t / "tree/sub/build/out.o", "o");
    WriteFile(t / "masks.txt", "# what the build leaves\r\nbuild/\n\n");

    RunResult add = RunQel({"a", "-x", "*.bak", "--exclude", ".git", "--exclude-from", "masks.txt", "-x", "*.tmp",
                            "x.qel", "tree"},
                           t.path());
    ASSERT_EQ(add.exitCode, 0) << add.out;
    EXPECT_NE(add.out.find("warning: --exclude \"*.tmp\" left nothing out"), std::string::npos) << add.out;
    EXPECT_EQ(Count(add.out, "warning"), 1) << add.out;
    RunResult extract = RunQel({"x", "-o", "out", "x.qel"}, t.path());
    ASSERT_EQ(extract.exitCode, 0) << extract.out;
    EXPECT_EQ(TreeOf(t / "out"), (std::vector<std::string>{"tree/", "tree/sub/", "tree/sub/keep.txt"}));

    RunResult missing = RunQel({"a", "--exclude-from", "none.txt", "y.qel", "tree"}, t.path());
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.out.find("cannot read the masks of \"none.txt\""), std::string::npos) << missing.out;
}

/* A file or folder the user may not read is passed over with a warning;
   the archive holds the rest and the exit code says something is missing.
   As root, the run is made as the user nobody, who is refused. */
TEST(InputTree, WhatCannotBeReadIsPassedOverWithAWarning)
{
    std::string as;
    if (!AsPlainUser(as))
        GTEST_SKIP() << "no setpriv to run as a plain user";
    TempDir t;
    MakeFolders(t / "tree/closed");
    WriteFile(t / "tree/open.txt", "open");
    WriteFile(t / "tree/secret.txt", "secret");
    WriteFile(t / "tree/closed/inner.txt", "inner");
    chmod((t / "tree/secret.txt").c_str(), 0);
    chmod((t / "tree/closed").c_str(), 0);
    chmod(t.path().c_str(), 0777);

    RunResult add = RunQel({"a", "x.qel", "tree"}, t.path(), as);
    EXPECT_EQ(add.exitCode, 1) << add.out;
    EXPECT_NE(add.out.find("warning: passed over \"tree/secret.txt\": Permission denied"), std::string::npos)
        << add.out;
    EXPECT_NE(add.out.find("warning: passed over \"tree/closed\": Permission denied"), std::string::npos) << add.out;
    EXPECT_NE(add.out.find("written without 2 files or folders that could not be read"), std::string::npos)
        << add.out;
    RunResult list = RunQel({"l", "x.qel"}, t.path());
    EXPECT_NE(list.out.find(" tree\\open.txt\n"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find(" 1 file, 0 folders\n"), std::string::npos) << list.out;
}

} // namespace
