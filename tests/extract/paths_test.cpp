/*
 * Checks how folders are created, how paths are completed from the current directory, how an
 * entry's name is joined to a destination, and how a destination typed by the user is converted.
 * The fixture tests work on a real temporary folder; the last two tests compare only result codes
 * and strings. Paths handed to the tested functions mostly use backslashes, while the checks on
 * the disk use the host's slashes, so the fixture keeps its folder in both forms. The current
 * directory and HOME belong to the whole process, so tests that change them put them back.
 */
#include <errno.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "extract/destination.h"
#include "extract/paths.h"
#include "run/run_state.h"

/* Runs in a fresh temporary folder made the current directory. */
class PathsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in place, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/qel-paths-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        // Saved before chdir, since afterwards the starting directory could no longer be asked
        // for.
        previous = std::filesystem::current_path();
        ASSERT_EQ(chdir(folder.c_str()), 0);
        // Builds the backslash form: /tmp/q becomes \tmp\q.
        for (char c : folder)
            moduleFolder += c == '/' ? '\\' : c;
    }
    void TearDown() override
    {
        // Leaves the temporary folder before deleting it, so that the next test does not start in
        // a directory that is gone.
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(folder);
    }
    std::string folder, moduleFolder;
    std::filesystem::path previous;
};

// The part after the last separator is taken as a file name and not created, even when it has no
// extension, as with y in x\y.
TEST_F(PathsTest, CreatePathDirectoriesMakesTheFoldersButNotTheLastPart)
{
    // The function rewrites the separators in the caller's buffer, so each path here is a
    // modifiable array.
    char path[260] = "a/b\\c/file.txt";
    CreatePathDirectories(path);
    EXPECT_STREQ(path, "a\\b\\c\\file.txt");
    EXPECT_TRUE(std::filesystem::is_directory("a/b/c"));
    EXPECT_FALSE(std::filesystem::exists("a/b/c/file.txt"));

    char absolute[260];
    snprintf(absolute, sizeof absolute, "%s\\x\\y", moduleFolder.c_str());
    CreatePathDirectories(absolute);
    // The absolute path lies under the current directory, so the relative name x finds the same
    // folder.
    EXPECT_TRUE(std::filesystem::is_directory("x"));
    EXPECT_FALSE(std::filesystem::exists("x/y"));

    // Without a separator the whole string is the last part, so there is nothing to create.
    char single[260] = "lonely";
    CreatePathDirectories(single);
    EXPECT_FALSE(std::filesystem::exists("lonely"));
}

TEST_F(PathsTest, MakeDirectoryReportsWhyThroughErrno)
{
    EXPECT_EQ(MakeDirectory("ro", 0x11), 0);
    struct stat info;
    ASSERT_EQ(stat("ro", &info), 0);
    // The mask 0222 covers the write bits of owner, group and others; all three must be off.
    EXPECT_EQ(info.st_mode & 0222, 0u);
    // Gives the write bit back, so that the second call would visibly remove it if it applied 0x11
    // to the existing folder.
    chmod("ro", 0755);

    // A successful call need not clear errno, so an old value could otherwise pass for the reason
    // of this failure.
    errno = 0;
    EXPECT_EQ(MakeDirectory("ro", 0x11), -1);
    EXPECT_EQ(errno, EEXIST);
    ASSERT_EQ(stat("ro", &info), 0);
    EXPECT_NE(info.st_mode & 0200, 0u); /* an existing folder keeps its attributes */

    errno = 0;
    // Only the last folder is made: a missing parent is an error here, whereas
    // CreatePathDirectories creates the parents too.
    EXPECT_EQ(MakeDirectory("missing\\child", 0x10), -1);
    EXPECT_EQ(errno, ENOENT);
}

// A drive letter is kept as typed and put before the current directory. Parts such as .. are
// carried over unresolved, and a result that does not fit comes back as an empty string.
TEST_F(PathsTest, MakeFullPathCompletesFromTheCurrentDirectory)
{
    /* this host has no drives: the current directory is "\tmp\..." */
    std::string here = moduleFolder;
    // The strings are built at run time because the length rows depend on the folder. With 21
    // characters in here, 21 + 1 + 237 gives 259, the longest path taken; one more x makes 260 and
    // is refused.
    struct Case {
        std::string path, full;
    } cases[] = {
        {"D:tools", "D:" + here + "\\tools"},
        {"d:", "d:" + here + "\\"},
        {"D:\\tools", "D:\\tools"},
        {"\\setup", "\\setup"},
        {"setup", here + "\\setup"},
        {"", here + "\\"},
        {"a\\..\\b", here + "\\a\\..\\b"},
        {std::string(259 - here.size() - 1, 'x'), here + "\\" + std::string(259 - here.size() - 1, 'x')},
        {std::string(259 - here.size(), 'x'), ""},
        {"\\" + std::string(259, 'y'), ""},
    };
    for (const Case &c : cases) {
        char out[PATH_SIZE];
        // Filler makes a buffer left untouched differ from the empty string expected on refusal.
        memset(out, '#', sizeof out);
        MakeFullPath(out, c.path.c_str());
        EXPECT_EQ(std::string(out), c.full) << c.path;
    }

    // At the root the current directory already ends in a separator; adding another would give two
    // leading backslashes, the start of a network path.
    ASSERT_EQ(chdir("/"), 0);
    char out[PATH_SIZE];
    MakeFullPath(out, "setup");
    EXPECT_STREQ(out, "\\setup");
}

// The folder and the name are joined as they stand, so the folder must bring its own closing
// backslash. Any refusal leaves an empty path, so a caller cannot go on with a partial one.
TEST(OutputPath, TakesPlainRelativeNamesAndRefusesTheRest)
{
    struct Case {
        const char *folder, *name;
        int result;
        const char *path;
    } cases[] = {
        {"C:\\dest\\", "docs\\a.txt", OUTPUT_PATH_OK, "C:\\dest\\docs\\a.txt"},
        {"", "a.txt", OUTPUT_PATH_OK, "a.txt"},
        /* absolute names, drives and streams name places of their own */
        {"C:\\dest\\", "C:\\abs.txt", OUTPUT_PATH_UNSAFE, ""},
        {"C:\\dest\\", "\\\\server\\share\\x", OUTPUT_PATH_UNSAFE, ""},
        {"C:\\dest\\", "/tmp/evil.txt", OUTPUT_PATH_UNSAFE, ""},
        {"C:\\dest\\", "D:rel.txt", OUTPUT_PATH_UNSAFE, ""},
        {"C:\\dest\\", "\\C:\\x", OUTPUT_PATH_UNSAFE, ""},
        {"C:\\dest\\", "a:b.txt", OUTPUT_PATH_UNSAFE, ""},
        /* control characters and what Windows refuses in names */
        {"C:\\dest\\", "x\nwritten: \\etc\\passwd", OUTPUT_PATH_UNSAFE, ""},
        {"C:\\dest\\", "\x1b]0;title\a", OUTPUT_PATH_UNSAFE, ""},
        {"C:\\dest\\", "tab\there", OUTPUT_PATH_UNSAFE, ""},
        {"C:\\dest\\", "del\x7f", OUTPUT_PATH_UNSAFE, ""},
        {"C:\\dest\\", "a*b", OUTPUT_PATH_UNSAFE, ""},
        {"C:\\dest\\", "sub\\what?", OUTPUT_PATH_UNSAFE, ""},
        {"C:\\dest\\", "say \"hi\"", OUTPUT_PATH_UNSAFE, ""},
        {"C:\\dest\\", "a<b>c|d", OUTPUT_PATH_UNSAFE, ""},
        {"C:\\dest\\", "caf\xe9 \xa9.txt", OUTPUT_PATH_OK, "C:\\dest\\caf\xe9 \xa9.txt"},
        {"C:\\dest\\", "a..b\\c.d", OUTPUT_PATH_OK, "C:\\dest\\a..b\\c.d"},
        {"C:\\dest\\", "console\\com10.txt", OUTPUT_PATH_OK, "C:\\dest\\console\\com10.txt"},
        {"C:\\dest\\", "lpt\\nul_\\aux1", OUTPUT_PATH_OK, "C:\\dest\\lpt\\nul_\\aux1"},
        {"C:\\dest\\", "..\\evil.txt", OUTPUT_PATH_UNSAFE, ""},
        {"C:\\dest\\", "a\\..\\..\\evil.txt", OUTPUT_PATH_UNSAFE, ""},
        {"C:\\dest\\", "a\\..", OUTPUT_PATH_UNSAFE, ""},
        {"C:\\dest\\", "C:..\\x", OUTPUT_PATH_UNSAFE, ""},
        {"C:\\dest\\", "a\\...\\b", OUTPUT_PATH_UNSAFE, ""},
        {"C:\\dest\\", "a\\.. \\b", OUTPUT_PATH_UNSAFE, ""},
        {"C:\\dest\\", "a/../b", OUTPUT_PATH_UNSAFE, ""},
        {"C:\\dest\\", "\\", OUTPUT_PATH_UNSAFE, ""},
        /* devices, in any case, with or without an extension, at any depth */
        {"C:\\dest\\", "CON", OUTPUT_PATH_UNSAFE, ""},
        {"C:\\dest\\", "sub\\con", OUTPUT_PATH_UNSAFE, ""},
        {"C:\\dest\\", "aux.txt", OUTPUT_PATH_UNSAFE, ""},
        {"C:\\dest\\", "Nul.tar.gz", OUTPUT_PATH_UNSAFE, ""},
        {"C:\\dest\\", "prn \\x", OUTPUT_PATH_UNSAFE, ""},
        {"C:\\dest\\", "com1.log", OUTPUT_PATH_UNSAFE, ""},
        {"C:\\dest\\", "LPT9", OUTPUT_PATH_UNSAFE, ""},
        {"C:\\dest\\", "com\xb9", OUTPUT_PATH_UNSAFE, ""},
        {"C:\\dest\\", "conin$", OUTPUT_PATH_UNSAFE, ""},
        {"C:\\dest\\", "a\\CONOUT$.txt", OUTPUT_PATH_UNSAFE, ""},
        /* names Windows would shorten */
        {"C:\\dest\\", "x. ", OUTPUT_PATH_UNSAFE, ""},
        {"C:\\dest\\", "x.", OUTPUT_PATH_UNSAFE, ""},
        {"C:\\dest\\", "dir \\x", OUTPUT_PATH_UNSAFE, ""},
        {"C:\\dest\\", "a\\.\\c", OUTPUT_PATH_UNSAFE, ""},
        {"C:\\dest\\", "", OUTPUT_PATH_UNSAFE, ""},
    };
    for (const Case &c : cases) {
        // Starts with text in the buffer, so the refused rows prove that it is cleared.
        char out[PATH_SIZE] = "junk";
        EXPECT_EQ(BuildOutputPath(out, c.folder, c.name), c.result) << c.name;
        EXPECT_STREQ(out, c.path) << c.name;
    }
    std::string folder(200, 'f');
    char out[PATH_SIZE];
    // 200 + 59 gives 259 characters, the most that is accepted; the 60-character name below goes
    // one over.
    EXPECT_EQ(BuildOutputPath(out, folder.c_str(), std::string(59, 'n').c_str()), OUTPUT_PATH_OK);
    EXPECT_EQ(strlen(out), 259u);
    EXPECT_EQ(BuildOutputPath(out, folder.c_str(), std::string(60, 'n').c_str()), OUTPUT_PATH_TOO_LONG);
    EXPECT_STREQ(out, "");
    /* the limit counts characters: 259 of two bytes each are taken */
    std::string accents, greek;
    // Each string gets 59 characters in 118 bytes. With the folder that is 318 bytes but still 259
    // characters, so a limit counted in bytes would refuse it. The extra x below makes 260
    // characters.
    for (int i = 0; i < 59; i++)
        accents += "\xc3\xa9", greek += "\xce\xbb";
    EXPECT_EQ(BuildOutputPath(out, folder.c_str(), accents.c_str()), OUTPUT_PATH_OK);
    EXPECT_EQ(strlen(out), 200u + 118u);
    EXPECT_EQ(BuildOutputPath(out, folder.c_str(), (greek + "x").c_str()), OUTPUT_PATH_TOO_LONG);
}

/* A destination the user gives is put in the module's form and checked for
   a full path; on Linux ~/ before it is the home folder, as a shell takes it. */
TEST(Destination, TheFormOfAFolderAndTheHomeFolder)
{
    // Copied into a string because setenv may invalidate the pointer that getenv returned.
    std::string home = getenv("HOME") ? getenv("HOME") : "";
    setenv("HOME", "/home/ann", 1);
    struct Case {
        const char *folder;
        int checks, verdict;
        const char *form;
    } cases[] = {
        {"/opt/My Tool", DESTINATION_FULL, DESTINATION_TAKEN, "\\opt\\My Tool\\"},
        {"~/apps", DESTINATION_FULL, DESTINATION_TAKEN, "\\home\\ann\\apps\\"},
        {"~", DESTINATION_FULL, DESTINATION_TAKEN, "\\home\\ann\\"},
        {"~x/apps", DESTINATION_FULL, DESTINATION_RELATIVE, ""},
        {"apps", DESTINATION_FULL, DESTINATION_RELATIVE, ""},
        {"apps", DESTINATION_FORM, DESTINATION_TAKEN, "apps\\"},
        {"", DESTINATION_FORM, DESTINATION_TAKEN, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.folder);
        char out[PATH_SIZE];
        EXPECT_EQ(CheckDestination(c.folder, c.checks, out), c.verdict);
        // The buffer is compared only for accepted folders; its content after a refusal is not
        // tested.
        if (c.verdict == DESTINATION_TAKEN) {
            EXPECT_STREQ(out, c.form);
        }
    }
    setenv("HOME", home.c_str(), 1);
}
