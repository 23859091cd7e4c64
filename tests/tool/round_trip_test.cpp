/* qel a, then qel x and qel t through the installer's own driver: the tree
   comes back exactly, and damage is reported with the installer's codes. */
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include "support/archive_builder.h"
#include "tool/tool_run.h"

namespace {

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

TEST(RoundTrip, MasksSelectWhatIsExtracted)
{
    TempDir t;
    Build(t.path(), SampleTree());
    ASSERT_EQ(RunQel({"a", "x.qel", "tree"}, t.path()).exitCode, 0);
    RunResult extract = RunQel({"x", "-o", "out", "x.qel", "tree/a/*.*", "tree\\zero"}, t.path());
    ASSERT_EQ(extract.exitCode, 0) << extract.out;
    /* A file's folders are made on the way; the mask's own folder entries are not selected. */
    EXPECT_EQ(TreeOf(t / "out"), (std::vector<std::string>{"tree/", "tree/a/", "tree/a/b/", "tree/a/b/c/",
                                                           "tree/a/b/c/deep.txt", "tree/a/emptier/", "tree/zero"}));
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
