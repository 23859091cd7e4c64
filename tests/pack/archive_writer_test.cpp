/*
 * The writer's forms for what is too large for 32 bits, read back by the
 * archive walk: a volume of 4 GiB or more has no integrity record (a block
 * of data fills its place and the main header no longer announces it), and
 * wide entries' data runs on in blocks of its own.
 */
#include "pack/archive_writer.h"

#include <gtest/gtest.h>

#include "archive/entry.h"
#include "archive/headers.h"
#include "archive/stream.h"
#include "archive/volume_record.h"
#include "integrity/crc.h"
#include "pack/sample_data.h"
#include "support/archive_builder.h"
#include "support/test_host.h"
#include "run/run_state.h"

namespace {

std::vector<uint8_t> Written(const qel::WriterOptions &options, const std::vector<std::vector<uint8_t>> &files)
{
    std::FILE *out = std::tmpfile();
    {
        qel::ArchiveWriter writer(out, options);
        writer.Begin({});
        for (size_t i = 0; i < files.size(); i++)
            writer.AddFile({"f" + std::to_string(i), 0, 0x20}, files[i]);
        writer.Finish();
    }
    std::vector<uint8_t> bytes(size_t(ftello(out)));
    std::rewind(out);
    EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), out), bytes.size());
    std::fclose(out);
    return bytes;
}

TEST(ArchiveWriter, AVolumeTooLongForItsRecordHasNoneAndWideDataRunsOnInBlocks)
{
    ResetTestHost();
    InitCrcTable();
    std::vector<std::vector<uint8_t>> files = {TextBytes(5000, 3), RandomBytes(3000, 4), {}};
    qel::WriterOptions options;
    options.recordMost = 100; /* as a volume of 4 GiB is to a record */
    options.wideEntries = true;
    options.wideDataMost = 700;
    std::vector<uint8_t> archive = Written(options, files);

    /* the main header announces no record, and holds its check */
    const uint8_t *main = archive.data() + MARKER_SIZE;
    EXPECT_EQ((main[3] | main[4] << 8) & MAIN_HAS_RECORD, 0);
    EXPECT_EQ(main[0] | main[1] << 8, uint16_t(~UpdateCrc(0xFFFFFFFFu, main + 2, MAIN_HEADER_SIZE - 2)));
    /* a block of data of the record's size in its place */
    const uint8_t *filler = main + MAIN_HEADER_SIZE;
    EXPECT_EQ(filler[2], BLOCK_WIDE_FILE);
    EXPECT_EQ(filler[3] | filler[4] << 8, BLOCK_HAS_DATA | WIDE_DATA_BLOCK);
    EXPECT_EQ(filler[5] | filler[6] << 8, DATA_BLOCK_SIZE);
    EXPECT_EQ(filler[7], INTEGRITY_RECORD_SIZE - DATA_BLOCK_SIZE);

    /* the walk passes over it, takes the wide entries whole and finds no damage */
    ArchiveStream = qeltest::OpenBytes(archive);
    ASSERT_NE(LocateArchive(), 0);
    EXPECT_EQ(volumeRecord, RECORD_NONE);
    SeekStream(ArchiveStream, MARKER_SIZE + mainHeader.headerSize, SEEK_FROM_START);
    for (const std::vector<uint8_t> &f : files) {
        ASSERT_GT(ReadFileHeader(), 0);
        EXPECT_EQ(entryState.blockType, BLOCK_WIDE_FILE);
        EXPECT_EQ(entryState.unpackedSize, f.size());
        EXPECT_LE(entryState.firstData, 700u);
        SeekStream(ArchiveStream, entryState.nextBlockPos, SEEK_FROM_START);
    }
    EXPECT_EQ(ReadFileHeader(), 0);
    EXPECT_TRUE(testHost.dialogs.empty());
    EXPECT_EQ(exitStatus, 0);
    fclose(ArchiveStream);
    ArchiveStream = nullptr;
}

} // namespace
