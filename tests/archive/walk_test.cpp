#include <gtest/gtest.h>
#include <stdio.h>

#include <string>

#include "archive/entry.h"
#include "archive/headers.h"
#include "archive/stream.h"
#include "integrity/crc.h"
#include "run/run_state.h"
#include "support/archive_builder.h"
#include "support/test_host.h"

using namespace qeltest;

class WalkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetTestHost();
        InitCrcTable();
        // Tests share this global, so values left by an earlier one could otherwise satisfy a
        // check here.
        entryState = EntryState();
    }
    void TearDown() override
    {
        if (ArchiveStream)
            fclose(ArchiveStream);
        // Some tests call TearDown themselves at the end of each case; the null keeps the
        // fixture's own call from closing the stream twice.
        ArchiveStream = nullptr;
    }
    /* Opens the archive and stands at its first block. */
    void Open(const Bytes &bytes)
    {
        ArchiveStream = OpenBytes(bytes);
        ASSERT_NE(LocateArchive(), 0);
        // The marker takes 7 bytes. headerSize also covers a comment inside the main header, which
        // the locator's own position does not have to be past.
        SeekStream(ArchiveStream, archiveOffset + 7 + mainHeader.headerSize, SEEK_FROM_START);
    }
    /* The next file header, then on to the block after it. */
    int32_t Next()
    {
        int32_t n = ReadFileHeader();
        // At the end of the walk nextBlockPos still belongs to the previous entry, so seeking
        // there is left out.
        if (n > 0)
            SeekStream(ArchiveStream, entryState.nextBlockPos, SEEK_FROM_START);
        return n;
    }
};

TEST_F(WalkTest, SkipsOtherBlocksAndNormalisesNamesAndHosts)
{
    Entry mixed = StoredFile("docs/sub\\a.txt", "abc");
    Entry fromUnixDir = Directory("unixdir");
    fromUnixDir.hostSystem = 5;
    fromUnixDir.flags = 0x00E0;
    fromUnixDir.attributes = 0x41ED0000;
    Entry fromUnixFile = StoredFile("unixfile", "x");
    fromUnixFile.hostSystem = 5;
    fromUnixFile.flags = 0x0020;
    Entry dosReadOnly = StoredFile("ro.txt", "r");
    dosReadOnly.attributes = 0x21;
    Entry extra = StoredFile("extra.txt", "e");
    extra.extra = Bytes(9, 0xEE); /* header bytes beyond the name are never read */
    ArchiveBuilder archive;
    archive.WithComment("comment in the main header")
        .Add(mixed)
        .Block(BLOCK_COMMENT, 0x8000, Bytes(6, 0), BytesOf("a comment block with data"))
        .Block(0x7A, 0, Bytes(3, 0x74), {})
        .Block(0x7B, 0x8000, {}, Bytes(40, 0x74))
        .Add(fromUnixDir)
        .Add(fromUnixFile)
        .Add(dosReadOnly)
        .Add(extra);
    Open(archive.Build());

    struct Expected {
        const char *name;
        uint8_t host;
        uint32_t attributes;
    } expected[] = {
        {"docs\\sub\\a.txt", 2, 0x20}, {"unixdir", 0, 0x10}, {"unixfile", 0, 0x20},
        {"ro.txt", 2, 0x21}, {"extra.txt", 2, 0x20},
    };
    std::vector<size_t> at = archive.PieceOffsets();
    // Pieces 1 to 3 are the comment block and the two unknown ones, which the walk must pass over
    // without returning.
    size_t piece[] = {0, 4, 5, 6, 7};
    for (size_t i = 0; i < 5; i++) {
        SCOPED_TRACE(expected[i].name);
        int32_t n = ReadFileHeader();
        // The result counts the header bytes read, 32 fixed ones and the name. For extra.txt that
        // is 41, though its header is 50 bytes long, so only nextBlockPos leads to the next block.
        EXPECT_EQ(n, (int32_t)(32 + strlen(expected[i].name)));
        EXPECT_STREQ(entryState.entryName, expected[i].name);
        EXPECT_EQ(entryState.hostSystem, expected[i].host);
        NormaliseAttributes();
        EXPECT_EQ(entryState.attributes, expected[i].attributes);
        EXPECT_EQ(entryState.blockStart, (int32_t)at[piece[i]]);
        EXPECT_EQ(ftell(ArchiveStream), (long)(at[piece[i]] + n));
        SeekStream(ArchiveStream, entryState.nextBlockPos, SEEK_FROM_START);
    }
    EXPECT_EQ(Next(), 0);
    EXPECT_STREQ(entryState.entryName, "extra.txt");
    EXPECT_EQ(entryState.headerSize, 32 + 9 + 9);
    EXPECT_EQ(entryState.packedSize, 1u);
    EXPECT_TRUE(testHost.dialogs.empty());
}

// Reading the header leaves host 3 and its attributes as stored; NormaliseAttributes then replaces
// them. Both entries store 0x1234, so that value cannot tell the folder from the file.
TEST_F(WalkTest, HostThreeIsNormalisedByTheDriverStep)
{
    Entry dir = Directory("d");
    dir.hostSystem = 3;
    dir.flags = 0x00E0;
    dir.attributes = 0x1234;
    Entry file = StoredFile("f", "");
    file.hostSystem = 3;
    file.flags = 0x0020;
    file.attributes = 0x1234;
    ArchiveBuilder archive;
    archive.Add(dir).Add(file);
    Open(archive.Build());
    for (uint32_t want : {0x10u, 0x20u}) {
        ASSERT_GT(Next(), 0);
        EXPECT_EQ(entryState.hostSystem, 3);
        EXPECT_EQ(entryState.attributes, 0x1234u);
        NormaliseAttributes();
        EXPECT_EQ(entryState.attributes, want);
    }
}

TEST_F(WalkTest, ALongNameIsCutWarnedAndTheNextHeaderStillFound)
{
    Entry longName = StoredFile(std::string(300, 'n'), "data");
    ArchiveBuilder archive;
    archive.Add(longName).Add(StoredFile("next.txt", "n"));
    Open(archive.Build());
    // Of the 300 name bytes 259 are kept, and the result counts only those. The step to the next
    // header must still cover the 41 bytes that were dropped.
    EXPECT_EQ(Next(), 32 + 259);
    EXPECT_EQ(strlen(entryState.entryName), 259u);
    EXPECT_EQ(entryState.nameSize, 259);
    EXPECT_EQ(testHost.dialogs, std::vector<std::string>{"HeaderError"});
    EXPECT_GT(Next(), 0);
    EXPECT_STREQ(entryState.entryName, "next.txt");
    // Still one dialog: the second header was read from its true start and adds no warning.
    EXPECT_EQ(testHost.dialogs.size(), 1u);
}

TEST_F(WalkTest, AWrongCheckValueWarnsAndTheEntryIsUsed)
{
    Entry bad = StoredFile("bad.txt", "b");
    bad.badCheck = true;
    ArchiveBuilder archive;
    archive.Add(bad);
    Open(archive.Build());
    // A failed header check does not stop the entry from being returned; the dialog is the only
    // difference this test looks for.
    EXPECT_GT(Next(), 0);
    EXPECT_STREQ(entryState.entryName, "bad.txt");
    EXPECT_EQ(testHost.dialogs, std::vector<std::string>{"HeaderError"});
}

/* Sizes no writer makes end the walk as damage: a header size too small
   for the header (the header-error message), data that runs past the
   file's end (the archive is cut: positions are 64-bit, so a size near 4 GiB
   reaches beyond rather than wrapping round), and status 2 so that no run
   ends as if all were there. */
TEST_F(WalkTest, ImpossibleBlockSizesEndTheWalkAsDamage)
{
    Entry small = StoredFile("small", "");
    small.headerSize = 5;
    Entry beyond = StoredFile("beyond", "");
    beyond.packedSize = 0xFFFFFF00u;
    struct Case {
        const Entry &entry;
        int headersRead;
        const char *dialog;
    } cases[] = {{small, 0, "HeaderError"}, {beyond, 1, "TruncatedArchive"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry.name);
        ResetTestHost();
        exitStatus = 0;
        ArchiveBuilder archive;
        archive.Add(c.entry).Add(StoredFile("after", "a"));
        Open(archive.Build());
        int read = 0;
        while (read < 3 && ReadFileHeader() > 0) {
            read++;
            SeekStream(ArchiveStream, entryState.nextBlockPos, SEEK_FROM_START);
        }
        EXPECT_EQ(read, c.headersRead);
        EXPECT_EQ(testHost.dialogs, std::vector<std::string>{c.dialog});
        EXPECT_EQ(exitStatus, 2);
        TearDown();
    }
}

/* A block of a type the reader does not know is passed over when its
   header holds its check, and is damage when it does not (it may be a file
   header whose type was hit); the walk goes on after it either way. A few
   bytes after the last block, too few for a header, are damage as well. */
TEST_F(WalkTest, UnknownBlocksArePassedOverOnlyWhenIntact)
{
    Bytes record = BlockBytes(0x7B, 0, Bytes(12, 0x5A), {});
    Bytes damaged = record;
    // The flipped bit makes the header's check wrong but leaves its size usable, so the walk can
    // still find the file after it.
    damaged[9] ^= 0x01;
    struct Case {
        const char *what;
        Bytes block;
        size_t tail;
        const char *dialogs;
        int status;
    } cases[] = {
        {"intact", record, 0, "", 0},
        {"damaged", damaged, 0, "HeaderError", 2},
        {"a few bytes after the end", record, 3, "HeaderError", 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ResetTestHost();
        exitStatus = 0;
        ArchiveBuilder archive;
        archive.Add(StoredFile("first", "1")).Raw(c.block).Add(StoredFile("after", "a"));
        if (c.tail)
            archive.Raw(Bytes(c.tail, 0));
        Open(archive.Build());
        EXPECT_GT(Next(), 0);
        // This one call goes past the raw block and returns the file behind it, so two calls cover
        // three blocks.
        EXPECT_GT(Next(), 0);
        EXPECT_STREQ(entryState.entryName, "after");
        EXPECT_EQ(Next(), 0);
        // The names are joined without a separator, so a dialog shown twice would not match the
        // single name expected.
        std::string dialogs;
        for (const std::string &d : testHost.dialogs)
            dialogs += d;
        EXPECT_EQ(dialogs, c.dialogs);
        EXPECT_EQ(exitStatus, c.status);
        TearDown();
    }
}

TEST_F(WalkTest, ATruncatedLastEntryWarnsOnceAtTheEnd)
{
    ArchiveBuilder archive;
    archive.Add(StoredFile("first", "1")).Add(StoredFile("last", "the last entry's data"));
    // The cut takes 5 of the last entry's 21 data bytes and leaves its header whole. Next
    // therefore still succeeds, and the shortage shows only when the walk looks for another block.
    Open(archive.Truncated(5));
    EXPECT_GT(Next(), 0);
    EXPECT_GT(Next(), 0);
    EXPECT_TRUE(testHost.dialogs.empty());
    EXPECT_EQ(Next(), 0);
    EXPECT_EQ(testHost.dialogs, std::vector<std::string>{"TruncatedArchive"});
    EXPECT_STREQ(entryState.entryName, "last");
    // The size stays the 21 bytes that the header claims, not the 16 that are there.
    EXPECT_EQ(entryState.packedSize, 21u);
}

TEST_F(WalkTest, TheEndKeepsThePreviousEntry)
{
    Entry only = StoredFile("only.txt", "12345");
    only.fileCrc = 0xCAFEF00D;
    only.attributes = 0x21;
    ArchiveBuilder archive;
    archive.Add(only);
    Open(archive.Build());
    ASSERT_GT(Next(), 0);
    // This has to be a copy, since the next read works on the same global.
    EntryState before = entryState;
    EXPECT_EQ(Next(), 0);
    EXPECT_EQ(entryState.fileCrc, 0xCAFEF00Du);
    EXPECT_EQ(entryState.attributes, 0x21u);
    // The attempt to read past the end must not leave a half-filled header behind: type, position
    // and name remain those of the last file.
    EXPECT_EQ(entryState.blockType, BLOCK_FILE);
    EXPECT_EQ(entryState.nextBlockPos, before.nextBlockPos);
    EXPECT_STREQ(entryState.entryName, "only.txt");
    EXPECT_TRUE(testHost.dialogs.empty());
}

/* A name block gives the file header after it its UTF-8 name (the header
   holds the code page's best form), and only that one: a block that fails
   its check, is not UTF-8 or is cut short is damage and the header keeps
   its own name; one with no file header after it in the volume gives none. */
TEST_F(WalkTest, ANameBlockNamesTheNextFileHeader)
{
    const std::string japanese = "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\\\xe6\x9d\xb1\xe4\xba\xac.txt";
    Bytes named = BlockBytes(BLOCK_NAME, 0, BytesOf(japanese), {});
    Bytes damaged = named;
    damaged[9] ^= 0x01;
    Bytes broken = BlockBytes(BLOCK_NAME, 0, BytesOf("bad \xff name"), {});
    Bytes controls = BlockBytes(BLOCK_NAME, 0, BytesOf("esc\x1b[2J and c1 \xc2\x9b"), {});
    struct Case {
        const char *what;
        Bytes block;
        const char *first, *dialogs;
    } cases[] = {
        {"intact", named, japanese.c_str(), ""},
        {"damaged", damaged, "___\\__.txt", "HeaderError"},
        {"not UTF-8", broken, "___\\__.txt", "HeaderError"},
        {"control characters shown as question marks", controls, "esc?[2J and c1 ?", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ResetTestHost();
        ArchiveBuilder archive;
        archive.Raw(c.block).Add(StoredFile("___\\__.txt", "1")).Add(StoredFile("after.txt", "a")).Raw(named);
        Open(archive.Build());
        EXPECT_GT(Next(), 0);
        EXPECT_STREQ(entryState.entryName, c.first);
        EXPECT_GT(Next(), 0);
        EXPECT_STREQ(entryState.entryName, "after.txt");
        EXPECT_EQ(Next(), 0);
        std::string dialogs;
        for (const std::string &d : testHost.dialogs)
            dialogs += d;
        EXPECT_EQ(dialogs, c.dialogs);
        TearDown();
    }
}
