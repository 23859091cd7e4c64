#include "extract/driver_fixture.h"

using namespace qeltest;

TEST_F(DriverTest, WritesSelectedEntriesWithTheirFoldersAndTimes)
{
    Entry readOnly = StoredFile("docs/guide.txt", "read me first\n");
    readOnly.attributes = 0x21;
    ArchiveBuilder archive;
    archive.Add(StoredFile("readme.txt", "hello\n")).Add(readOnly);
    AddIncludeMask("*.*");
    Extract(archive.Build());
    EXPECT_EQ(Read("readme.txt"), "hello\n");
    EXPECT_EQ(Read("docs/guide.txt"), "read me first\n");
    struct stat info;
    ASSERT_EQ(stat(Path("docs/guide.txt").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0222, 0u);
    struct tm local;
    localtime_r(&info.st_mtime, &local);
    EXPECT_EQ(local.tm_year + 1900, 2025);
    EXPECT_EQ(local.tm_mon + 1, 3);
    EXPECT_EQ(local.tm_mday, 11);
    EXPECT_EQ(local.tm_hour, 14);
    EXPECT_EQ(exitStatus, 0);
    EXPECT_EQ(Dialogs(), "");
    EXPECT_EQ(OutputStream, nullptr);
}
