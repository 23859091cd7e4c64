/* qel a -T: the archive is byte for byte the same for every thread count,
   solid or not, and noise is stored without a parse. */
#include <gtest/gtest.h>

#include "tool/tool_run.h"

namespace {

/* Lines of words: text that packs, over more than one 4 MiB piece. */
std::string Words(size_t size, uint32_t seed)
{
    static const char *words[] = {"archive", "entry", "window", "table", "of", "and", "a", "the", "install",
                                  "folder", "dialog", "script", "value", "to", "stream"};
    std::string noise = Noise(size, seed), text;
    for (size_t i = 0; text.size() < size; i++) {
        text += words[uint8_t(noise[i]) % 15];
        text += uint8_t(noise[i]) % 11 == 0 ? "\n" : " ";
    }
    text.resize(size);
    return text;
}

TEST(Threads, TheArchiveIsTheSameForEveryThreadCount)
{
    TempDir t;
    MakeFolders(t / "tree/sub");
    std::string noise = Noise(1500000, 7);
    WriteFile(t / "tree/a.txt", Words(5 << 20, 1));
    WriteFile(t / "tree/noise.bin", noise);
    WriteFile(t / "tree/sub/again.bin", noise.substr(600000, 800000)); /* within the window */
    WriteFile(t / "tree/sub/small.txt", Words(3000, 2));
    for (const char *level : {"-m1", "-m3"}) {
        size_t sizes[2] = {0, 0};
        for (bool solid : {false, true}) {
            SCOPED_TRACE(std::string(level) + (solid ? " -s" : ""));
            std::string first;
            for (const char *threads : {"1", "2", "8"}) {
                std::vector<std::string> args = {"a", "-q", "--replace", level, "-T", threads, "out.qel", "tree"};
                if (solid)
                    args.insert(args.begin() + 2, "-s");
                RunResult packed = RunQel(args, t.path());
                ASSERT_EQ(packed.exitCode, 0) << packed.out;
                std::string archive = ReadFile(t / "out.qel");
                if (first.empty())
                    first = archive;
                EXPECT_TRUE(archive == first) << threads << " threads";
            }
            RunResult tested = RunQel({"t", "out.qel"}, t.path());
            EXPECT_EQ(tested.exitCode, 0) << tested.out;
            sizes[solid] = first.size();
        }
        /* in a solid archive the copy of the noise costs a few bytes */
        EXPECT_LT(sizes[1] + 790000, sizes[0]);
    }
    RunResult none = RunQel({"a", "-T", "0", "x.qel", "tree"}, t.path());
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_NE(none.out.find("the thread count is 1 to 256"), std::string::npos) << none.out;
}

} // namespace
