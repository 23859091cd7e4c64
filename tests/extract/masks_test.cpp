/*
 * Runs file names against lists of include and exclude masks through IsSelected, then checks the
 * string helpers for splitting and comparing paths. The lists are shared state that outlives one
 * test, so the fixture resets them before and after its tests, and the table test resets them
 * again for each row. A name is selected when an include mask matches it and no exclude mask does.
 * With no include mask, nothing is selected.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "extract/masks.h"
#include "platform/common/ascii_case.h"
#include "support/test_host.h"

class MaskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Mode 2 drops the include list: the walk test below sees includeMasks.storage become null
        // after it.
        WalkIncludeMasks(2);
        AddExcludeMask(nullptr);
    }
    void TearDown() override { SetUp(); }
};

// A name splits at its first dot: a.b.txt has the extension b.txt, so *.txt misses it. Mask text
// after a star is ignored, so a*b takes apple.pie. A wildcard mask reaches into subfolders, while
// a plain name must match its folder exactly.
TEST_F(MaskTest, SelectsByTheDosNameRuleAndTheFolderRule)
{
    struct Case {
        std::vector<const char *> include;
        std::vector<const char *> exclude;
        const char *name;
        bool selected;
    } cases[] = {
        {{}, {}, "a.txt", false},
        {{"*.*"}, {}, "a.txt", true},
        {{"*.*"}, {}, "deep\\er\\README", true},
        {{"*.txt"}, {}, "a.txt", true},
        {{"*.txt"}, {}, "DOCS\\B.TXT", true},
        {{"*.txt"}, {}, "a.b.txt", false},
        {{"*.txt"}, {}, "a.txt.bak", false},
        {{"*"}, {}, "x\\anything.at.all", true},
        {{"a*b"}, {}, "apple.pie", true},
        {{"a*b"}, {}, "banana", false},
        {{"*."}, {}, "README", true},
        {{"*."}, {}, "README.", true},
        {{"*."}, {}, "a.b", false},
        {{"ab?"}, {}, "ab", true},
        {{"ab?"}, {}, "abc", true},
        {{"ab?"}, {}, "abcd", false},
        {{"a?c"}, {}, "ac", false},
        {{"?ber.txt"}, {}, "\xc3\xbc" "ber.txt", true}, /* '?' is one character, all its bytes */
        {{"??.txt"}, {}, "\xe6\x97\xa5\xe6\x9c\xac.txt", true},
        {{"?.txt"}, {}, "\xe6\x97\xa5\xe6\x9c\xac.txt", false},
        {{"readme.txt"}, {}, "README.TXT", true},
        {{"readme.txt"}, {}, "docs\\readme.txt", false},
        {{"docs\\*.*"}, {}, "docs\\a.txt", true},
        {{"docs\\*.*"}, {}, "docs\\sub\\b.txt", true},
        {{"docs\\*.*"}, {}, "other\\docs\\c.txt", false},
        {{"docs\\*.*"}, {}, "docs", false},
        {{"docs\\readme.txt"}, {}, "docs\\readme.txt", true},
        {{"docs\\readme.txt"}, {}, "docs\\sub\\readme.txt", false},
        {{"D:*.txt"}, {}, "a.txt", true},
        {{"*.txt"}, {}, "C:a.txt", true},
        {{"docs/*.*"}, {}, "docs\\a.txt", true},
        {{"docs/sub/b.txt"}, {}, "docs\\sub\\b.txt", true},
        {{"*.*"}, {"docs/*.*"}, "docs\\a.txt", false},
        {{"*.*"}, {"*.bak"}, "old.bak", false},
        {{"*.*"}, {"*.bak"}, "sub\\old.bak", false},
        {{"*.*"}, {"*.bak"}, "old.x.bak", true},
        {{"*.*"}, {"temp\\*.*"}, "temp\\a.txt", false},
        {{"*.*"}, {"temp\\*.*"}, "temp\\deep\\a.txt", false},
        {{"*.*"}, {"temp\\*.*"}, "keep\\a.txt", true},
        {{"*.bak", "*.*"}, {"old.*"}, "old.txt", false},
        {{"*.txt", "*.txt"}, {}, "a.txt", true},
        {{"x.txt", "*.doc"}, {}, "b.doc", true},
    };
    for (const Case &c : cases) {
        // Without this reset the *.* of the second row would stay listed and select a.b.txt, which
        // a later row expects to be refused.
        SetUp();
        for (const char *mask : c.include)
            AddIncludeMask(mask);
        for (const char *mask : c.exclude)
            AddExcludeMask(mask);
        // The message prints the first include mask, so the empty list is tested before element 0
        // is read.
        EXPECT_EQ(IsSelected(c.name) != 0, c.selected)
            << (c.include.empty() ? "(none)" : c.include[0]) << " against " << c.name;
    }
}

TEST_F(MaskTest, MasksAddedLaterJoinTheListAndTheWalkRewinds)
{
    AddIncludeMask("a.txt");
    EXPECT_FALSE(IsSelected("b.txt"));
    AddIncludeMask("b.txt");
    EXPECT_TRUE(IsSelected("a.txt"));
    EXPECT_TRUE(IsSelected("b.txt"));
    // Mode 0 rewinds. Mode 1 then steps, returning 1 with currentMask set, or 0 past the last
    // mask.
    WalkIncludeMasks(0);
    ASSERT_EQ(WalkIncludeMasks(1), 1);
    EXPECT_STREQ(currentMask, "a.txt");
    ASSERT_EQ(WalkIncludeMasks(1), 1);
    EXPECT_STREQ(currentMask, "b.txt");
    EXPECT_EQ(WalkIncludeMasks(1), 0);
    WalkIncludeMasks(2);
    EXPECT_EQ(includeMasks.storage, nullptr);
    EXPECT_FALSE(IsSelected("a.txt"));
}

TEST(MaskStrings, SplitCompareAndNamePart)
{
    char folder[PATH_SIZE], name[PATH_SIZE];
    // The drive is dropped, and the folder keeps its closing backslash.
    EXPECT_TRUE(SplitPath("C:dir\\sub\\*.txt", folder, name));
    EXPECT_STREQ(folder, "dir\\sub\\");
    EXPECT_STREQ(name, "*.txt");
    EXPECT_FALSE(SplitPath("file.txt", folder, name));
    EXPECT_STREQ(folder, "");
    EXPECT_STREQ(NamePart("a/b\\c"), "c");
    EXPECT_STREQ(NamePart("D:x"), "x");
    EXPECT_EQ(CompareNoCase("abc", "ABC"), 0);
    EXPECT_EQ(CompareNoCase("abc", "abd"), -1);
    // Unfolded, byte 0xE4 stays greater than 0xC4, hence 1.
    EXPECT_EQ(CompareNoCase("\xe4", "\xc4"), 1); /* only ASCII letters fold */
    EXPECT_EQ(ComparePrefixNoCase("docs\\", "DOCS\\sub\\", 5), 0);
    EXPECT_EQ(ComparePrefixNoCase("a", "b", 0), 0);
    // The fourth character compares s with the terminator of the shorter string.
    EXPECT_NE(ComparePrefixNoCase("docs", "doc", 4), 0);
}
