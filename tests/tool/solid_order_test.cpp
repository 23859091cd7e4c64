/* qel a -s puts alike files side by side: files that share their content
   but lie apart in name order are packed as neighbours, within one window
   of each other, and come back as they were. */
#include <gtest/gtest.h>

#include <sstream>
#include <sys/stat.h>

#include "tool/tool_run.h"

namespace {

/* Two families of files, alternating in name order (a, c, e alike; b, d, f
   alike), or one: each file is its family's noise with a few bytes of its own. */
void BuildFamilies(const std::string &root, size_t size, bool oneFamily = false)
{
    MakeFolders(root + "/docs");
    const char *names[] = {"a.bin", "b.bin", "c.bin", "d.bin", "e.bin", "f.bin"};
    for (int i = 0; i < 6; i++) {
        std::string content = Noise(size, i % 2 && !oneFamily ? 7 : 11);
        content.replace(size / 2, 8, "variant" + std::to_string(i));
        WriteFile(root + "/" + names[i], content);
    }
    WriteFile(root + "/docs/readme.txt", "two families of files\n");
}

/* The names qel l lists, in the archive's order. */
std::vector<std::string> Listed(const std::string &archive, const std::string &dir)
{
    RunResult listing = RunQel({"l", archive}, dir);
    std::vector<std::string> names;
    std::istringstream lines(listing.out);
    std::string line;
    while (std::getline(lines, line)) {
        size_t method = line.find(" m1    ");
        size_t folder = line.find(" store ");
        size_t at = method != std::string::npos ? method + 7 : folder != std::string::npos ? folder + 7 : line.npos;
        if (at != line.npos)
            names.push_back(line.substr(at, line.find("  [", at) - at));
    }
    return names;
}

TEST(SolidOrder, AlikeFilesApartInNameOrderArePackedSideBySide)
{
    TempDir t;
    const size_t size = 600 * 1024; /* two of them are more than the window */
    BuildFamilies(t / "tree", size);
    RunResult packed = RunQel({"a", "-m1", "-s", "solid.qel", "tree/."}, t.path());
    ASSERT_EQ(packed.exitCode, 0) << packed.out;

    /* after e the next in name order, f, as nothing else is like e; then round to b */
    std::vector<std::string> expected = {"a.bin", "c.bin", "e.bin", "f.bin", "b.bin", "d.bin", "docs\\readme.txt"};
    std::vector<std::string> names = Listed("solid.qel", t.path());
    EXPECT_EQ(names, expected);
    struct stat info;
    ASSERT_EQ(stat((t / "solid.qel").c_str(), &info), 0);
    EXPECT_LT(info.st_size, off_t(2 * size + 64 * 1024)); /* each family's noise once; in name order six times */

    RunResult extracted = RunQel({"x", "solid.qel", "-o", "out"}, t.path());
    ASSERT_EQ(extracted.exitCode, 0) << extracted.out;
    ASSERT_EQ(TreeOf(t / "tree"), TreeOf(t / "out"));
    for (const std::string &name : TreeOf(t / "tree")) {
        if (name.back() != '/') {
            EXPECT_TRUE(ReadFile(t / ("tree/" + name)) == ReadFile(t / ("out/" + name))) << name;
        }
    }
}

/* Where the order cannot gain, it is kept: files within one window, and
   files all alike (each as like the next in name order as any other). */
TEST(SolidOrder, FilesWithinOneWindowOrAllAlikeKeepTheirOrder)
{
    for (bool allAlike : {false, true}) {
        SCOPED_TRACE(allAlike ? "all alike" : "within one window");
        TempDir t;
        BuildFamilies(t / "tree", allAlike ? 300 * 1024 : 100 * 1024, allAlike);
        RunResult packed = RunQel({"a", "-m1", "-s", "solid.qel", "tree/."}, t.path());
        ASSERT_EQ(packed.exitCode, 0) << packed.out;
        std::vector<std::string> expected = {"a.bin", "b.bin", "c.bin", "d.bin", "docs\\readme.txt", "e.bin", "f.bin"};
        if (allAlike) /* beyond one window the unlike readme.txt comes last */
            expected = {"a.bin", "b.bin", "c.bin", "d.bin", "e.bin", "f.bin", "docs\\readme.txt"};
        EXPECT_EQ(Listed("solid.qel", t.path()), expected);
    }
}

} // namespace
