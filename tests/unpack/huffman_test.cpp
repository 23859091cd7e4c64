/*
 * Checks Huffman decoding in three layers: building a table from code lengths, reading single
 * symbols with it, and reading a block header that carries the lengths. Hand-made or seeded random
 * bit streams go into the shared decoder's input buffer through LoadInput, which must run before
 * DecodeSymbol, PeekBits16 or LoadCodeLengths because it sets the position they read from. The
 * tests that decode also check where reading stopped, since a right symbol that took the wrong
 * number of bits would spoil everything after it. Only the quick look-up test bypasses the shared
 * buffer, with two cursors of its own.
 */
#include "unpack/decoder_fixture.h"

#include <string.h>

#include <algorithm>
#include <random>

#include "unpack/bit_cursor.h"
#include "unpack/decoder_state.h"

/* Places bytes at the start of inputBuffer and the reader at its first bit. */
static void LoadInput(const std::vector<uint8_t> &bytes)
{
    // The buffer comes from malloc and keeps the bytes of earlier loads, so it is cleared first: a
    // peek that reaches past the loaded bytes then sees zeros. The bytes must fit in
    // INPUT_BUFFER_SIZE, as nothing here checks it.
    memset(decoder.inputBuffer, 0, INPUT_BUFFER_SIZE);
    memcpy(decoder.inputBuffer, bytes.data(), bytes.size());
    decoder.inputPos = 0;
    decoder.bitOffset = 0;
    decoder.inputEnd = (int32_t)bytes.size();
}

using HuffmanTest = DecoderTest;

TEST_F(HuffmanTest, TwoSymbolsOfLengthOneSplitThePeeksInHalf)
{
    std::vector<uint8_t> lengths(10, 0);
    lengths[3] = 1;
    lengths[7] = 1;
    HuffmanTable table;
    BuildHuffmanTable(lengths.data(), &table, 10);
    // Two codes of length 1 fill the whole code space, so the limit would be 0x10000 and is capped
    // to 0xFFFF. The longer lengths add no codes and keep the same capped limit.
    EXPECT_EQ(table.limit[1], 0xFFFFu);
    EXPECT_EQ(table.limit[15], 0xFFFFu);

    // Values at both ends of each half, so that an error of one in the comparison with a limit
    // shows up, also where the cap lies at 0xFFFF.
    struct {
        uint32_t peek, symbol;
    } cases[] = {{0x0000, 3}, {0x7FFE, 3}, {0x7FFF, 3}, {0x8000, 7}, {0xFFFE, 7}, {0xFFFF, 7}};
    for (auto &c : cases) {
        LoadInput({(uint8_t)(c.peek >> 8), (uint8_t)c.peek, 0});
        EXPECT_EQ(PeekBits16(), c.peek);
        EXPECT_EQ(DecodeSymbol(&table), c.symbol) << std::hex << c.peek;
        EXPECT_EQ(decoder.inputPos * 8 + decoder.bitOffset, 1u);
    }
}

TEST_F(HuffmanTest, CanonicalCodesDecodeBackToTheirSymbols)
{
    // The fixed seed gives the same sets and symbols on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::vector<std::vector<uint8_t>> sets = {
        {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 15}, /* deepest complete code */
        {0, 15, 0, 3, 3, 3, 3, 3, 3, 3},                        /* incomplete, one 15-bit code */
    };
    for (int n = 0; n < 20; n++) {
        /* Random lengths within the code space: the Kraft sum stays at most 1. */
        std::vector<uint8_t> lengths(298, 0);
        // Counts the free code space in units of one 15-bit code: a code of length n takes 1 <<
        // (15 - n) of them, so length 1 takes 16384 of the 32768. A pick that no longer fits
        // leaves its symbol without a code.
        uint32_t space = 1u << 15;
        for (auto &l : lengths) {
            uint8_t pick = (uint8_t)(random() % 16);
            if (pick != 0 && (1u << (15 - pick)) <= space) {
                l = pick;
                space -= 1u << (15 - pick);
            }
        }
        sets.push_back(lengths);
    }
    for (auto &lengths : sets) {
        CanonicalCode code(lengths);
        // Symbols of length 0 have no code to write, so only the others are drawn.
        std::vector<uint32_t> coded;
        for (uint32_t s = 0; s < lengths.size(); s++)
            if (lengths[s])
                coded.push_back(s);
        BitWriter w;
        std::vector<uint32_t> sent;
        // The symbols are decoded below without any refill, so the whole stream, about 8000 bytes,
        // has to fit in the input buffer at once.
        while (w.bitCount < 8000 * 8) {
            uint32_t s = coded[random() % coded.size()];
            code.Put(w, s);
            sent.push_back(s);
        }
        LoadInput(w.Finish(4));
        HuffmanTable table;
        BuildHuffmanTable(lengths.data(), &table, (uint32_t)lengths.size());
        for (size_t i = 0; i < sent.size(); i++)
            ASSERT_EQ(DecodeSymbol(&table), sent[i]) << "set of " << lengths.size() << ", symbol " << i;
        EXPECT_EQ(decoder.inputPos * 8ull + decoder.bitOffset, w.bitCount);
    }
}

/* The table in its plain form: symbols in order of length, then value; the places past them untouched. */
TEST_F(HuffmanTest, TheTableSortsItsSymbolsAndLeavesThePlacesPastThem)
{
    std::mt19937 random(5);
    for (uint32_t count : {1u, 2u, 3u, 28u, 48u, 257u, 297u, 298u}) {
        for (int round = 0; round < 8; round++) {
            std::vector<uint8_t> lengths(count);
            for (auto &l : lengths)
                l = (uint8_t)(random() % 3 == 0 ? 0 : random() % 256); /* taken mod 16, many not coded */
            HuffmanTable table;
            // A mark that is no symbol value, to show which places the build wrote.
            for (auto &s : table.sortedSymbols)
                s = 0xDEAD;
            BuildHuffmanTable(lengths.data(), &table, count);

            std::vector<uint32_t> sorted;
            uint32_t n[16] = {};
            for (uint32_t length = 1; length < 16; length++)
                for (uint32_t s = 0; s < count; s++)
                    if ((lengths[s] & 15) == length)
                        sorted.push_back(s), n[length]++;
            uint32_t code = 0, first = 0;
            for (uint32_t length = 1; length < 16; length++) {
                // Limits are compared with a 16-bit peek, hence the shift to the left. One code of
                // length 1 gives (0 + 1) * 2 = 2, and 2 << 14 = 0x8000; three give 0x18000, which
                // is capped. The random lengths often overfill the code space, so the cap is met
                // here regularly.
                code = (code + n[length]) * 2;
                EXPECT_EQ(table.limit[length], std::min(code << (15 - length), 0xFFFFu)) << count << " " << length;
                // The place of the first symbol of this length is the number of symbols with
                // shorter codes.
                EXPECT_EQ(table.firstIndex[length], first) << count << " " << length;
                first += n[length];
            }
            for (uint32_t i = 0; i < MAIN_SYMBOLS; i++)
                ASSERT_EQ(table.sortedSymbols[i], i < sorted.size() ? sorted[i] : 0xDEAD) << count << " at " << i;
            EXPECT_EQ(table.symbolCount, count);
        }
    }
}

TEST_F(HuffmanTest, APeekOutsideEveryCodeGivesTheFirstSortedSymbol)
{
    std::vector<uint8_t> lengths(20, 0);
    lengths[5] = 2; /* the only code: 00 */
    lengths[9] = 2; /* 01 */
    HuffmanTable table;
    BuildHuffmanTable(lengths.data(), &table, 20);
    // Both codes lie below 0x8000, which is the limit for every length from 2 to 15. The peek
    // 0xC000 is past them all, so the decode takes the full 15 bits and falls back to sorted place
    // 0, which holds symbol 5.
    LoadInput({0xC0, 0x00, 0x00});
    EXPECT_EQ(DecodeSymbol(&table), 5u);
    EXPECT_EQ(decoder.inputPos * 8 + decoder.bitOffset, 15u);
}

TEST_F(HuffmanTest, TheQuickLookUpDecodesEveryPeekAsTheFullDecodeDoes)
{
    std::mt19937 random(11);
    // A space above 1 << 15 lets the set hold more codes than can exist, 1 << 17 being four times
    // the room. The generator is shared, so adding or moving a random case changes the lengths of
    // those after it.
    auto randomLengths = [&](uint32_t count, uint32_t space) {
        std::vector<uint8_t> lengths(count, 0);
        for (auto &l : lengths) {
            uint8_t pick = (uint8_t)(random() % 16);
            if (pick != 0 && (1u << (15 - pick)) <= space) {
                l = pick;
                space -= 1u << (15 - pick);
            }
        }
        return lengths;
    };
    std::vector<uint8_t> flat(MAIN_SYMBOLS, 9), single(AUDIO_SYMBOLS, 0), crowded(MAIN_SYMBOLS, 1);
    flat[297] = 0;
    single[256] = 1;
    struct {
        const char *name;
        std::vector<uint8_t> lengths;
    } cases[] = {
        {"complete, 9 bits each", flat},
        {"one code of length 1", single},
        {"more codes than the space (capped limits)", crowded},
        {"random within the space", randomLengths(MAIN_SYMBOLS, 1u << 15)},
        {"random, half the space (stale sorted entries)", randomLengths(AUDIO_SYMBOLS, 1u << 14)},
        {"random past the space", randomLengths(MAIN_SYMBOLS, 1u << 17)},
        {"distance code, random", randomLengths(DISTANCE_SYMBOLS, 1u << 15)},
        {"repeat-length code, past the space", randomLengths(REPEAT_LENGTH_SYMBOLS, 1u << 16)},
    };
    // Places past a smaller set's symbols still hold entries of earlier cases, and both decoders
    // must return the same one when a peek leads there.
    HuffmanTable table; /* kept from case to case, as the decoder keeps its tables */
    for (auto &c : cases) {
        BuildHuffmanTable(c.lengths.data(), &table, (uint32_t)c.lengths.size());
        for (uint32_t peek = 0; peek < 0x10000; peek++) {
            // The peek fills the first two bytes, high byte first, and the rest are zero, so both
            // cursors start on exactly this value.
            uint8_t bytes[8] = {(uint8_t)(peek >> 8), (uint8_t)peek};
            BitCursor full = {bytes, 0, 0}, quick = {bytes, 0, 0};
            uint32_t expected = CursorDecode(&table, &full);
            ASSERT_EQ(CursorDecodeQuick(&table, &quick), expected) << c.name << ", peek " << peek;
            ASSERT_EQ(quick.pos * 8 + quick.bit, full.pos * 8 + full.bit) << c.name << ", peek " << peek;
        }
    }
}

/* Zero lengths for the entries from i up to size, in runs of 18 and 17. */
static void PutZeros(BitWriter &w, uint32_t count)
{
    // Symbol 18 stands for 11 to 138 zeros, with the count less 11 in 7 bits. For example, 293
    // zeros become runs of 138, 138 and 17.
    while (count >= 11) {
        uint32_t run = count < 138 ? count : 138;
        PutPreSymbol(w, 18);
        w.Put(run - 11, 7);
        count -= run;
    }
    // At most 10 are left here, so the count less 3 fits in 3 bits.
    if (count >= 3) {
        PutPreSymbol(w, 17);
        w.Put(count - 3, 3);
        count = 0;
    }
    // In a delta header symbol 0 keeps the old length instead of storing 0, so a remainder of one
    // or two is zero there only if the old lengths were.
    for (; count != 0; count--)
        PutPreSymbol(w, 0);
}

// Written straight after a header: finding it in the top byte of the next peek proves that
// LoadCodeLengths stopped at the exact bit.
static const uint32_t MARKER = 0xB6;

TEST_F(HuffmanTest, FreshHeaderTakesLengthsAsTheyStandAndCutsTheLastRun)
{
    BitWriter w;
    PutHeaderStart(w, false, false);
    PutPreSymbol(w, 16); /* as the first entry: three copies of 0 */
    w.Put(0, 2);
    PutPreSymbol(w, 1);
    PutPreSymbol(w, 1);  /* main: symbols 3 and 4 */
    PutZeros(w, 298 - 5);
    PutPreSymbol(w, 1);
    PutPreSymbol(w, 1);  /* distance: 0 and 1 */
    PutZeros(w, 346 - 300);
    PutPreSymbol(w, 2);
    PutPreSymbol(w, 2);  /* repeat length: 0 and 1 */
    // Entries 348 to 373 are the last 26 of the 374 in an LZ set (298 main, 48 distance, 28 repeat
    // length). The surplus of the run must be dropped, yet its 7 extra bits must still be read.
    PutPreSymbol(w, 18); /* 138 zeros where 26 remain */
    w.Put(127, 7);
    w.Put(MARKER, 8);
    LoadInput(w.Finish(4));
    // Old lengths of 7 would turn a 1 into an 8 if the header were wrongly taken as a delta, and
    // would remain visible past the set if they were not cleared.
    memset(decoder.prevCodeLengths, 7, sizeof decoder.prevCodeLengths);
    decoder.audioMode = 1;

    LoadCodeLengths();
    EXPECT_EQ(PeekBits16() >> 8, MARKER);
    EXPECT_EQ(decoder.audioMode, 0);
    std::vector<uint8_t> expected(TEST_ALL_LENGTHS, 0);
    expected[3] = expected[4] = expected[298] = expected[299] = 1;
    expected[346] = expected[347] = 2;
    EXPECT_EQ(std::vector<uint8_t>(decoder.prevCodeLengths, decoder.prevCodeLengths + TEST_ALL_LENGTHS), expected);
    EXPECT_EQ(decoder.mainTable.symbolCount, 298u);
    EXPECT_EQ(decoder.distanceTable.symbolCount, 48u);
    EXPECT_EQ(decoder.repeatLengthTable.symbolCount, 28u);
    EXPECT_EQ(decoder.mainTable.sortedSymbols[1], 4u);
    // Two codes of length 2 fill half the space: (0 + 2) * 2 = 4, and 4 << 13 = 0x8000.
    EXPECT_EQ(decoder.repeatLengthTable.limit[2], 0x8000u);
}

TEST_F(HuffmanTest, DeltaHeaderAddsModSixteenWhileRunsStoreOutright)
{
    std::vector<uint8_t> prev(TEST_ALL_LENGTHS, 0);
    prev[3] = prev[4] = prev[298] = prev[299] = 1;
    prev[500] = 9; /* past the set: the new header leaves 0 there */
    BitWriter w;
    PutHeaderStart(w, false, true);
    PutPreSymbol(w, 2);  /* 0: 0 + 2 */
    PutPreSymbol(w, 16); /* 1..3: copies of 2, not deltas (3 was 1) */
    w.Put(0, 2);
    PutPreSymbol(w, 15); /* 4: (1 + 15) mod 16 = 0 */
    PutZeros(w, 298 - 5);
    PutPreSymbol(w, 0);
    PutPreSymbol(w, 0);  /* 298, 299 stay 1 */
    // Entries 300 to 370. The 71 zeros fit in a single run, so no lone symbol 0 is taken as a
    // delta.
    PutZeros(w, 371 - 300);
    PutPreSymbol(w, 2);  /* 371 */
    PutPreSymbol(w, 16); /* six copies where two remain */
    w.Put(3, 2);
    w.Put(MARKER, 8);
    LoadInput(w.Finish(4));
    memcpy(decoder.prevCodeLengths, prev.data(), prev.size());

    LoadCodeLengths();
    EXPECT_EQ(PeekBits16() >> 8, MARKER);
    std::vector<uint8_t> expected(TEST_ALL_LENGTHS, 0);
    expected[0] = expected[1] = expected[2] = expected[3] = 2;
    expected[298] = expected[299] = 1;
    expected[371] = expected[372] = expected[373] = 2;
    EXPECT_EQ(std::vector<uint8_t>(decoder.prevCodeLengths, decoder.prevCodeLengths + TEST_ALL_LENGTHS), expected);
}

TEST_F(HuffmanTest, AudioHeadersSetTheChannelsAndKeepTheRotationWhenTheyCan)
{
    struct {
        uint32_t channelBefore;
        bool audio;
        uint32_t channels;
        uint32_t channelAfter;
    } cases[] = {
        {3, false, 0, 3}, /* an LZ header leaves the channel alone */
        {3, true, 4, 3},
        {3, true, 2, 0}, /* fewer channels than the current one + 1 */
        {1, true, 2, 1},
        {1, true, 1, 0},
    };
    for (auto &c : cases) {
        BitWriter w;
        PutHeaderStart(w, c.audio, false, c.channels);
        PutPreSymbol(w, 4); /* the first symbol of the first channel: length 4 */
        PutZeros(w, (c.audio ? c.channels * 257 : 374) - 1);
        w.Put(MARKER, 8);
        LoadInput(w.Finish(4));
        // Set anew for each case, because the header before has changed them; four channels make
        // the starting channel 3 a valid one.
        decoder.currentChannel = c.channelBefore;
        decoder.channelCount = 4;
        LoadCodeLengths();
        EXPECT_EQ(PeekBits16() >> 8, MARKER);
        EXPECT_EQ(decoder.audioMode, c.audio ? 1 : 0);
        EXPECT_EQ(decoder.currentChannel, c.channelAfter) << c.channelBefore << " " << c.channels;
        if (c.audio) {
            EXPECT_EQ(decoder.channelCount, c.channels);
            EXPECT_EQ(decoder.audioTables[0].symbolCount, 257u);
            // The single code of length 4 comes before any of length 5, which shows that the first
            // channel's table was built from this header.
            EXPECT_EQ(decoder.audioTables[0].firstIndex[5], 1u);
        }
    }
}
