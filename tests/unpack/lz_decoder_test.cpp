#include "unpack/decoder_fixture.h"

#include <string.h>

#include "unpack/audio.h"
#include "unpack/decoder_state.h"

using Bytes = std::vector<uint8_t>;

static Bytes Text(const char *s)
{
    return Bytes(s, s + strlen(s));
}

TEST_F(DecoderTest, LiteralsAndMatchesRebuildTheText)
{
    LzCodes codes = LzCodes::Flat();
    BitWriter w;
    codes.PutHeader(w);
    for (uint8_t c : Text("abcab"))
        codes.main.Put(w, c);
    PutShortMatch(w, codes, 3);       /* "ca" */
    PutLongMatch(w, codes, 7, 1);     /* distance 1 repeats the last byte */
    PutLongMatch(w, codes, 4, 20);    /* before the first byte: zeros */
    codes.main.Put(w, 256);           /* the previous match again: 0 0 a b */
    Bytes expected = Text("abcabcaaaaaaaa");
    expected.insert(expected.end(), 6, 0);
    expected.push_back('a');
    expected.push_back('b');

    Bytes out = Unpack(w.Finish(), (int32_t)expected.size());
    EXPECT_EQ(out, expected);
    EXPECT_EQ(packedStream.dataCrc, CrcOf(expected));
    EXPECT_EQ(decoder.prevMatchLength, 4);
    EXPECT_EQ(decoder.prevMatchDistance, 20u);
}

/* An entry of 2 GiB or more is decoded in rounds of 1 GiB: one whose size
   is whole rounds begins at its first byte as any other does (its data
   here runs out long before its size, and fails its check). */
TEST_F(DecoderTest, AnEntryOfWholeRoundsIsDecodedFromItsStart)
{
    LzCodes codes = LzCodes::Flat();
    BitWriter w;
    codes.PutHeader(w);
    for (uint8_t c : Text("abcab"))
        codes.main.Put(w, c);
    PutLongMatch(w, codes, 7, 1);
    Bytes expected = Text("abcabbbbbbbb");
    Bytes packed = w.Finish();
    for (uint64_t size : {1ull << 30, 5ull << 30, (2ull << 30) + 5, 1ull << 32}) {
        SCOPED_TRACE(size);
        Bytes out = Unpack(packed, size);
        ASSERT_GE(out.size(), expected.size());
        EXPECT_TRUE(Bytes(out.begin(), out.begin() + (long)expected.size()) == expected);
    }
}

/* Bytes 1..count, so that every copy shows where it came from. */
static void PutCountingLiterals(BitWriter &w, const LzCodes &codes, Bytes &model, int count)
{
    for (int i = 1; i <= count; i++) {
        codes.main.Put(w, (uint32_t)i);
        model.push_back((uint8_t)i);
    }
}

/* What a match appends in a freshly cleared window. */
static void CopyInModel(Bytes &model, uint32_t length, uint32_t distance)
{
    for (uint32_t i = 0; i < length; i++) {
        size_t at = model.size();
        model.push_back(distance != 0 && distance <= at ? model[at - distance] : 0);
    }
}

TEST_F(DecoderTest, RecentDistancesComeFromTheRingOfTheLastFourMatches)
{
    struct {
        uint32_t n, distance;
    } cases[] = {{1, 30}, {2, 20}, {3, 10}, {4, 0}}; /* 4: the slot never written since the reset */
    for (auto &c : cases) {
        LzCodes codes = LzCodes::Flat();
        BitWriter w;
        codes.PutHeader(w);
        Bytes model;
        PutCountingLiterals(w, codes, model, 40);
        for (uint32_t d : {10u, 20u, 30u}) {
            PutLongMatch(w, codes, 3, d);
            CopyInModel(model, 3, d);
        }
        PutRecentMatch(w, codes, c.n, 5);
        CopyInModel(model, 5, c.distance);

        Bytes out = Unpack(w.Finish(), (int32_t)model.size());
        EXPECT_EQ(out, model) << "symbol " << 256 + c.n;
        EXPECT_EQ(decoder.prevMatchDistance, c.distance);
        EXPECT_EQ(decoder.recentCount, 4u);
        EXPECT_EQ(decoder.recentDistances[3], c.distance);
    }
}

TEST_F(DecoderTest, RepeatingThePreviousMatchRightAfterAResetCopiesNothing)
{
    LzCodes codes = LzCodes::Flat();
    BitWriter w;
    codes.PutHeader(w);
    codes.main.Put(w, 256);
    codes.main.Put(w, 'q');
    PutRecentMatch(w, codes, 1, 3); /* distance 0 from the ring: the cleared byte itself */
    Bytes out = Unpack(w.Finish(), 4);
    EXPECT_EQ(out, (Bytes{'q', 0, 0, 0}));
    EXPECT_EQ(decoder.recentCount, 2u);
    EXPECT_EQ(decoder.recentDistances[0], 0u);
}

/* The main code of a long match of length slot 2 (5 before additions). */
static void PutSlotTwoMatch(BitWriter &w, const LzCodes &codes, uint32_t distance)
{
    codes.main.Put(w, 272);
    uint32_t d = SlotOf(DistanceBase, DistanceExtraBits, distance - 1);
    codes.distance.Put(w, d);
    PutExtra(w, distance - 1 - DistanceBase[d], DistanceExtraBits[d]);
}

TEST_F(DecoderTest, FarDistancesLengthenTheirMatches)
{
    enum Kind { LONG, RECENT, SHORT };
    struct {
        Kind kind;
        uint32_t distance;
        int32_t length;
    } cases[] = {
        {LONG, 8191, 5},     {LONG, 8192, 6},     {LONG, 262143, 6},    {LONG, 262144, 7},
        {LONG, 1048576, 7},  {RECENT, 256, 4},    {RECENT, 257, 5},     {RECENT, 8192, 6},
        {RECENT, 262144, 7}, {SHORT, 128, 2},
    };
    for (auto &c : cases) {
        LzCodes codes = LzCodes::Flat();
        BitWriter w;
        codes.PutHeader(w);
        codes.main.Put(w, 'x');
        int32_t size = 1 + c.length;
        if (c.kind == SHORT) {
            PutShortMatch(w, codes, c.distance);
        } else {
            PutSlotTwoMatch(w, codes, c.distance);
            if (c.kind == RECENT) {
                size += 5 + (c.distance >= 8192) + (c.distance >= 262144);
                PutRecentMatch(w, codes, 1, 4);
            }
        }
        Bytes out = Unpack(w.Finish(), size);
        EXPECT_EQ(decoder.prevMatchLength, c.length) << c.kind << " at " << c.distance;
        EXPECT_EQ(decoder.prevMatchDistance, c.distance);
        EXPECT_EQ(out.size(), (size_t)size);
    }
}

/* A match that runs past the entry's size is decoded into the window, but
   nothing past the size reaches the file or its CRC. */
TEST_F(DecoderTest, OutputWrapsAroundTheWindowAndALastMatchRunsPastTheSize)
{
    std::vector<uint8_t> lengths(TEST_LZ_SIZE, 0);
    lengths['A'] = 1;
    lengths[256] = 2;
    lengths[270 + 27] = 2; /* lengths 227..258 */
    lengths[298] = 1;      /* distance 1 */
    lengths[299] = 1;
    LzCodes codes(lengths);
    const int repeats = 4070; /* 1 + 258 * 4070 bytes: past the window's end */
    BitWriter w;
    codes.PutHeader(w);
    codes.main.Put(w, 'A');
    PutLongMatch(w, codes, 258, 1);
    for (int i = 1; i < repeats; i++)
        codes.main.Put(w, 256);
    std::vector<uint8_t> packed = w.Finish();
    const int32_t produced = 1 + 258 * repeats;

    for (int32_t size : {produced, produced - 100}) {
        Bytes out = Unpack(packed, size);
        ASSERT_EQ(out.size(), (size_t)size);
        EXPECT_EQ(out, Bytes(size, 'A'));
        /* The last flush wrote the window's tail and then its head. */
        EXPECT_EQ(packedStream.lastOutput, UnpackWindow);
        EXPECT_EQ(packedStream.lastOutputSize, (uint32_t)(produced - WINDOW_SIZE));
        EXPECT_EQ(decoder.outPos, (uint32_t)(produced - WINDOW_SIZE));
        EXPECT_EQ(packedStream.dataCrc, CrcOf(out));
    }
}

/* Passes size bytes 'S' through the stored copy, which uses the window's
   first bytes as its transfer buffer. */
static void CopyStored(uint32_t size)
{
    FILE *in = tmpfile();
    Bytes data(size, 'S');
    fwrite(data.data(), 1, data.size(), in);
    rewind(in);
    ArchiveStream = in;
    packedStream = PackedStream();
    packedStream.input = in;
    packedStream.packedLeft = size;
    packedStream.unpackedSize = size;
    packedStream.unpackedLeft = (int32_t)size;
    packedStream.outputLeft = size;
    packedStream.outputMode = OUTPUT_DISCARD;
    CopyStoredEntry();
    fclose(in);
    ArchiveStream = nullptr;
}

TEST_F(DecoderTest, ANonSolidEntryFindsZerosBeforeItsStartWhateverTheWindowHeldBefore)
{
    std::vector<uint8_t> lengths(TEST_LZ_SIZE, 0);
    lengths['A'] = lengths['b'] = 2;
    lengths[256] = 2;
    lengths[270 + 7] = 3;  /* length 12 at far distances */
    lengths[270 + 27] = 3; /* lengths 227..258 */
    lengths[298] = 2;      /* distance 1 */
    lengths[298 + 47] = 2; /* distances from 983041 */
    lengths[299] = 1;
    LzCodes codes(lengths);
    /* A match from just under the window's size back reads 100 bytes ahead,
       where the earlier output lies unless the window was cleared. */
    const uint32_t far = WINDOW_SIZE - 100;
    BitWriter w;
    codes.PutHeader(w);
    codes.main.Put(w, 'b');
    PutLongMatch(w, codes, 12, far);
    Bytes probe = w.Finish();
    Bytes expected(1, 'b');
    expected.insert(expected.end(), 12, 0);

    struct {
        const char *before;
        int repeats; /* of a 258-byte match; 0: a stored copy instead */
    } cases[] = {{"a short entry", 10}, {"an entry past the window's end", 4070}, {"a stored copy", 0}};
    for (auto &c : cases) {
        if (c.repeats == 0) {
            CopyStored(STORED_CHUNK_SIZE);
        } else {
            BitWriter filler;
            codes.PutHeader(filler);
            codes.main.Put(filler, 'A');
            PutLongMatch(filler, codes, 258, 1);
            for (int i = 1; i < c.repeats; i++)
                codes.main.Put(filler, 256);
            Unpack(filler.Finish(), 1 + 258 * c.repeats);
        }
        EXPECT_EQ(Unpack(probe, (int32_t)expected.size()), expected) << "after " << c.before;
    }
}

/* A fresh audio header of channels channels whose codes 0..3 and 256 have
   lengths 3 (an incomplete code). */
static void PutSmallAudioHeader(BitWriter &w, uint32_t channels, CanonicalCode *code)
{
    std::vector<uint8_t> lengths(257, 0);
    lengths[0] = lengths[1] = lengths[2] = lengths[3] = lengths[256] = 3;
    std::vector<uint8_t> all;
    for (uint32_t c = 0; c < channels; c++)
        all.insert(all.end(), lengths.begin(), lengths.end());
    PutHeader(w, true, false, channels, all, std::vector<uint8_t>(TEST_ALL_LENGTHS, 0));
    *code = CanonicalCode(lengths);
}

TEST_F(DecoderTest, AnEmptyEntryStillReadsItsHeaderAndATrailingSwitch)
{
    LzCodes codes = LzCodes::Flat();
    BitWriter w;
    codes.PutHeader(w);
    codes.main.Put(w, 269);
    CanonicalCode audio;
    PutSmallAudioHeader(w, 3, &audio);
    Bytes out = Unpack(w.Finish(), 0);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(decoder.mainTable.symbolCount, 298u);
    EXPECT_EQ(decoder.audioMode, 1);
    EXPECT_EQ(decoder.channelCount, 3u);
    EXPECT_EQ(packedStream.lastOutputSize, 0u);
}

TEST_F(DecoderTest, ASolidEntryContinuesWithTheTablesOfTheTrailingSwitch)
{
    LzCodes first = LzCodes::Flat();
    std::vector<uint8_t> lengths(TEST_LZ_SIZE, 0);
    for (int c = 'a'; c <= 'z'; c++)
        lengths[c] = 5;
    lengths[270] = 5; /* matches of length 3 */
    lengths[298 + 4] = 1; /* distances 5 and 6 */
    LzCodes second(lengths);

    BitWriter w1;
    first.PutHeader(w1);
    for (uint8_t c : Text("one"))
        first.main.Put(w1, c);
    first.main.Put(w1, 269);
    second.PutHeader(w1);
    BitWriter w2;
    for (uint8_t c : Text("two"))
        second.main.Put(w2, c);
    PutLongMatch(w2, second, 3, 6); /* back into the first entry: "one" */

    EXPECT_EQ(Unpack(w1.Finish(), 3, 0), Text("one"));
    Bytes out = Unpack(w2.Finish(), 6, 1);
    EXPECT_EQ(out, Text("twoone"));
    EXPECT_EQ(packedStream.dataCrc, CrcOf(out));
    EXPECT_EQ(decoder.outPos, 9u);
}

TEST_F(DecoderTest, AudioBlocksInterleaveTheirChannelsAndSwitchBack)
{
    LzCodes codes = LzCodes::Flat();
    CanonicalCode audio;
    BitWriter w;
    PutSmallAudioHeader(w, 2, &audio);
    /* Weights are 0 until the 32nd byte of a channel, so each byte is the
       channel's last value minus the code. */
    for (uint32_t code : {1, 0, 1, 2, 3})
        audio.Put(w, code);
    audio.Put(w, 256); /* met in channel 1 */
    codes.PutHeader(w);
    codes.main.Put(w, 'z');
    codes.main.Put(w, 269);
    PutSmallAudioHeader(w, 2, &audio);
    audio.Put(w, 1); /* channel 1 again: its last value was -2 */

    Bytes out = Unpack(w.Finish(), 7);
    EXPECT_EQ(out, (Bytes{0xFF, 0x00, 0xFE, 0xFE, 0xFB, 'z', 0xFD}));
    EXPECT_EQ(decoder.currentChannel, 0u);
    EXPECT_EQ(decoder.audioChannels[0].channelBytes, 3u);
    EXPECT_EQ(decoder.audioChannels[1].channelBytes, 3u);
    EXPECT_EQ(decoder.crossDelta, -1);
}

TEST_F(DecoderTest, LiteralsAloneCrossRefillsFlushesAndTheWindowEnd)
{
    std::vector<uint8_t> lengths(TEST_LZ_SIZE, 0);
    lengths['a'] = 1;
    lengths['b'] = 1;
    LzCodes codes(lengths);
    BitWriter w;
    codes.PutHeader(w);
    Bytes expected;
    uint32_t bits = 0x2545F491;
    for (int i = 0; i < WINDOW_SIZE + 3000; i++) {
        bits = bits * 1103515245u + 12345u;
        uint8_t c = (bits >> 16) & 1 ? 'b' : 'a';
        codes.main.Put(w, c);
        expected.push_back(c);
    }
    Bytes out = Unpack(w.Finish(), (int32_t)expected.size());
    ASSERT_EQ(out.size(), expected.size());
    EXPECT_TRUE(out == expected);
    EXPECT_EQ(packedStream.lastOutput, UnpackWindow);
    EXPECT_EQ(decoder.outPos, 3000u);
}
