/* qel a, then qel x and qel t through the installer's own driver: the tree
   comes back exactly, and damage is reported with the installer's codes. */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include "support/archive_builder.h"
#include "tool/tool_run.h"

namespace {

namespace fs = std::filesystem;

struct Node {
    const char *path; /* ends in '/' for a folder */
    std::string content;
    bool readOnly;
};

/* Files and folders below "tree": nesting, empty folders, a read-only and an
   empty file, spaces and characters beyond ASCII that both code pages hold. */
std::vector<Node> SampleTree()
{
    return {
        {"tree/", "", false},
        {"tree/a/", "", false},
        {"tree/a/b/", "", false},
        {"tree/a/b/c/", "", false},
        {"tree/a/b/c/deep.txt", "deep down\n", false},
        {"tree/a/emptier/", "", false},
        {"tree/empty/", "", false},
        {"tree/read only.txt", "do not change me\n", true},
        {"tree/zero", "", false},
        {"tree/na\xC3\xAFve caf\xC3\xA9.txt", "caf\xC3\xA9\n", false},
        {"tree/\xC3\x9C" "ber Stra\xC3\x9F" "e/\xC3\xB1" "and\xC3\xBA.dat", std::string(5000, 'z') + "end", false},
        {"tree/repeat.log", [] {
             std::string s;
             for (int i = 0; i < 400; i++)
                 s += "line " + std::to_string(i % 23) + " of a log that repeats itself\n";
             return s;
         }(), false},
    };
}

/* Creates the nodes below root with varied modification times. */
void Build(const std::string &root, const std::vector<Node> &nodes)
{
    std::time_t when = 1600000001; /* odd: DOS keeps 2-second steps */
    for (const Node &n : nodes) {
        std::string path = root + "/" + n.path;
        if (path.back() == '/') {
            MakeFolders(path);
            continue;
        }
        WriteFile(path, n.content);
        when += 86400 * 37 + 3;
        utimbuf times{when, when};
        utime(path.c_str(), &times);
        if (n.readOnly)
            chmod(path.c_str(), 0444);
    }
}

/* The extracted tree equals the original: names, bytes, times to 2 s, read-only bits. */
void ExpectSameTree(const std::string &original, const std::string &copy)
{
    ASSERT_EQ(TreeOf(original), TreeOf(copy));
    for (const std::string &relative : TreeOf(original)) {
        std::string a = original + "/" + relative, b = copy + "/" + relative;
        struct stat sa, sb;
        ASSERT_EQ(stat(a.c_str(), &sa), 0);
        ASSERT_EQ(stat(b.c_str(), &sb), 0);
        EXPECT_EQ(sa.st_mode & S_IWUSR, sb.st_mode & S_IWUSR) << relative;
        if (S_ISDIR(sa.st_mode))
            continue;
        EXPECT_TRUE(ReadFile(a) == ReadFile(b)) << relative;
        EXPECT_EQ(sa.st_mtime - sa.st_mtime % 2, sb.st_mtime) << relative;
    }
}

TEST(RoundTrip, GivesBackTheTreeWithEveryMethod)
{
    const std::vector<std::vector<std::string>> methods = {{"-m0"}, {"-m1"}, {"-m3"}, {"-m5", "-s"}};
    for (const auto &method : methods) {
        TempDir t;
        Build(t.path(), SampleTree());
        std::vector<std::string> add = {"a"};
        add.insert(add.end(), method.begin(), method.end());
        add.insert(add.end(), {"x.qel", "tree"});
        RunResult packed = RunQel(add, t.path());
        ASSERT_EQ(packed.exitCode, 0) << method[0] << packed.out;

        RunResult test = RunQel({"t", "x.qel"}, t.path());
        EXPECT_EQ(test.exitCode, 0) << method[0] << test.out;
        RunResult extract = RunQel({"x", "-o", "out", "x.qel"}, t.path());
        ASSERT_EQ(extract.exitCode, 0) << method[0] << extract.out;
        ExpectSameTree(t / "tree", t / "out/tree");
    }
}

TEST(RoundTrip, AFileOver100MiB)
{
    TempDir t;
    MakeFolders(t / "big");
    std::string data(100 * 1024 * 1024 + 12345, '\0');
    uint32_t x = 2463534242u;
    for (size_t i = 0; i < data.size(); i += 4) { /* xorshift: no run repeats */
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        data[i] = char(x);
        data[i + 1] = char(x >> 8);
    }
    WriteFile(t / "big/large.bin", data);
    data.clear();
    ASSERT_EQ(RunQel({"a", "-m0", "x.qel", "big"}, t.path()).exitCode, 0);
    RunResult extract = RunQel({"x", "-o", "out", "x.qel"}, t.path());
    ASSERT_EQ(extract.exitCode, 0) << extract.out;
    ExpectSameTree(t / "big", t / "out/big");
}

/* qel x takes qel a --exclude's masks: a name at every depth, a path with
   a '/' from the top, a folder with everything below it; no mask takes
   everything, and nothing chosen leaves no -o folder behind. */
TEST(RoundTrip, MasksSelectWhatIsExtracted)
{
    TempDir t;
    Build(t.path(), SampleTree());
    WriteFile(t / "tree/a/z.tar.gz", "z");
    WriteFile(t / "tree/changelog.Debian.gz", "c");
    ASSERT_EQ(RunQel({"a", "x.qel", "tree"}, t.path()).exitCode, 0);
    struct Case {
        std::vector<std::string> masks;
        std::vector<std::string> tree;
    } cases[] = {
        {{"*.gz"}, {"tree/", "tree/a/", "tree/a/z.tar.gz", "tree/changelog.Debian.gz"}},
        {{"zero", "deep.txt"}, {"tree/", "tree/a/", "tree/a/b/", "tree/a/b/c/", "tree/a/b/c/deep.txt", "tree/zero"}},
        {{"tree/*.txt"}, {"tree/", "tree/na\xC3\xAFve caf\xC3\xA9.txt", "tree/read only.txt"}},
        {{"tree/a/b"}, {"tree/", "tree/a/", "tree/a/b/", "tree/a/b/c/", "tree/a/b/c/deep.txt"}},
        {{"[ez]*"}, {"tree/", "tree/a/", "tree/a/emptier/", "tree/a/z.tar.gz", "tree/empty/", "tree/zero"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.masks[0]);
        fs::remove_all(t / "out");
        std::vector<std::string> args{"x", "-o", "out", "x.qel"};
        args.insert(args.end(), c.masks.begin(), c.masks.end());
        RunResult extract = RunQel(args, t.path());
        ASSERT_EQ(extract.exitCode, 0) << extract.out;
        EXPECT_EQ(TreeOf(t / "out"), c.tree);
    }
    fs::remove_all(t / "out");
    RunResult none = RunQel({"x", "-o", "out", "x.qel", "*.doc"}, t.path());
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(none.out, "qel: no entry matches \"*.doc\"\n");
    EXPECT_FALSE(fs::exists(t / "out"));
}

TEST(RoundTrip, DamageIsReportedWithTheInstallersCodes)
{
    TempDir t;
    WriteFile(t / "a.txt", "the first file, intact");
    /* long enough that the tool's checks fold it with the carry-less multiply */
    std::string second;
    for (int line = 0; line < 100; line++)
        second += "the second file, soon damaged\n";
    WriteFile(t / "b.txt", second);
    ASSERT_EQ(RunQel({"a", "-m0", "x.qel", "a.txt", "b.txt"}, t.path()).exitCode, 0);
    std::string archive = ReadFile(t / "x.qel");
    archive[archive.size() - second.size() / 2] ^= 0x20; /* inside b.txt's stored data */
    WriteFile(t / "bad.qel", archive);
    /* as another writer, without the integrity record, would have made it */
    WriteFile(t / "norecord.qel", qeltest::WithoutIntegrityRecord(archive));

    /* the record finds the damage before anything is written */
    for (const char *command : {"t", "x"}) {
        RunResult refused = RunQel({command, "bad.qel"}, t.path());
        EXPECT_EQ(refused.exitCode, 2) << refused.out;
        EXPECT_NE(refused.out.find("damaged or incomplete"), std::string::npos) << refused.out;
    }
    EXPECT_EQ(TreeOf(t.path()), (std::vector<std::string>{"a.txt", "b.txt", "bad.qel", "norecord.qel", "x.qel"}));

    /* without it, the entry's check does */
    RunResult test = RunQel({"t", "norecord.qel"}, t.path());
    EXPECT_EQ(test.exitCode, 3) << test.out;
    EXPECT_NE(test.out.find("b.txt: CRC error"), std::string::npos) << test.out;
    RunResult extract = RunQel({"x", "-o", "out", "norecord.qel"}, t.path());
    EXPECT_EQ(extract.exitCode, 3) << extract.out;
    EXPECT_EQ(ReadFile(t / "out/a.txt"), "the first file, intact");

    EXPECT_EQ(RunQel({"t", "missing.qel"}, t.path()).exitCode, 2);
    EXPECT_EQ(RunQel({"x", "a.txt"}, t.path()).exitCode, 2);
}

/* --salvage takes what is intact of a damaged archive: an archive cut in
   its last entry gives every earlier file, each checked, names the cut and
   ends with 2; an entry whose header is damaged is left out, whatever its
   data, since its name cannot be trusted. */
TEST(RoundTrip, SalvageExtractsWhatIsIntact)
{
    TempDir t;
    MakeFolders(t / "tree");
    for (int i = 1; i <= 3; i++)
        WriteFile(t / ("tree/f" + std::to_string(i) + ".txt"), std::string(size_t(i) * 4000, char('a' + i)));
    WriteFile(t / "tree/last.bin", Noise(30000, 3));
    ASSERT_EQ(RunQel({"a", "-m3", "x.qel", "tree"}, t.path()).exitCode, 0);
    std::string archive = ReadFile(t / "x.qel");
    WriteFile(t / "cut.qel", archive.substr(0, archive.size() - 5000));
    std::string header = archive;
    header[header.find("tree\\f2.txt") + 6] ^= 0x01; /* f2 reads f3, and its header fails its check */
    WriteFile(t / "header.qel", header);

    RunResult plain = RunQel({"x", "-o", "plain", "cut.qel"}, t.path());
    EXPECT_EQ(plain.exitCode, 2);
    EXPECT_NE(plain.out.find("save what is intact with qel x --salvage"), std::string::npos) << plain.out;
    EXPECT_FALSE(fs::exists(t / "plain"));

    RunResult cut = RunQel({"x", "--salvage", "-o", "cut", "cut.qel"}, t.path());
    EXPECT_EQ(cut.exitCode, 2) << cut.out;
    EXPECT_EQ(TreeOf(t / "cut"), (std::vector<std::string>{"tree/", "tree/f1.txt", "tree/f2.txt", "tree/f3.txt"}));
    for (int i = 1; i <= 3; i++) {
        std::string name = "tree/f" + std::to_string(i) + ".txt";
        EXPECT_EQ(ReadFile(t / ("cut/" + name)), ReadFile(t / name));
    }
    for (const char *said : {"tree/last.bin: cut short, the archive ends inside it",
                             "salvaged 3 files of 4; 1 was not extracted (named above)",
                             "the archive is cut short: it ends at byte "})
        EXPECT_NE(cut.out.find(said), std::string::npos) << said << "\n" << cut.out;

    RunResult damaged = RunQel({"x", "--salvage", "-o", "header", "header.qel"}, t.path());
    EXPECT_EQ(damaged.exitCode, 2) << damaged.out;
    EXPECT_EQ(TreeOf(t / "header"),
              (std::vector<std::string>{"tree/", "tree/f1.txt", "tree/f3.txt", "tree/last.bin"}));
    EXPECT_EQ(ReadFile(t / "header/tree/f3.txt"), ReadFile(t / "tree/f3.txt"));
    EXPECT_NE(damaged.out.find("whose header is damaged (its name reads \"tree\\f3.txt\")"), std::string::npos)
        << damaged.out;

    /* an intact archive salvages as it extracts */
    RunResult whole = RunQel({"x", "--salvage", "-o", "whole", "x.qel"}, t.path());
    EXPECT_EQ(whole.exitCode, 0) << whole.out;
    EXPECT_EQ(TreeOf(t / "whole").size(), 5u);
}

/* A write that fails (past a file-size limit, as on a full disk) ends qel x
   with code 5; the older copy at the name survives, no temporary file stays. */
TEST(RoundTrip, AFailedWriteEndsWithCode5)
{
    TempDir t;
    WriteFile(t / "full", std::string(100000, 'w'));
    ASSERT_EQ(RunQel({"a", "-m0", "x.qel", "full"}, t.path()).exitCode, 0);
    MakeFolders(t / "out");
    WriteFile(t / "out/full", "older copy");
    RunResult extract = RunQel({"x", "-y", "-o", "out", "x.qel"}, t.path(),
                               "QEL_LIMITED=1 bash -c 'trap \"\" XFSZ; ulimit -f 40; exec \"$0\" \"$@\"'");
    EXPECT_EQ(extract.exitCode, 5) << extract.out;
    EXPECT_NE(extract.out.find("full: cannot write"), std::string::npos) << extract.out;
    EXPECT_EQ(ReadFile(t / "out/full"), "older copy");
    EXPECT_EQ(TreeOf(t / "out"), std::vector<std::string>{"full"});

    /* packing says which file it could not write */
    RunResult add = RunQel({"a", "-m0", "big.qel", "full"}, t.path(),
                           "QEL_LIMITED=1 bash -c 'trap \"\" XFSZ; ulimit -f 40; exec \"$0\" \"$@\"'");
    EXPECT_EQ(add.exitCode, 5) << add.out;
    EXPECT_NE(add.out.find("cannot write \"big.qel\": "), std::string::npos) << add.out;
    EXPECT_FALSE(fs::exists(t / "big.qel"));
}

/* A destination in which no file can be made is said once, as the
   installer says it (exit code 1, nothing written), not once for each of
   200 entries. As root, the run is made as the user nobody. */
TEST(RoundTrip, AFolderThatCannotBeWrittenIsSaidOnce)
{
    std::string as;
    if (!AsPlainUser(as))
        GTEST_SKIP() << "no setpriv to run as a plain user";
    TempDir t;
    MakeFolders(t / "tree");
    for (int i = 0; i < 200; i++)
        WriteFile(t / ("tree/f" + std::to_string(i)), "x");
    ASSERT_EQ(RunQel({"a", "x.qel", "tree"}, t.path()).exitCode, 0);
    MakeFolders(t / "closed");
    chmod((t / "closed").c_str(), 0555);
    chmod(t.path().c_str(), 0777);
    chmod((t / "x.qel").c_str(), 0644);
    RunResult extract = RunQel({"x", "-o", "closed", "x.qel"}, t.path(), as);
    EXPECT_EQ(extract.exitCode, 1) << extract.out;
    EXPECT_EQ(extract.out, "qel: no file can be made in \"closed\": nothing was extracted; choose another folder with "
                           "-o or give yourself the rights to write in it\n");
    EXPECT_TRUE(TreeOf(t / "closed").empty());
}

#ifdef QEL_FAIL_WINDOW
/* Without memory for the decoder's window, qel t and qel x end with the
   out-of-memory code and say so. */
TEST(RoundTrip, NoMemoryForTheWindowEndsWithCode8)
{
    TempDir t;
    WriteFile(t / "a.txt", "a");
    ASSERT_EQ(RunQel({"a", "x.qel", "a.txt"}, t.path()).exitCode, 0);
    for (std::vector<std::string> args : {std::vector<std::string>{"t", "x.qel"}, {"x", "-o", "out", "x.qel"}}) {
        RunResult run = RunQel(args, t.path(), std::string("LD_PRELOAD='") + QEL_FAIL_WINDOW + "'");
        EXPECT_EQ(run.exitCode, 8) << args[0] << ": " << run.out;
        EXPECT_NE(run.out.find("out of memory"), std::string::npos) << run.out;
    }
}
#endif

} // namespace
