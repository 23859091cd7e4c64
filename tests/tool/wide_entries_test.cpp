/* qel a --wide-entries: every file in the wide form (block 0x7D) that
   files of 2 GiB and more take, its packed data in small blocks, read back
   by qel l, t and x whatever else the archive is; a missing or damaged
   block of data is damage. */
#include <gtest/gtest.h>

#include "support/archive_builder.h"
#include "tool/tool_run.h"

namespace {

void MakeWideTree(const TempDir &t)
{
    MakeFolders(t / "tree/sub");
    MakeFolders(t / "tree/empty");
    std::string text;
    for (int i = 0; i < 4000; i++)
        text += "line " + std::to_string(i % 37) + " of the wide entry's text\n";
    WriteFile(t / "tree/text.txt", text);
    WriteFile(t / "tree/sub/noise.bin", Noise(50000, 7));
    WriteFile(t / "tree/zero", "");
    WriteFile(t / "pw", "wide secret\n");
}

TEST(WideEntries, ReadBackInEveryForm)
{
    TempDir t;
    MakeWideTree(t);
    const std::vector<std::vector<std::string>> forms = {
        {"-m0"}, {"-m3"}, {"-m5", "-s"}, {"-m1", "--password-file", "pw"}, {"-m3", "-v", "40k"}};
    for (const std::vector<std::string> &form : forms) {
        std::string name;
        for (const std::string &o : form)
            name += o + " ";
        SCOPED_TRACE(name);
        std::vector<std::string> add = {"a", "-q", "--replace", "--wide-entries", "1000"};
        add.insert(add.end(), form.begin(), form.end());
        add.insert(add.end(), {"w.qel", "tree"});
        RunResult made = RunQel(add, t.path());
        ASSERT_EQ(made.exitCode, 0) << made.out;
        RunResult listed = RunQel({"l", "w.qel"}, t.path());
        EXPECT_EQ(listed.exitCode, 0) << listed.out;
        EXPECT_NE(listed.out.find("     50000 "), std::string::npos) << listed.out;
        RunResult tested = RunQel({"t", "--password-file", "pw", "w.qel"}, t.path());
        EXPECT_EQ(tested.exitCode, 0) << tested.out;
        Shell("rm -rf '" + (t / "out") + "'");
        RunResult extracted = RunQel({"x", "-o", "out", "--password-file", "pw", "w.qel"}, t.path());
        EXPECT_EQ(extracted.exitCode, 0) << extracted.out;
        EXPECT_EQ(TreeOf(t / "tree"), TreeOf(t / "out/tree"));
        EXPECT_TRUE(ReadFile(t / "tree/sub/noise.bin") == ReadFile(t / "out/tree/sub/noise.bin"));
        EXPECT_EQ(ReadFile(t / "tree/text.txt"), ReadFile(t / "out/tree/text.txt"));
    }
}

/* The blocks of a wide entry's data, after its header: a flipped bit in a
   block's header, or the archive cut inside them, is damage (code 2). */
TEST(WideEntries, ADamagedOrMissingBlockOfDataIsDamage)
{
    TempDir t;
    MakeWideTree(t);
    ASSERT_EQ(RunQel({"a", "-q", "-m0", "--wide-entries", "1000", "w.qel", "tree"}, t.path()).exitCode, 0);
    std::string good = ReadFile(t / "w.qel");
    /* a block of data: type 0x7D, flags 0xC000, 11 bytes, 1000 of data */
    std::string marker("\x7D\x00\xC0\x0B\x00\xE8\x03\x00\x00", 9);
    size_t block = good.find(marker, good.size() / 2);
    ASSERT_NE(block, std::string::npos);
    block -= 2;
    struct Case {
        const char *what;
        std::string archive;
    } cases[] = {
        {"a flipped size", good.substr(0, block + 8) + char(good[block + 8] ^ 0x01) + good.substr(block + 9)},
        {"a flipped type", good.substr(0, block + 2) + char(0x7C) + good.substr(block + 3)},
        {"cut inside the blocks", good.substr(0, block + 500)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        /* a writer without integrity records, so that the walk meets the damage */
        WriteFile(t / "bad.qel", qeltest::WithoutIntegrityRecord(c.archive));
        RunResult tested = RunQel({"t", "bad.qel"}, t.path());
        EXPECT_EQ(tested.exitCode, 2) << tested.out;
    }
}

} // namespace
