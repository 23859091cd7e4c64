/* Encrypted archives: qel a and qel x/t take the password three ways
   (-p asks, --password-file, --password=), ask
   for it on a terminal, and a wrong or missing one fails exactly the
   encrypted entries with CRC errors. */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "tool/pty_run.h"
#include "tool/tool_run.h"

namespace {

// Shared by the password file, the command line and the typed answers. The tests also search the
// archive and the output for it, so it must not occur there by chance.
const char password[] = "Sesame 0pen!";

/* A compressible file, a small one, an empty one and a folder: two entries
   with data, so two encrypted entries. */
void MakeTree(const TempDir &dir)
{
    MakeFolders(dir / "tree/sub");
    std::string text;
    // The rows repeat every 37 lines, which gives the compressing methods something to shorten.
    for (int i = 0; i < 3000; i++)
        text += "row " + std::to_string(i % 37) + " of a table\n";
    WriteFile(dir / "tree/sub/table.txt", text);
    WriteFile(dir / "tree/five", "12345");
    WriteFile(dir / "tree/empty", "");
    // The line end must not count as part of the password: the round trip opens the same archive
    // with this file and with --password=, which has none.
    WriteFile(dir / "pw", std::string(password) + "\n");
}

// Compares the listings first, then the bytes of the three files. A failed ASSERT leaves only this
// helper, so the calling test carries on.
void ExpectSameTree(const TempDir &dir, const std::string &out)
{
    ASSERT_EQ(TreeOf(dir / "tree"), TreeOf(dir / (out + "/tree")));
    for (const char *name : {"tree/sub/table.txt", "tree/five", "tree/empty"})
        EXPECT_EQ(ReadFile(dir / name), ReadFile(dir / (out + "/" + name))) << name;
}

// One way of packing for the round trip; the name becomes part of the test's name and may hold
// only letters, digits and underscores.
struct Packing {
    const char *name;
    std::vector<std::string> options;
};

class EncryptedRoundTrip : public ::testing::TestWithParam<Packing> {};

TEST_P(EncryptedRoundTrip, RightPasswordRestoresWrongOneSkipsTheEncryptedEntries)
{
    TempDir dir;
    MakeTree(dir);
    std::vector<std::string> add{"a"};
    add.insert(add.end(), GetParam().options.begin(), GetParam().options.end());
    add.insert(add.end(), {"--password-file", "pw", "enc.qel", "tree"});
    RunResult made = RunQel(add, dir.path());
    ASSERT_EQ(made.exitCode, 0) << made.out;
    EXPECT_EQ(ReadFile(dir / "enc.qel").find(password), std::string::npos);

    /* every entry with data is encrypted, its packed size whole blocks */
    RunResult listed = RunQel({"l", "enc.qel"}, dir.path());
    std::istringstream lines(listed.out);
    int encrypted = 0;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string size, packed;
        fields >> size >> packed;
        if (size.find_first_not_of("0123456789") != std::string::npos || size == "0" ||
            line.find(" files, ") != std::string::npos)
            continue;
        EXPECT_NE(line.find("enciphered"), std::string::npos) << line;
        EXPECT_EQ(std::stoul(packed) % 16, 0u) << line;
        encrypted++;
    }
    EXPECT_EQ(encrypted, 2) << listed.out;

    RunResult byFile = RunQel({"x", "--password-file", "pw", "-o", "byfile", "enc.qel"}, dir.path());
    EXPECT_EQ(byFile.exitCode, 0) << byFile.out;
    ExpectSameTree(dir, "byfile");

    RunResult given = RunQel({"t", std::string("--password=") + password, "enc.qel"}, dir.path());
    EXPECT_EQ(given.exitCode, 0) << given.out;
    EXPECT_NE(given.out.find("can be seen by other users"), std::string::npos) << given.out;
    EXPECT_EQ(given.out.find(password), std::string::npos) << given.out;

    /* without a terminal nobody can be asked again: a wrong password is
       reported once, no password at all too, and the encrypted entries are
       skipped (code 3 after a wrong password, 1 when none was given); an
       older copy at their names survives */
    for (std::string wrong : {"--password=Sesame 0pen?", ""}) {
        std::vector<std::string> args{"x", "-o", "wrong", "enc.qel"};
        if (!wrong.empty())
            args.insert(args.begin() + 1, wrong);
        MakeFolders(dir / "wrong/tree/sub");
        WriteFile(dir / "wrong/tree/sub/table.txt", "older copy");
        RunResult failed = RunQel(args, dir.path());
        EXPECT_EQ(failed.exitCode, wrong.empty() ? 1 : 3) << failed.out;
        EXPECT_EQ(Count(failed.out, "CRC error"), 0) << failed.out;
        EXPECT_EQ(Count(failed.out, wrong.empty() ? "is encrypted: give the password" : "the password is wrong"), 1)
            << failed.out;
        EXPECT_EQ(Count(failed.out, "qel: "), 1 + !wrong.empty()) << failed.out;
        EXPECT_EQ(ReadFile(dir / "wrong/tree/empty"), "");
        EXPECT_EQ(ReadFile(dir / "wrong/tree/sub/table.txt"), "older copy");
        EXPECT_FALSE(std::filesystem::exists(dir / "wrong/tree/five"));
        std::filesystem::remove_all(dir / "wrong");
    }
}

// Stored and compressed, each with and without -s, since encryption has to work on top of all
// four.
INSTANTIATE_TEST_SUITE_P(Packings, EncryptedRoundTrip,
                         ::testing::Values(Packing{"stored", {"-m0"}}, Packing{"compressed", {"-m3"}},
                                           Packing{"storedSolid", {"-m0", "-s"}},
                                           Packing{"compressedSolid", {"-m5", "-s"}}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(PasswordOptions, RefusedWhenUnusable)
{
    TempDir dir;
    MakeTree(dir);
    // A lone line end leaves an empty password, and 128 characters are one more than the 127
    // allowed.
    WriteFile(dir / "empty-pw", "\n");
    WriteFile(dir / "long-pw", std::string(128, 'k'));
    // The failure text prints args[1], so a case needs at least two arguments.
    struct Case {
        std::vector<std::string> args;
        const char *message;
    } cases[] = {
        {{"a", "-p", "x.qel", "tree"}, "there is none"},
        {{"a", "--password-file", "missing", "x.qel", "tree"}, "cannot read the password file"},
        {{"a", "--password-file", "empty-pw", "x.qel", "tree"}, "the password is empty"},
        {{"a", "--password-file", "long-pw", "x.qel", "tree"}, "longer than 127"},
        {{"a", "--password=one", "-p", "x.qel", "tree"}, "only once"},
        {{"x", "-p", "x.qel"}, "there is none"},
        {{"t", "--password-file"}, "--password-file needs a FILE after it"},
        /* a folder whose name begins with -p is no password */
        {{"a", "x.qel", "-photos"}, "unknown option \"-o\""},
    };
    for (const Case &c : cases) {
        RunResult r = RunQel(c.args, dir.path());
        EXPECT_EQ(r.exitCode, 1) << c.args[1] << r.out;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    }
    // The full listing shows that no refused run left an archive or a temporary file behind.
    EXPECT_EQ(TreeOf(dir.path()), (std::vector<std::string>{"empty-pw", "long-pw", "pw", "tree/", "tree/empty",
                                                             "tree/five", "tree/sub/", "tree/sub/table.txt"}));
}

// The first confirmation differs on purpose, so both prompts must come again. The step waiting for
// "differ" types nothing; it moves the search past the first round, so the next "Password: " can
// only be a new prompt. The carriage return is the Enter key.
TEST(PasswordOnTerminal, AskedTwiceWithoutEchoWhenPacking)
{
    TempDir dir;
    MakeTree(dir);
    std::string line = std::string(password) + "\r";
    PtyResult made = RunQelOnTerminal({"a", "-s", "-p", "enc.qel", "tree"}, dir.path(),
                                      {{"Password: ", line},
                                       {"again to confirm: ", "not the same\r"},
                                       {"differ", ""},
                                       {"Password: ", line},
                                       {"again to confirm: ", line}});
    ASSERT_TRUE(made.stepsMet) << made.out;
    EXPECT_EQ(made.exitCode, 0) << made.out;
    // The captured output includes any echo, so finding typed text here would mean that the
    // terminal showed it.
    EXPECT_EQ(made.out.find(password), std::string::npos) << made.out;
    EXPECT_EQ(made.out.find("not the same"), std::string::npos) << made.out;

    // Shows that the archive was made with the confirmed password and not with the mistyped one.
    RunResult tested = RunQel({"t", "--password-file", "pw", "enc.qel"}, dir.path());
    EXPECT_EQ(tested.exitCode, 0) << tested.out;
}

TEST(PasswordOnTerminal, AskedAtTheFirstEncryptedEntryAndAgainWhenWrong)
{
    TempDir dir;
    MakeTree(dir);
    ASSERT_EQ(RunQel({"a", "-m0", "--password-file", "pw", "enc.qel", "tree"}, dir.path()).exitCode, 0);
    std::string line = std::string(password) + "\r";

    /* typed at the first prompt, used for every later entry */
    PtyResult once = RunQelOnTerminal({"x", "-o", "out", "enc.qel"}, dir.path(), {{"Password for \"", line}});
    ASSERT_TRUE(once.stepsMet) << once.out;
    EXPECT_EQ(once.exitCode, 0) << once.out;
    // The archive has two encrypted entries, so a single prompt means the answer was kept for the
    // second.
    EXPECT_EQ(Count(once.out, "Password for"), 1) << once.out;
    EXPECT_EQ(once.out.find(password), std::string::npos) << once.out;
    ExpectSameTree(dir, "out");

    /* an empty answer, as a cancelled dialog: the encrypted entries are
       skipped without asking again */
    PtyResult none = RunQelOnTerminal({"t", "enc.qel"}, dir.path(), {{"Password for \"", "\r"}});
    ASSERT_TRUE(none.stepsMet) << none.out;
    // With t, refusing the password ends in code 1, unlike the 3 expected from x without a
    // terminal.
    EXPECT_EQ(none.exitCode, 1) << none.out;
    EXPECT_EQ(Count(none.out, "Password for"), 1) << none.out;
    EXPECT_EQ(Count(none.out, "CRC error"), 0) << none.out;

    /* a wrong one is reported and asked for again */
    PtyResult again = RunQelOnTerminal({"x", "-o", "again", "enc.qel"}, dir.path(),
                                       {{"Password for \"", "wrong\r"}, {"Password for \"", line}});
    ASSERT_TRUE(again.stepsMet) << again.out;
    EXPECT_EQ(again.exitCode, 0) << again.out;
    EXPECT_EQ(Count(again.out, "the password is wrong"), 1) << again.out;
    // The entry that met the wrong password must come out as well, not only those after it.
    ExpectSameTree(dir, "again");

    /* -p asks once, before the walk */
    PtyResult asked = RunQelOnTerminal({"t", "-p", "enc.qel"}, dir.path(), {{"Password: ", line}});
    ASSERT_TRUE(asked.stepsMet) << asked.out;
    EXPECT_EQ(asked.exitCode, 0) << asked.out;
    // Counted without the colon, so a later "Password for" prompt would be noticed too.
    EXPECT_EQ(Count(asked.out, "Password"), 1) << asked.out;
}

} // namespace
