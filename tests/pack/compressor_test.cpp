/*
 * Round trips through the real decoder: what the compressor packs, the
 * decoder must give back byte for byte, with the right CRC, at every level,
 * alone and in solid streams.
 */
#include "pack/compressor.h"

#include <string.h>

#include "pack/sample_data.h"
#include "unpack/decoder_fixture.h"

namespace {

class CompressorTest : public DecoderTest {
protected:
    /* Packs data alone at level and checks that it decodes back. */
    std::vector<uint8_t> RoundTrip(const std::vector<uint8_t> &data, int level)
    {
        qel::Compressor compressor(level);
        std::vector<uint8_t> packed = compressor.Compress(data.data(), data.size(), false);
        EXPECT_EQ(Unpack(packed, (int32_t)data.size()), data) << "level " << level;
        EXPECT_EQ(packedStream.dataCrc, CrcOf(data));
        return packed;
    }
};

struct Sample {
    const char *name;
    std::vector<uint8_t> data;
};

std::vector<Sample> Samples()
{
    std::vector<uint8_t> runs(5000, 'a');
    runs.insert(runs.end(), 3000, 0);
    for (int i = 0; i < 2000; i++)
        runs.push_back((uint8_t)(i % 3));
    /* a block again with every 37th byte changed: matches that resume past one literal */
    std::vector<uint8_t> edited = RandomBytes(6000, 6);
    for (size_t i = 0; i < 6000; i++)
        edited.push_back(i % 37 == 20 ? (uint8_t)~edited[i] : edited[i]);
    return {
        {"empty", {}},
        {"one byte", {0x5A}},
        {"runs", runs},
        {"edited copy", edited},
        {"random", RandomBytes(40000, 1)},
        {"text", TextBytes(60000, 2)},
        {"executable", ExecutableBytes(100000)},
        {"pcm mono 8-bit", PcmBytes(20000, 1, 1, 3)},
        {"pcm stereo 16-bit", PcmBytes(20000, 2, 2, 4)},
        {"pcm four channels", PcmBytes(10000, 4, 1, 5)},
    };
}

TEST_F(CompressorTest, EverySampleAtEveryLevelDecodesBack)
{
    for (const Sample &s : Samples()) {
        SCOPED_TRACE(s.name);
        for (int level = 1; level <= 5; level++)
            RoundTrip(s.data, level);
    }
}

TEST_F(CompressorTest, PacksTextAndPcmWell)
{
    std::vector<uint8_t> text = TextBytes(60000, 7);
    EXPECT_LT(RoundTrip(text, 5).size(), text.size() / 3);
    std::vector<uint8_t> pcm = PcmBytes(30000, 2, 2, 8);
    for (int level : {1, 5}) /* only the predictor gets this far; the fastest level sees it without a parse */
        EXPECT_LT(RoundTrip(pcm, level).size(), pcm.size() * 6 / 10) << "level " << level;
}

/* Matches reaching back the whole window, and a stream longer than it. */
TEST_F(CompressorTest, MatchesAcrossTheWholeWindow)
{
    std::vector<uint8_t> block = RandomBytes(0x100000, 9);
    std::vector<uint8_t> data = block;
    data.insert(data.end(), block.begin(), block.begin() + 70000);        /* distance 1048576 */
    data.insert(data.end(), block.begin() + 70100, block.begin() + 90000); /* just inside */
    for (int level : {1, 5}) {
        std::vector<uint8_t> packed = RoundTrip(data, level);
        EXPECT_LT(packed.size(), 0x100000u + 40000u) << "level " << level;
    }
}

/* A stream longer than the finder's tables: its history slides forward
   under the match search, and matches still reach back across the slide. */
TEST_F(CompressorTest, StreamsLongerThanTheFinderSlideTheirHistory)
{
    std::vector<uint8_t> block = RandomBytes(600000, 12);
    std::vector<uint8_t> data = TextBytes(2600000, 13);
    data.insert(data.end(), block.begin(), block.end());
    data.insert(data.end(), block.begin(), block.end());
    for (int level : {3, 5}) {
        std::vector<uint8_t> packed = RoundTrip(data, level);
        EXPECT_LT(packed.size(), data.size() / 2) << "level " << level;
    }
}

/* Entries of one solid stream, each padded with zeros to whole cipher blocks
   as enciphered entries are: stray padding must not disturb the next entry. */
TEST_F(CompressorTest, SolidStreamsOfManyEntries)
{
    std::vector<std::vector<uint8_t>> files;
    for (uint32_t i = 0; i < 40; i++)
        files.push_back(TextBytes(50 + i * 97, 100 + i));
    files.push_back({});
    files.push_back(PcmBytes(8000, 2, 2, 11));
    files.push_back(TextBytes(3000, 200));
    files.push_back(files[3]);
    files.push_back({'x'});
    files.push_back(std::vector<uint8_t>(300, 'a'));
    files.push_back(std::vector<uint8_t>(300, 'a')); /* opens with a repeat longer than it may code */
    for (int level : {1, 3, 5}) {
        for (bool goesOn : {false, true}) { /* tables left for the entries after, or not */
            SCOPED_TRACE(testing::Message() << "level " << level << (goesOn ? ", going on" : ""));
            qel::Compressor compressor(level, goesOn);
            for (size_t i = 0; i < files.size(); i++) {
                std::vector<uint8_t> packed = compressor.Compress(files[i].data(), files[i].size(), i != 0);
                packed.resize((packed.size() + 15) / 16 * 16, 0);
                ASSERT_EQ(Unpack(packed, (int32_t)files[i].size(), i != 0), files[i]) << "entry " << i;
            }
        }
    }
}

/* Small entries with letters the entry before never used: a compressor told
   that the stream goes on leaves tables they can keep, instead of each one
   paying for a header of its own. */
TEST_F(CompressorTest, SmallEntriesOfASolidStreamKeepTheTablesLeftForThem)
{
    std::vector<std::vector<uint8_t>> files = {TextBytes(3000, 21)};
    for (const char *s : {"Version 2.4 (C) 1999: READ ME!\n", "[Setup]\nPath=C:\\QEL\nMode=7\n",
                          "Thanks, J. K. & Q. Z.\n", "CHANGES: fixed #12, #40; see WHATSNEW.\n",
                          "Build 1042 <x86> OK\n", "Licence: GPL? No. BSD? No.\n", "@echo off\r\nREM 3\r\n",
                          "Keys: F1=Help, F10=Quit\n"})
        files.emplace_back(s, s + strlen(s));
    size_t small[2] = {0, 0};
    for (bool goesOn : {false, true}) {
        qel::Compressor compressor(5, goesOn);
        for (size_t i = 0; i < files.size(); i++) {
            std::vector<uint8_t> packed = compressor.Compress(files[i].data(), files[i].size(), i != 0);
            ASSERT_EQ(Unpack(packed, (int32_t)files[i].size(), i != 0), files[i]) << "entry " << i;
            if (i != 0)
                small[goesOn] += packed.size();
        }
    }
    EXPECT_LT(small[1], small[0] * 4 / 5);
}

/* A new stream on the same compressor starts from scratch. */
TEST_F(CompressorTest, NonSolidEntryRestartsTheStream)
{
    qel::Compressor compressor(4);
    std::vector<uint8_t> a = TextBytes(5000, 1), b = TextBytes(5000, 1);
    compressor.Compress(a.data(), a.size(), false);
    std::vector<uint8_t> packed = compressor.Compress(b.data(), b.size(), false);
    EXPECT_EQ(Unpack(packed, (int32_t)b.size()), b);
}

} // namespace
