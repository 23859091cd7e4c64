#include <gtest/gtest.h>
#include <stdio.h>

#include <algorithm>

#include "archive/headers.h"
#include "archive/stream.h"
#include "integrity/crc.h"
#include "support/archive_builder.h"
#include "support/test_host.h"

using namespace qeltest;

/* Every fread of the program passes here (linked with --wrap=fread), so the
   test sees the requests the locator makes. */
static int freadCalls;
static size_t largestRead;

extern "C" size_t __real_fread(void *buffer, size_t size, size_t count, FILE *stream);
extern "C" size_t __wrap_fread(void *buffer, size_t size, size_t count, FILE *stream)
{
    freadCalls++;
    largestRead = std::max(largestRead, size * count);
    return __real_fread(buffer, size, count, stream);
}

class LocateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetTestHost();
        InitCrcTable();
    }
    void TearDown() override
    {
        if (ArchiveStream)
            fclose(ArchiveStream);
        ArchiveStream = nullptr;
    }
    int Locate(const Bytes &bytes)
    {
        ArchiveStream = OpenBytes(bytes);
        return LocateArchive();
    }
};

/* The product's window: an archive starts at offset 131,068 at the latest.
   Only the sanitizer tree widens it (QEL_SCAN_WINDOW), for its big module;
   the cases below then check the widened limit. */
#ifndef QEL_SCAN_WINDOW
static_assert(LAST_ARCHIVE_OFFSET == 131068 && SCAN_WINDOW == 0x1FFFF, "the shipped scan window");
#endif

TEST_F(LocateTest, FindsTheArchiveAtTheStartOrBehindAStubWithinTheWindow)
{
    struct Case {
        size_t offset;
        uint16_t flags;
        int result;
    } cases[] = {
        {0, 0, 1}, {0, MAIN_VOLUME, 2}, {7, 0, 3}, {90624, 0, 3},
        {90624, MAIN_VOLUME, 2}, {LAST_ARCHIVE_OFFSET, 0, 3}, {3, 0, 0}, {LAST_ARCHIVE_OFFSET + 1, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.offset);
        ArchiveBuilder archive;
        archive.Stub(c.offset).MainFlags((uint16_t)(c.flags | MAIN_SOLID)).Add(StoredFile("a.txt", "a"));
        ASSERT_EQ(Locate(archive.Build()), c.result);
        if (c.result) {
            EXPECT_EQ(archiveOffset, (int32_t)c.offset);
            EXPECT_EQ(ftell(ArchiveStream), (long)c.offset + 20);
            EXPECT_EQ(mainHeaderBytesRead, 13);
            EXPECT_EQ(solidArchive, 1);
        }
        fclose(ArchiveStream);
        ArchiveStream = nullptr;
    }
    EXPECT_TRUE(testHost.dialogs.empty());
}

TEST_F(LocateTest, PassesOverMarkersWithoutAMainHeaderBehindThem)
{
    /* the whole marker without 0x73 two bytes on, then a lone 'Q', then the archive */
    Bytes stub = {'M', 'Z', 'Q', 'e', 'l', '!', 0x1A, 0x07, 0x00, 0x00, 0x00, 0x74, 'Q'};
    ArchiveBuilder archive;
    archive.Stub(stub).MainFlags(MAIN_HAS_COMMENT | MAIN_LOCKED | 0x0020);
    EXPECT_EQ(Locate(archive.Build()), 3);
    EXPECT_EQ(archiveOffset, (int32_t)stub.size());
    EXPECT_EQ(archiveHasComment, 1);
    EXPECT_EQ(solidArchive, 0);
}

TEST_F(LocateTest, RefusesACandidateWhoseTestedBytesWereNotAllRead)
{
    /* the marker and the main-header type would lie past the window's end */
    ArchiveBuilder archive;
    archive.Stub(7 + SCAN_WINDOW - 9);
    EXPECT_EQ(Locate(archive.Build()), 0);
    ArchiveBuilder fits;
    fits.Stub(7 + SCAN_WINDOW - 10);
    Bytes bytes = fits.Build();
    bytes.resize(7 + SCAN_WINDOW); /* cut right behind the tenth tested byte */
    EXPECT_EQ(Locate(bytes), 3);
}

TEST_F(LocateTest, ShortStreamsAndIncompleteMainHeadersYieldNothing)
{
    EXPECT_EQ(Locate(Bytes{'Q', 'e', 'l', '!', 0x1A, 0x07}), 0);
    TearDown();
    ArchiveBuilder archive;
    EXPECT_EQ(Locate(archive.Truncated(1)), 0);
}

TEST_F(LocateTest, AWrongMainCheckValueWarnsOnceAndTheArchiveIsUsed)
{
    ArchiveBuilder archive;
    archive.Stub(100).BadMainCheck().MainFlags(MAIN_SOLID);
    EXPECT_EQ(Locate(archive.Build()), 3);
    EXPECT_EQ(testHost.dialogs, std::vector<std::string>{"HeaderError"});
    EXPECT_EQ(solidArchive, 1);
}

TEST_F(LocateTest, TheScanReadsItsWindowInOneRequest)
{
    ArchiveBuilder archive;
    archive.Stub(90624);
    Bytes bytes = archive.Build();
    ArchiveStream = OpenBytes(bytes);
    freadCalls = 0;
    largestRead = 0;
    ASSERT_EQ(LocateArchive(), 3);
    /* the first 7 bytes, the window, the marker again, the main header and
       the block after it (an integrity record, when there is one) */
    EXPECT_EQ(freadCalls, 5);
    EXPECT_EQ(largestRead, (size_t)SCAN_WINDOW);
}

TEST(StreamLength, LeavesThePositionWhereItWas)
{
    FILE *file = OpenBytes(Bytes(100, 1));
    fseek(file, 42, SEEK_SET);
    EXPECT_EQ(StreamLength(file), 100);
    EXPECT_EQ(ftell(file), 42);
    fclose(file);
}
