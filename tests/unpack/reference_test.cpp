/*
 * The decoder's fast stages against their literal forms (unpack/reference.h)
 * on random input from fixed seeds: symbol decoding, the audio predictor,
 * the match copy, and whole streams through the step loop.
 */
#include "unpack/decoder_fixture.h"

#include <string.h>

#include <algorithm>
#include <random>

#include "unpack/audio.h"
#include "unpack/audio_lanes.h"
#include "unpack/bit_cursor.h"
#include "unpack/decoder_state.h"
#include "unpack/match_copy.h"
#include "unpack/reference.h"

using Bytes = std::vector<uint8_t>;

/*
 * Code lengths for count symbols within a code space of space units (1 << 15
 * is a complete code; more gives the capped limits of an over-full one): the
 * symbols in required first, the rest in random order, each a random length
 * from shortest to longest where that still fits, else a longer one, else
 * none. The required ones take 6 bits or more, so that they all fit.
 */
static Bytes RandomLengths(std::mt19937 &random, uint32_t count, uint32_t shortest, uint32_t longest,
                           uint32_t space, const std::vector<uint32_t> &required = {})
{
    std::vector<uint32_t> order(count);
    for (uint32_t s = 0; s < count; s++)
        order[s] = s;
    std::shuffle(order.begin(), order.end(), random);
    for (size_t i = 0; i < required.size(); i++)
        std::iter_swap(std::find(order.begin() + i, order.end(), required[i]), order.begin() + i);
    Bytes lengths(count, 0);
    for (size_t i = 0; i < count; i++) {
        uint32_t length = shortest + random() % (longest - shortest + 1);
        if (i < required.size())
            length = std::max(length, 6u);
        while (length <= 15 && (1u << (15 - length)) > space)
            length++;
        if (length > 15)
            continue;
        lengths[order[i]] = (uint8_t)length;
        space -= 1u << (15 - length);
    }
    return lengths;
}

TEST(DecoderStages, EverySymbolDecodeEqualsTheSearchBitByBit)
{
    std::mt19937 random(5150);
    const uint32_t counts[] = {MAIN_SYMBOLS, AUDIO_SYMBOLS, DISTANCE_SYMBOLS, REPEAT_LENGTH_SYMBOLS, PRE_SYMBOLS};
    const uint32_t spaces[] = {1u << 15, 1u << 14, 1u << 16, 1u << 18};
    Bytes input(INPUT_BUFFER_SIZE);
    HuffmanTable table = {}; /* kept from round to round, stale sorted entries and all */
    for (int round = 0; round < 400; round++) {
        uint32_t count = counts[round % 5];
        uint32_t space = spaces[random() % 4];
        Bytes lengths = RandomLengths(random, count, 1, 1 + random() % 15, space);
        BuildHuffmanTable(lengths.data(), &table, count);
        for (auto &b : input)
            b = (uint8_t)random();
        SCOPED_TRACE("round " + std::to_string(round) + ", " + std::to_string(count) + " symbols");

        /* one code at random places, each decode against the search */
        for (int i = 0; i < 200; i++) {
            uint32_t at = random() % (INPUT_BUFFER_SIZE - 16);
            BitCursor expected = {input.data(), at, (uint32_t)random() % 8};
            BitCursor full = expected, quick = expected;
            uint32_t s = ReferenceDecodeSymbol(&table, &expected);
            ASSERT_EQ(CursorDecode(&table, &full), s);
            ASSERT_EQ(full.pos * 8 + full.bit, expected.pos * 8 + expected.bit);
            ASSERT_EQ(CursorDecodeQuick(&table, &quick), s);
            ASSERT_EQ(quick.pos * 8 + quick.bit, expected.pos * 8 + expected.bit);
        }
        /* a run of codes through the look-ahead window, with its reloads
           (the small tables' look-up width read from the table) */
        BitCursor expected = {input.data(), (uint32_t)random() % 64, (uint32_t)random() % 8};
        BitWindow bits;
        WindowOpen(&bits, &expected);
        for (int i = 0; i < 2000; i++) {
            if (count < AUDIO_SYMBOLS)
                WindowEnsure(&bits, 15);
            uint32_t s = count >= AUDIO_SYMBOLS ? WindowDecode(&bits, &table) : WindowDecodeSmall(&bits, &table);
            ASSERT_EQ(s, ReferenceDecodeSymbol(&table, &expected)) << "code " << i;
        }
        BitCursor reached = expected;
        WindowClose(&bits, &reached);
        EXPECT_EQ(reached.pos * 8 + reached.bit, expected.pos * 8 + expected.bit);
    }
}

/* A channel record as a stream may leave it, and now and then beyond. */
static AudioChannel RandomChannel(std::mt19937 &random)
{
    auto within = [&](int32_t low, int32_t high) { return low + (int32_t)(random() % (uint32_t)(high - low + 1)); };
    int32_t wide = random() % 4 == 0 ? 30000 : 256;
    AudioChannel c;
    c.weight1 = within(-17, 16), c.weight2 = within(-17, 16), c.weight3 = within(-17, 16);
    c.weight4 = within(-17, 16), c.weight5 = within(-17, 16);
    c.delta1 = within(-wide, wide), c.delta2 = within(-wide, wide);
    c.delta3 = within(-wide, wide), c.delta4 = within(-wide, wide);
    c.prevDelta = within(-128, 127);
    for (uint32_t &sum : c.errorSum)
        sum = random() % 3 == 0 ? (uint32_t)random() : (uint32_t)random() % 5000;
    c.channelBytes = (uint32_t)random();
    c.lastValue = within(-255, 255);
    return c;
}

TEST(DecoderStages, ThePredictorEqualsItsLiteralForm)
{
    std::mt19937 random(1234);
    for (int round = 0; round < 3000; round++) {
        AudioChannel fast = RandomChannel(random), plain = fast;
        int32_t crossFast = (int32_t)(random() % 511) - 255, crossPlain = crossFast;
        for (int i = 0; i < 70; i++) {
            uint32_t code = random() % 2 ? random() % 256 : (random() % 9 + 252) % 256;
            ASSERT_EQ(PredictChannelByte(&fast, &crossFast, code), ReferencePredictByte(&plain, &crossPlain, code))
                << "round " << round << ", byte " << i;
            ASSERT_EQ(memcmp(&fast, &plain, sizeof fast), 0) << "round " << round << ", byte " << i;
            ASSERT_EQ(crossFast, crossPlain);
        }
    }
}

TEST(DecoderStages, TheMatchCopyEqualsACopyByteByByte)
{
    enum { MARGIN = 16 };
    std::mt19937 random(31337);
    Bytes fast(WINDOW_SIZE), plain(WINDOW_SIZE);
    for (auto &b : fast)
        b = (uint8_t)random();
    plain = fast;
    auto at = [](uint32_t i) { return i & WINDOW_MASK; };
    /* compares the copies around the match and fills that stretch anew */
    auto check = [&](uint32_t out, uint32_t length, uint32_t distance) {
        uint32_t reached = CopyMatch(fast.data(), out, length, distance);
        uint32_t expected = ReferenceCopyMatch(plain.data(), out, length, distance);
        EXPECT_EQ(reached & WINDOW_MASK, expected);
        for (uint32_t i = out - MARGIN; i != out + length + MARGIN; i++) {
            if (fast[at(i)] != plain[at(i)]) {
                ADD_FAILURE() << "at " << out << ", length " << length << ", distance " << distance;
                break;
            }
        }
        for (uint32_t i = out - MARGIN; i != out + length + MARGIN; i++)
            fast[at(i)] = plain[at(i)] = (uint8_t)random();
        return !::testing::Test::HasFailure();
    };
    for (uint32_t length = 0; length <= MAX_MATCH_LENGTH; length++) {
        /* the near distances, and those just below the whole window, whose source lies just ahead */
        for (uint32_t near = 1; near <= 2 * (length + 9); near++) {
            uint32_t distance = near <= length + 9 ? near : WINDOW_SIZE - (near - length - 9);
            uint32_t places[] = {
                MARGIN + (uint32_t)random() % (WINDOW_SIZE - 2 * MARGIN - 600), /* inside */
                (uint32_t)random() % (distance + 1),                          /* from past the end */
                WINDOW_SIZE - 1 - (uint32_t)random() % (length + 1),          /* to past the end */
            };
            for (uint32_t out : places)
                ASSERT_TRUE(check(out, length, distance));
        }
    }
    /* far distances, the whole window (the byte itself) and 0 */
    for (int i = 0; i < 20000; i++) {
        uint32_t length = random() % (MAX_MATCH_LENGTH + 1);
        uint32_t distance = i % 100 == 0 ? (i % 200 == 0 ? 0 : WINDOW_SIZE) : random() % WINDOW_SIZE;
        ASSERT_TRUE(check(random() % WINDOW_SIZE, length, distance));
    }
}

/*
 * Random well-formed entries of a solid stream: LZ and audio blocks under
 * random fresh and delta-coded tables (long codes, incomplete codes), table
 * switches inside and at the end of entries, every kind of match. Keeps what
 * the decoder will know (the recent distances, the channel) to count the
 * bytes each entry produces.
 */
struct RandomStream {
    enum { LONGEST_SLOT = SYMBOL_MATCH + 27 }; /* lengths 227..258 before the additions */
    std::mt19937 random;
    BitWriter w;
    Bytes prevLengths = Bytes(TEST_ALL_LENGTHS, 0);
    bool audio = false;
    uint32_t channels = 1, channel = 0;
    std::vector<CanonicalCode> audioCodes;
    std::vector<std::vector<uint32_t>> audioBytes; /* the coded byte symbols of each channel */
    LzCodes lz = LzCodes::Flat();
    std::vector<uint32_t> literals, matchSymbols, distances, repeats;
    uint32_t ring[4] = {0, 0, 0, 0}, ringCount = 0, lastLength = 0, lastDistance = 0;
    uint32_t literalShare = 50; /* percent of the LZ steps under the current tables */
    uint32_t blockSteps = 1000; /* their mean number of steps */
    uint32_t produced = 0;      /* by the entry being written */
    uint32_t lastStep = 0;      /* bytes of its last step */
    uint64_t sinceReset = 0;    /* bytes since the last non-solid start */

    explicit RandomStream(uint32_t seed) : random(seed) {}

    uint32_t Pick(uint32_t n) { return (uint32_t)(random() % n); }

    uint32_t PickFrom(const std::vector<uint32_t> &v) { return v[Pick((uint32_t)v.size())]; }

    /* The lengths of a set of count symbols, a random kind of table. */
    Bytes Lengths(uint32_t count, const std::vector<uint32_t> &required)
    {
        uint32_t bits = 1;
        while ((1u << bits) < count)
            bits++;
        switch (Pick(4)) {
        case 0: /* every symbol at the length that fits them all */
            return RandomLengths(random, count, bits, bits, 1u << 15, required);
        case 1: /* long codes */
            return RandomLengths(random, count, 1, 15, 1u << 15, required);
        case 2: /* an incomplete code */
            return RandomLengths(random, count, bits, 12, 1u << (12 + Pick(3)), required);
        default:
            return RandomLengths(random, count, 1, 4 + Pick(8), 1u << 15, required);
        }
    }

    static std::vector<uint32_t> Coded(const Bytes &lengths, uint32_t from, uint32_t to)
    {
        std::vector<uint32_t> coded;
        for (uint32_t s = from; s < to; s++)
            if (lengths[s] != 0 && s != SYMBOL_TABLE_SWITCH)
                coded.push_back(s);
        return coded;
    }

    /* A table header of a random kind, delta-coded or not. */
    void Header()
    {
        audio = Pick(3) == 0;
        bool delta = Pick(2) == 0;
        const uint32_t shares[] = {50, 90, 99, 100};
        literalShare = shares[Pick(4)];
        const uint32_t means[] = {500, 5000, 50000};
        blockSteps = means[Pick(3)];
        Bytes all;
        if (audio) {
            channels = 1 + Pick(4);
            if (channel >= channels)
                channel = 0;
            audioCodes.clear();
            audioBytes.clear();
            for (uint32_t c = 0; c < channels; c++) {
                Bytes lengths = Lengths(AUDIO_SYMBOLS, {AUDIO_TABLE_SWITCH, Pick(256)});
                all.insert(all.end(), lengths.begin(), lengths.end());
                audioCodes.emplace_back(lengths);
                audioBytes.push_back(Coded(lengths, 0, AUDIO_TABLE_SWITCH));
            }
        } else {
            all = Lengths(MAIN_SYMBOLS, {SYMBOL_TABLE_SWITCH, Pick(256), SYMBOL_MATCH + Pick(27), LONGEST_SLOT});
            Bytes distance = Lengths(DISTANCE_SYMBOLS, {Pick(DISTANCE_SYMBOLS)});
            Bytes repeat = Lengths(REPEAT_LENGTH_SYMBOLS, {Pick(REPEAT_LENGTH_SYMBOLS)});
            all.insert(all.end(), distance.begin(), distance.end());
            all.insert(all.end(), repeat.begin(), repeat.end());
            lz = LzCodes(all);
            literals = Coded(all, 0, SYMBOL_REPEAT_LAST);
            matchSymbols = Coded(all, SYMBOL_REPEAT_LAST, MAIN_SYMBOLS);
            distances = Coded(distance, 0, DISTANCE_SYMBOLS);
            repeats = Coded(repeat, 0, REPEAT_LENGTH_SYMBOLS);
        }
        PutHeader(w, audio, delta, channels, all, prevLengths);
        std::fill(prevLengths.begin(), prevLengths.end(), 0);
        std::copy(all.begin(), all.end(), prevLengths.begin());
    }

    /* A random extra-bits field. */
    uint32_t Extra(uint32_t bits)
    {
        uint32_t value = bits == 0 ? 0 : Pick(1u << bits);
        PutExtra(w, value, bits);
        return value;
    }

    static uint32_t Additions(uint32_t distance)
    {
        return (distance >= DISTANCE_PLUS_ONE) + (distance >= DISTANCE_PLUS_TWO);
    }

    void Match(uint32_t length, uint32_t distance)
    {
        lastLength = length;
        lastDistance = distance;
        ring[ringCount++ & 3] = distance;
        lastStep = length;
    }

    /* One LZ step other than a table switch; the last one of an entry
       produces bytes, or the decode would end before it. */
    void LzStep(bool last)
    {
        uint32_t s = Pick(100) < literalShare ? PickFrom(literals) : PickFrom(matchSymbols);
        if (s == SYMBOL_REPEAT_LAST && last && lastLength == 0)
            s = literals[0];
        lz.main.Put(w, s);
        if (s < SYMBOL_REPEAT_LAST) {
            lastStep = 1;
        } else if (s >= SYMBOL_MATCH) {
            uint32_t slot = s - SYMBOL_MATCH;
            uint32_t length = LengthBase[slot] + 3 + Extra(LengthExtraBits[slot]);
            uint32_t d = PickFrom(distances);
            lz.distance.Put(w, d);
            uint32_t distance = DistanceBase[d] + 1 + Extra(DistanceExtraBits[d]);
            Match(length + Additions(distance), distance);
        } else if (s >= SYMBOL_SHORT_MATCH) {
            uint32_t j = s - SYMBOL_SHORT_MATCH;
            Match(2, ShortDistanceBase[j] + 1 + Extra(ShortDistanceExtraBits[j]));
        } else if (s >= SYMBOL_REPEAT_RECENT) {
            uint32_t distance = ring[(ringCount - (s - SYMBOL_REPEAT_LAST)) & 3];
            uint32_t r = PickFrom(repeats);
            lz.repeat.Put(w, r);
            uint32_t length = LengthBase[r] + 2 + Extra(LengthExtraBits[r]);
            Match(length + Additions(distance) + (distance >= RECENT_PLUS_THREE), distance);
        } else {
            Match(lastLength, lastDistance);
        }
        produced += lastStep;
    }

    void AudioStep()
    {
        audioCodes[channel].Put(w, PickFrom(audioBytes[channel]));
        channel = (channel + 1) % channels;
        lastStep = 1;
        produced++;
    }

    void Switch()
    {
        if (audio)
            audioCodes[channel].Put(w, AUDIO_TABLE_SWITCH);
        else
            lz.main.Put(w, SYMBOL_TABLE_SWITCH);
        Header();
    }

    /* The longest matches until the output is some way short of the
       window's end, so that the steps after cross it. */
    void FillNearTheWindowEnd()
    {
        uint64_t target = (sinceReset + produced) / WINDOW_SIZE * WINDOW_SIZE + WINDOW_SIZE - Pick(20000);
        while (sinceReset + produced + 262 < target) {
            lz.main.Put(w, LONGEST_SLOT);
            uint32_t length = LengthBase[27] + 3 + Extra(LengthExtraBits[27]);
            uint32_t d = PickFrom(distances);
            lz.distance.Put(w, d);
            uint32_t distance = DistanceBase[d] + 1 + Extra(DistanceExtraBits[d]);
            Match(length + Additions(distance), distance);
            produced += lastStep;
        }
    }

    /* The packed bytes of one entry of the given number of steps, which
       sets produced; a non-solid entry starts from the reset state. */
    Bytes Entry(bool solid, uint32_t steps)
    {
        w = BitWriter();
        produced = 0;
        lastStep = 0;
        if (!solid) {
            std::fill(prevLengths.begin(), prevLengths.end(), 0);
            std::fill(ring, ring + 4, 0);
            ringCount = lastLength = lastDistance = 0;
            channel = 0;
            sinceReset = 0;
            Header();
        }
        if (!audio && Pick(2) == 0)
            FillNearTheWindowEnd();
        for (uint32_t i = 0; i < steps; i++) {
            if (i != 0 && Pick(blockSteps) == 0)
                Switch();
            if (audio)
                AudioStep();
            else
                LzStep(i + 1 == steps);
        }
        if (Pick(3) == 0)
            Switch(); /* a trailing switch: the next entry starts with its tables */
        sinceReset += produced;
        return w.Finish();
    }
};

/* What a decode leaves: its output and the state the next entry starts from. */
struct DecodeOutcome {
    Bytes out;
    uint32_t crc, outPos, flushPos, inputPos, bitOffset, dryRefills;
    int32_t prevLength;
    uint32_t prevDistance, recent[4], recentCount;
    AudioChannel channels[4];
    int32_t cross;
    uint32_t channel, channelCount;
    int audioMode;
    uint8_t lengths[MAX_CODE_LENGTHS];

    /* The names of the parts that differ from o, empty when none does. */
    std::string DifferencesFrom(const DecodeOutcome &o) const
    {
        std::string d;
        auto note = [&](bool same, const char *name) {
            if (!same)
                d += std::string(d.empty() ? "" : ", ") + name;
        };
        size_t at = std::mismatch(out.begin(), out.end(), o.out.begin(), o.out.end()).first - out.begin();
        note(out == o.out, ("output (" + std::to_string(out.size()) + " and " + std::to_string(o.out.size()) +
                            " bytes, from byte " + std::to_string(at) + ")").c_str());
        note(crc == o.crc, "CRC");
        note(outPos == o.outPos && flushPos == o.flushPos, "output positions");
        note(inputPos == o.inputPos && bitOffset == o.bitOffset, "read position");
        note(dryRefills == o.dryRefills, "dry refills");
        note(prevLength == o.prevLength && prevDistance == o.prevDistance, "previous match");
        note(!memcmp(recent, o.recent, sizeof recent) && recentCount == o.recentCount, "recent distances");
        note(!memcmp(channels, o.channels, sizeof channels) && cross == o.cross, "audio records");
        note(channel == o.channel && channelCount == o.channelCount && audioMode == o.audioMode, "mode and channel");
        note(!memcmp(lengths, o.lengths, sizeof lengths), "code lengths");
        return d;
    }
};

class StreamStagesTest : public DecoderTest {
protected:
    void TearDown() override
    {
        UseTestAudioRun(nullptr);
        DecoderTest::TearDown();
    }

    DecodeOutcome Decode(const Bytes &packed, int32_t size, int solid, void (*unpack)(uint8_t *, int))
    {
        DecodeOutcome o;
        o.out = Unpack(packed, size, solid, unpack);
        o.crc = packedStream.dataCrc;
        o.outPos = decoder.outPos & WINDOW_MASK; /* the steps may stop at WINDOW_SIZE itself */
        o.flushPos = decoder.flushPos;
        o.inputPos = decoder.inputPos;
        o.bitOffset = decoder.bitOffset;
        o.dryRefills = decoder.dryRefills;
        o.prevLength = decoder.prevMatchLength;
        o.prevDistance = decoder.prevMatchDistance;
        memcpy(o.recent, decoder.recentDistances, sizeof o.recent);
        o.recentCount = decoder.recentCount;
        memcpy(o.channels, decoder.audioChannels, sizeof o.channels);
        o.cross = decoder.crossDelta;
        o.channel = decoder.currentChannel;
        o.channelCount = decoder.channelCount;
        o.audioMode = decoder.audioMode;
        memcpy(o.lengths, decoder.prevCodeLengths, sizeof o.lengths);
        return o;
    }
};

TEST_F(StreamStagesTest, RandomStreamsDecodeAsThePlainLoopDecodesThem)
{
    struct Way {
        const char *name;
        void (*unpack)(uint8_t *, int);
        AudioRunRoutine *audioRun;
    } ways[] = {
        {"the plain loop", ReferenceUnpackEntry, nullptr},
        {"the steps", UnpackEntry, nullptr},
        {"the steps with the audio lanes", UnpackEntry, DecodeAudioLanes},
    };
    struct Entry {
        Bytes packed;
        int32_t size;
        int solid;
    };
    std::mt19937 random(8086);
    int crossings = 0; /* entries that took the output past the window's end */
    for (int round = 0; round < 40; round++) {
        RandomStream stream((uint32_t)random());
        std::vector<Entry> entries;
        for (uint32_t i = 0, count = 1 + (uint32_t)random() % 3; i < count; i++) {
            int solid = i != 0 && random() % 4 != 0;
            Bytes packed = stream.Entry(solid, (uint32_t)random() % 30000);
            /* a last match may run past the size */
            uint32_t past = stream.lastStep > 1 && random() % 2 ? (uint32_t)random() % stream.lastStep : 0;
            entries.push_back({packed, (int32_t)(stream.produced - past), solid});
            crossings += (stream.sinceReset - stream.produced) / WINDOW_SIZE != stream.sinceReset / WINDOW_SIZE;
        }
        std::vector<DecodeOutcome> expected;
        for (const Way &way : ways) {
            SCOPED_TRACE(std::string(way.name) + ", round " + std::to_string(round));
            UseTestAudioRun(way.audioRun);
            decoder.channelCount = 1; /* no reset touches it: each way starts from the same */
            for (size_t i = 0; i < entries.size(); i++) {
                const Entry &e = entries[i];
                DecodeOutcome o = Decode(e.packed, e.size, e.solid, way.unpack);
                ASSERT_GE(o.out.size(), (size_t)e.size) << "entry " << i;
                if (expected.size() < entries.size())
                    expected.push_back(o);
                else
                    ASSERT_EQ(o.DifferencesFrom(expected[i]), "") << "entry " << i;
            }
        }
    }
    EXPECT_GE(crossings, 20);
}
