/* qel a on a file that is already there: what is no archive is left alone,
   an archive is added to as other archivers add to theirs. */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "tool/tool_run.h"

namespace {

/* The names qel l lists, in order, and its closing line. */
std::string Listing(const TempDir &t, const std::string &archive)
{
    // EXPECT, not ASSERT: gtest's ASSERT macros return without a value, so they do not compile in
    // a function that returns a string. After a failed run the caller still gets the output to
    // search.
    RunResult list = RunQel({"l", archive}, t.path());
    EXPECT_EQ(list.exitCode, 0) << list.out;
    return list.out;
}

/* An archive of four files, f1.txt to f4.txt, with a comment. */
void MakeFourFiles(const TempDir &t, const std::vector<std::string> &options = {})
{
    // An ASSERT that fails in here leaves only this helper; the calling test goes on to its next
    // line.
    MakeFolders(t / "tree");
    for (int i = 1; i <= 4; i++)
        WriteFile(t / ("tree/f" + std::to_string(i) + ".txt"), "file " + std::to_string(i) + "\n");
    // 6 + 2 + 12 + 8 + 2 = 30 bytes. AddsAndReplacesEntriesKeepingTheRest looks for "Comment 30
    // bytes" in the listing, so a change to this text must change that number too.
    WriteFile(t / "script.txt", "Setup\n{\nInclude *.*\nExtract\n}\n");
    std::vector<std::string> args = {"a", "-q", "-z", "../script.txt"};
    // The extra options go in before the archive name. qel runs inside tree, so the entries are
    // stored without a folder, and a path among the options must start from there, as "../pw"
    // does.
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), {"../old.qel", "f1.txt", "f2.txt", "f3.txt", "f4.txt"});
    RunResult made = RunQel(args, t / "tree");
    ASSERT_EQ(made.exitCode, 0) << made.out;
}

TEST(AddUpdate, WritesOverNothingButAnArchiveUnlessForced)
{
    TempDir t;
    MakeFolders(t / "tree");
    WriteFile(t / "tree/a.txt", "a");
    struct Case {
        const char *name, *content;
        int status;
        const char *says;
    } cases[] = {
        {"notes.txt", "my notes\n", 1, "is no QEL archive"},
        {"empty.qel", "", 1, "is no QEL archive"},
    };
    for (const Case &c : cases) {
        WriteFile(t / c.name, c.content);
        RunResult refused = RunQel({"a", "-q", c.name, "tree"}, t.path());
        EXPECT_EQ(refused.exitCode, c.status) << c.name << ": " << refused.out;
        EXPECT_NE(refused.out.find(c.says), std::string::npos) << refused.out;
        EXPECT_NE(refused.out.find("--force"), std::string::npos) << refused.out;
        // The refusal must leave the file byte for byte as it was; only then is the same file
        // overwritten with --force.
        EXPECT_EQ(ReadFile(t / c.name), c.content);
        RunResult forced = RunQel({"a", "-q", "--force", c.name, "tree"}, t.path());
        EXPECT_EQ(forced.exitCode, 0) << forced.out;
        EXPECT_NE(Listing(t, c.name).find(" 1 file, 0 folders\n"), std::string::npos);
    }
    // The exact list also shows that neither the refused nor the forced runs left a temporary file
    // behind.
    EXPECT_EQ(TreeOf(t.path()), (std::vector<std::string>{"empty.qel", "notes.txt", "tree/", "tree/a.txt"}));

    /* a damaged archive is not added to (nothing could be kept), but may be replaced */
    ASSERT_EQ(RunQel({"a", "-q", "old.qel", "tree"}, t.path()).exitCode, 0);
    std::string bytes = ReadFile(t / "old.qel");
    // XOR with a value other than zero changes the byte whatever it held, so the archive is sure
    // to differ from the good one.
    bytes[bytes.size() / 2] ^= 0x55;
    WriteFile(t / "old.qel", bytes);
    RunResult damaged = RunQel({"a", "-q", "old.qel", "tree"}, t.path());
    // Damage gives exit code 2, where a file that is no archive gives 1.
    EXPECT_EQ(damaged.exitCode, 2) << damaged.out;
    EXPECT_NE(damaged.out.find("--replace"), std::string::npos) << damaged.out;
    EXPECT_EQ(ReadFile(t / "old.qel"), bytes);
    EXPECT_EQ(RunQel({"a", "-q", "--replace", "old.qel", "tree"}, t.path()).exitCode, 0);
    EXPECT_EQ(RunQel({"t", "old.qel"}, t.path()).exitCode, 0);
}

TEST(AddUpdate, AddsAndReplacesEntriesKeepingTheRest)
{
    for (bool solid : {false, true}) {
        SCOPED_TRACE(solid ? "solid" : "not solid");
        // A new folder for each pass, so that the solid pass does not add to the old.qel of the
        // first.
        TempDir t;
        MakeFourFiles(t, solid ? std::vector<std::string>{"-m5", "-s"} : std::vector<std::string>{});
        // The archive already holds f4.txt as a writable file, so the read-only bit found after
        // extraction can only come from the second packing. The two runs after that do not name
        // f4.txt and have to carry the bit along.
        ASSERT_EQ(chmod((t / "tree/f4.txt").c_str(), 0444), 0);
        ASSERT_EQ(RunQel({"a", "-q", "old.qel", "tree/f4.txt"}, t.path()).exitCode, 0); /* f4.txt, read-only now */
        WriteFile(t / "new.txt", "new\n");
        RunResult added = RunQel({"a", "-q", "old.qel", "new.txt"}, t.path());
        ASSERT_EQ(added.exitCode, 0) << added.out;
        std::string listing = Listing(t, "old.qel");
        // Four files and new.txt make 5: tree/f4.txt is stored as f4.txt and took the place of the
        // entry there, or there would be 6.
        EXPECT_NE(listing.find(" 5 files, 0 folders"), std::string::npos) << listing;
        // The adding runs give neither -s nor -m5, so the archive's own solid setting must carry
        // over, and a plain archive must not turn solid.
        EXPECT_EQ(listing.find("solid") != std::string::npos, solid) << listing;
        EXPECT_NE(listing.find("Comment 30 bytes"), std::string::npos) << "the comment is kept: " << listing;

        /* the same name in other letters replaces the entry where it stood */
        MakeFolders(t / "other");
        WriteFile(t / "other/F2.TXT", "changed\n");
        ASSERT_EQ(RunQel({"a", "-q", "old.qel", "other/F2.TXT"}, t.path()).exitCode, 0);
        RunResult out = RunQel({"x", "-q", "-o", "out", "old.qel"}, t.path());
        ASSERT_EQ(out.exitCode, 0) << out.out;
        // Still five names: F2.TXT stands in for f2.txt and is not stored beside it.
        EXPECT_EQ(TreeOf(t / "out"), (std::vector<std::string>{"F2.TXT", "f1.txt", "f3.txt", "f4.txt", "new.txt"}));
        EXPECT_EQ(ReadFile(t / "out/F2.TXT"), "changed\n");
        EXPECT_EQ(ReadFile(t / "out/f1.txt"), "file 1\n");
        struct stat info;
        ASSERT_EQ(stat((t / "out/f4.txt").c_str(), &info), 0);
        EXPECT_FALSE(info.st_mode & S_IWUSR) << "the read-only bit is kept";

        /* --replace starts afresh */
        ASSERT_EQ(RunQel({"a", "-q", "--replace", "old.qel", "new.txt"}, t.path()).exitCode, 0);
        EXPECT_NE(Listing(t, "old.qel").find(" 1 file, 0 folders"), std::string::npos);
        ASSERT_EQ(chmod((t / "tree/f4.txt").c_str(), 0644), 0);
        ASSERT_EQ(chmod((t / "out/f4.txt").c_str(), 0644), 0);
    }
}

TEST(AddUpdate, AnEncryptedArchiveNeedsItsPassword)
{
    TempDir t;
    WriteFile(t / "pw", "Sesame 0pen!\n");
    // The helper runs qel in tree, hence "../pw"; the runs below start one folder higher and name
    // the same file "pw".
    MakeFourFiles(t, {"--password-file", "../pw"});
    WriteFile(t / "new.txt", "new\n");
    RunResult without = RunQel({"a", "-q", "old.qel", "new.txt"}, t.path());
    EXPECT_EQ(without.exitCode, 1) << without.out;
    EXPECT_NE(without.out.find("password"), std::string::npos) << without.out;
    RunResult with = RunQel({"a", "-q", "--password-file", "pw", "old.qel", "new.txt"}, t.path());
    ASSERT_EQ(with.exitCode, 0) << with.out;
    // One password opens both the four old entries and the added one.
    RunResult out = RunQel({"x", "-q", "--password-file", "pw", "-o", "out", "old.qel"}, t.path());
    ASSERT_EQ(out.exitCode, 0) << out.out;
    EXPECT_EQ(TreeOf(t / "out"), (std::vector<std::string>{"f1.txt", "f2.txt", "f3.txt", "f4.txt", "new.txt"}));
    // Searched after the adding run, so it also covers the kept entries: the text of f1.txt must
    // not have been written back in the clear.
    EXPECT_EQ(ReadFile(t / "old.qel").find("file 1"), std::string::npos);
}

TEST(AddUpdate, AnInstallerIsAddedToWithItsModule)
{
    if (!ModuleFits())
        GTEST_SKIP() << "the module is too big for an appended archive";
    TempDir t;
    MakeFourFiles(t);
    ASSERT_EQ(RunQel({"sfx", "--module", ModulePath(), "old.qel", "setup"}, t.path()).exitCode, 0);
    WriteFile(t / "new.txt", "new\n");
    // Taken before the refused run, to show that an installer is left untouched when its module is
    // not given.
    std::string before = ReadFile(t / "setup");
    RunResult refused = RunQel({"a", "-q", "setup", "new.txt"}, t.path());
    EXPECT_EQ(refused.exitCode, 1) << refused.out;
    EXPECT_NE(refused.out.find("--sfx"), std::string::npos) << refused.out;
    EXPECT_EQ(ReadFile(t / "setup"), before);
    RunResult added = RunQel({"a", "-q", "--sfx", ModulePath(), "setup", "new.txt"}, t.path());
    ASSERT_EQ(added.exitCode, 0) << added.out;
    // The listing reads the installer directly: the four files carried over from old.qel and
    // new.txt.
    EXPECT_NE(Listing(t, "setup").find(" 5 files, 0 folders"), std::string::npos);
}

} // namespace
