/*
 * Writes comment blocks into a temporary file, runs LoadScript on them and checks which script
 * comes out. A Comment holds the fields of one block; Stored and Packed fill in a valid one, and
 * the tests then spoil single fields. Load writes the block between other bytes, sets the archive
 * globals that go with it and turns the outcome into a string. The last test adds a script
 * resource through standIns and an integrity record, and checks how they rank against the comment.
 */
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "archive/headers.h"
#include "archive/stream.h"
#include "archive/volume_record.h"
#include "integrity/crc.h"
#include "script/script.h"
#include "script/stand_ins.h"
#include "support/bit_writer.h"
#include "unpack/decoder_state.h"
#include "unpack/packed_stream.h"

namespace {

using Bytes = std::vector<uint8_t>;

/* Stands for the marker and the main header the comment follows. */
const char prefix[] = "MARKER main header..";

// Keeps the low 16 bits of the inverted CRC. The block header and the unpacked text are both
// checked this way.
uint16_t Check16(const uint8_t *data, size_t size)
{
    return (uint16_t)~UpdateCrc(0xFFFFFFFFu, data, (uint32_t)size);
}

// The defaults describe a stored block of version 20. Build writes 13 header bytes, low byte
// first: check (2), type (1), two zeros, size (2), unpacked size (2), version, method and text
// check (2), followed by the packed data.
struct Comment {
    uint8_t method = 0x30;
    uint8_t unpackVersion = 20;
    uint8_t type = 0x75;
    Bytes packed;
    uint16_t unpackedSize = 0;
    uint16_t commentCrc = 0;
    int headerSize = -1; /* -1: 13 plus the packed size */
    bool badHeaderCheck = false;
    size_t keep = SIZE_MAX; /* bytes of the block written to the file */

    Bytes Build() const
    {
        // headerSize changes only the size the block claims, not the bytes written, so a test can
        // make the two disagree.
        uint16_t size = (uint16_t)(headerSize < 0 ? 13 + packed.size() : (size_t)headerSize);
        Bytes b = { 0, 0, type, 0, 0, (uint8_t)size, (uint8_t)(size >> 8), (uint8_t)unpackedSize,
                    (uint8_t)(unpackedSize >> 8), unpackVersion, method, (uint8_t)commentCrc,
                    (uint8_t)(commentCrc >> 8) };
        // The check covers the 11 bytes from the type to the text check, so those must be in place
        // first. A field spoiled by a test therefore still gets a matching header check, and
        // LoadScript has to refuse the block for the field itself.
        uint16_t check = (uint16_t)(Check16(b.data() + 2, 11) ^ (badHeaderCheck ? 1 : 0));
        b[0] = (uint8_t)check;
        b[1] = (uint8_t)(check >> 8);
        b.insert(b.end(), packed.begin(), packed.end());
        // Cutting comes last, so a shortened block still claims its full size.
        if (keep < b.size())
            b.resize(keep);
        return b;
    }
};

Comment Stored(const std::string &text)
{
    Comment c;
    c.packed.assign(text.begin(), text.end());
    c.unpackedSize = (uint16_t)text.size();
    c.commentCrc = Check16(c.packed.data(), c.packed.size());
    return c;
}

/* The text as literals of a flat code, as unpack version 20 stores it. */
Comment Packed(const std::string &text)
{
    LzCodes codes = LzCodes::Flat();
    BitWriter w;
    codes.PutHeader(w);
    for (unsigned char ch : text)
        codes.main.Put(w, ch);
    Comment c;
    c.method = 0x33;
    c.packed = w.Finish(4);
    c.unpackedSize = (uint16_t)text.size();
    // The check value is taken over the text as unpacked, not over the packed bytes.
    c.commentCrc = Check16((const uint8_t *)text.data(), text.size());
    return c;
}

class LoadScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetStandIns();
        InitCrcTable();
        UnpackWindow = (uint8_t *)malloc(WINDOW_SIZE);
        decoder.windowUsed = WINDOW_SIZE;
        decoder.inputBuffer = (uint8_t *)calloc(1, INPUT_BUFFER_SIZE);
    }

    void TearDown() override
    {
        // The table tests close the stream themselves and set it to 0, and fclose must not be
        // given a null pointer.
        if (ArchiveStream)
            fclose(ArchiveStream);
        ArchiveStream = 0;
        archiveHasComment = 0;
        volumeRecord = RECORD_NONE;
        recordCoversResource = 0;
        free(UnpackWindow);
        free(decoder.inputBuffer);
        // Both pointers are globals; clearing them keeps freed memory from being used after the
        // test.
        UnpackWindow = decoder.inputBuffer = 0;
        ResetStandIns();
    }

    /* Loads with the comment block behind the main header, the stream at
       the block; returns the script, "(none)" or "(damaged)" and checks
       the stream came back. */
    std::string Load(const Comment &comment, int hasComment = 1)
    {
        Bytes block = comment.Build();
        ArchiveStream = tmpfile();
        fwrite(prefix, 1, sizeof prefix - 1, ArchiveStream);
        fwrite(block.data(), 1, block.size(), ArchiveStream);
        fwrite("TAIL", 1, 4, ArchiveStream);
        fseek(ArchiveStream, sizeof prefix - 1, SEEK_SET);
        archiveOffset = 0;
        // The main header's size counts the comment block as part of it, which bounds how long the
        // comment may be.
        mainHeader.headerSize = (uint16_t)(13 + block.size());
        archiveHasComment = hasComment;
        int intact = LoadScript();
        EXPECT_EQ(ftell(ArchiveStream), (long)sizeof prefix - 1);
        if (!intact)
            return "(damaged)";
        // Using scriptLength tests the recorded length too, and keeps an empty script ("") apart
        // from no script at all ("(none)").
        return InstallScript ? std::string(InstallScript, scriptLength) : "(none)";
    }
};

TEST_F(LoadScriptTest, CommentOutcomes)
{
    const std::string text = "Setup\r\n{\r\n}\r\n";
    // Each case changes one field of a valid block. The version counts only for compressed text:
    // 15 is accepted when stored and refused when packed. A claimed size of 12 is one less than
    // the 13 header bytes, so the packed size, 12 - 13, wraps to a huge number if taken as
    // unsigned.
    struct {
        const char *what;
        Comment comment;
        std::string expected;
    } cases[] = {
        { "stored", Stored(text), text },
        { "stored, wrong check value", [&] { Comment c = Stored(text); c.commentCrc ^= 1; return c; }(), "(damaged)" },
        { "stored whatever the version", [&] { Comment c = Stored(text); c.unpackVersion = 15; return c; }(), text },
        { "header check wrong", [&] { Comment c = Stored(text); c.badHeaderCheck = true; return c; }(), "(damaged)" },
        { "another block type", [&] { Comment c = Stored(text); c.type = 0x74; return c; }(), "(damaged)" },
        { "header size below 7", [&] { Comment c = Stored(text); c.headerSize = 6; return c; }(), "(damaged)" },
        { "header size 12 wraps past the file", [&] { Comment c = Stored(text); c.headerSize = 12; return c; }(), "(damaged)" },
        { "header cut short", [&] { Comment c = Stored(text); c.keep = 5; return c; }(), "(damaged)" },
        { "comment cut short", [&] { Comment c = Stored(text); c.keep = 13 + 4; return c; }(), "(damaged)" },
        { "compressed", Packed(text), text },
        { "compressed, wrong check value", [&] { Comment c = Packed(text); c.commentCrc ^= 1; return c; }(), "(damaged)" },
        { "compressed, version 15", [&] { Comment c = Packed(text); c.unpackVersion = 15; return c; }(), "(damaged)" },
        { "compressed, method 0x36", [&] { Comment c = Packed(text); c.method = 0x36; return c; }(), "(damaged)" },
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Load(c.comment), c.expected);
        // Load opens a new temporary file on each call without closing the one before, so each
        // round closes its own.
        fclose(ArchiveStream);
        ArchiveStream = 0;
        ResetStandIns();
    }
}

TEST_F(LoadScriptTest, NoCommentAnnouncedMeansNoScript)
{
    // The block itself is valid; with the flag at 0 it is ignored, and that counts as success, not
    // damage.
    EXPECT_EQ(Load(Stored("Setup"), 0), "(none)");
}

TEST_F(LoadScriptTest, ACommentLongerThanTheMainHeaderIsDamaged)
{
    Comment c = Stored("Setup\n");
    c.headerSize = 13 + 7 + 4; /* reaches into what follows the main header */
    // The block is 13 + 6 = 19 bytes long but claims 24, while the main header's size allows for
    // only 19.
    Bytes block = c.Build();
    ArchiveStream = tmpfile();
    fwrite(prefix, 1, sizeof prefix - 1, ArchiveStream);
    fwrite(block.data(), 1, block.size(), ArchiveStream);
    fwrite("TAIL", 1, 4, ArchiveStream);
    mainHeader.headerSize = (uint16_t)(13 + block.size());
    archiveHasComment = 1;
    EXPECT_EQ(LoadScript(), 0);
}

/* The resource wins over the comment; where the integrity record proves
   one, it must be that one, and be there. */
TEST_F(LoadScriptTest, TheResourceWinsAndIsProvedByTheRecord)
{
    const std::string resource = "Setup\n{\n}\n";
    // The record holds the full 32-bit CRC of the resource, not the 16-bit value used for
    // comments.
    const uint32_t crc = ~UpdateCrc(0xFFFFFFFFu, resource.data(), (uint32_t)resource.size());
    // A valid comment is present in every case. It is used only when there is no resource and the
    // record names none; a missing or different resource is damage, with no falling back to the
    // comment.
    struct {
        const char *what;
        bool hasResource;
        bool proved;
        uint32_t recorded;
        std::string expected;
    } cases[] = {
        { "unproved", true, false, 0, resource },
        { "proved", true, true, crc, resource },
        { "another resource than the record's", true, true, crc ^ 1, "(damaged)" },
        { "the record's resource missing", false, true, crc, "(damaged)" },
        { "no resource, none recorded", false, false, 0, "from the comment" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        standIns.hasResource = c.hasResource;
        standIns.resource = resource;
        volumeRecord = c.proved ? RECORD_PRESENT : RECORD_NONE;
        recordCoversResource = c.proved;
        recordedResourceCrc = c.recorded;
        EXPECT_EQ(Load(Stored("from the comment")), c.expected);
        fclose(ArchiveStream);
        ArchiveStream = 0;
        ResetStandIns();
    }

    standIns.hasResource = true; /* no archive open */
    volumeRecord = RECORD_NONE;
    recordCoversResource = 0;
    // The reset above emptied standIns.resource, so the script found has length 0 and Load returns
    // "" instead of "(none)".
    EXPECT_EQ(Load(Stored("from the comment")), "") << "an empty resource is still the script";
}

} // namespace
