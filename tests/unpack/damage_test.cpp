/*
 * Runs the decoder on streams that are whole, damaged or yield nothing. MixedStream is encoder and
 * model in one: each step writes a symbol to w and appends the bytes it stands for to expected,
 * using the recent distances and last match it tracks itself. The first two tests share one such
 * stream, unpacked as it is and then in 300 damaged copies. Fixed seeds give the same stream on
 * each run.
 */
#include "unpack/decoder_fixture.h"

#include <random>

#include "unpack/audio.h"
#include "unpack/decoder_state.h"
#include "unpack/reference.h"

using Bytes = std::vector<uint8_t>;

/*
 * A stream of every kind of symbol, long enough to cross several refills,
 * with its expected output: LZ blocks under three headers (fresh and
 * delta-coded) and a two-channel audio block between them.
 */
struct MixedStream {
    Bytes packed;
    Bytes expected;

    BitWriter w;
    // The last four distances, the newest at (ringCount - 1) & 3; a slot not yet filled holds 0.
    // Nothing resets these or the last match between blocks, so they carry over the audio block
    // too.
    uint32_t ring[4] = {0, 0, 0, 0};
    uint32_t ringCount = 0;
    uint32_t lastLength = 0, lastDistance = 0;
    std::mt19937 random{2024};

    uint32_t Pick(uint32_t n) { return (uint32_t)(random() % n); }

    // Goes byte by byte because a match may overlap its own output: after "ab", length 3 at
    // distance 1 gives "abbbb". A distance of 0 or from before the start yields zeros. Even a copy
    // of length 0 takes a ring slot.
    void Copy(uint32_t length, uint32_t distance)
    {
        lastLength = length;
        lastDistance = distance;
        ring[ringCount++ & 3] = distance;
        for (uint32_t i = 0; i < length; i++) {
            size_t at = expected.size();
            expected.push_back(distance != 0 && distance <= at ? expected[at - distance] : 0);
        }
    }

    // The extra length a far distance brings: 0x2000 adds 1, or 2 for a recent match, where the
    // step at 0x101 counts as well.
    static uint32_t Additions(uint32_t distance, bool recent)
    {
        return (distance >= 0x40000) + (distance >= 0x2000) + (recent && distance >= 0x101);
    }

    void LzBlock(const LzCodes &codes, int steps)
    {
        for (int i = 0; i < steps; i++) {
            uint32_t kind = Pick(20);
            if (kind < 11 || expected.empty()) {
                uint32_t c = "lorem ipsum dolor"[Pick(17)];
                codes.main.Put(w, c);
                expected.push_back((uint8_t)c);
            } else if (kind < 15) {
                // May reach up to 20 bytes before the start of the output, or with kind 14 as far
                // as 300000, past both distance steps.
                uint32_t distance = 1 + Pick(kind == 14 ? 300000 : (uint32_t)expected.size() + 20);
                uint32_t length = 3 + Pick(255) + Additions(distance, false);
                PutLongMatch(w, codes, length, distance);
                Copy(length, distance);
            } else if (kind < 17) {
                uint32_t distance = 1 + Pick(128);
                PutShortMatch(w, codes, distance);
                Copy(2, distance);
            } else if (kind < 18) {
                // Before the first match this repeats a length of 0 and adds no bytes.
                codes.main.Put(w, 256);
                Copy(lastLength, lastDistance);
            } else {
                uint32_t n = 1 + Pick(4);
                // 1 is the newest and 4 the oldest, the slot Copy overwrites next, so it is read
                // first. With fewer than n matches so far the subtraction wraps but still finds an
                // empty slot: 1 - 3 gives slot 2.
                uint32_t distance = ring[(ringCount - n) & 3];
                uint32_t raw = 2 + Pick(200);
                PutRecentMatch(w, codes, n, raw);
                // The stream gets the raw length and only the copy gets the additions; the long
                // match above has them in its length already.
                Copy(raw + Additions(distance, true), distance);
            }
        }
    }

    void AudioBlock(int bytes)
    {
        std::vector<uint8_t> lengths(2 * 257, 9); /* 257 codes of 9 bits per channel */
        PutHeader(w, true, false, 2, lengths, std::vector<uint8_t>(TEST_ALL_LENGTHS, 0));
        CanonicalCode code(std::vector<uint8_t>(257, 9));
        /* The predictor itself is pinned by its own tests; here its plain
           form supplies the expected bytes of the channel rotation. */
        AudioChannel channels[2] = {};
        // Both channels are given this one value in turn, so the bytes have to be predicted in
        // stream order.
        int32_t cross = 0;
        for (int i = 0; i < bytes; i++) {
            uint32_t c = i % 7 == 0 ? Pick(256) : Pick(9);
            code.Put(w, c);
            expected.push_back(ReferencePredictByte(&channels[i % 2], &cross, c));
        }
        code.Put(w, 256);
    }

    MixedStream()
    {
        LzCodes flat = LzCodes::Flat();
        std::vector<uint8_t> wide(TEST_LZ_SIZE, 10);
        std::fill(wide.begin() + 298, wide.begin() + 346, 7);
        std::fill(wide.begin() + 346, wide.end(), 6);
        LzCodes wider(wide);

        flat.PutHeader(w);
        LzBlock(flat, 6000);
        flat.main.Put(w, 269);
        AudioBlock(3000);
        flat.PutHeader(w);
        LzBlock(flat, 3000);
        flat.main.Put(w, 269);
        // Coded against flat.all, the lengths of the block just ended, so it has to follow a flat
        // header.
        PutHeader(w, false, true, 1, wide, flat.all);
        // No switch symbol follows: the expected size ends the decoding.
        LzBlock(wider, 6000);
        packed = w.Finish();
    }
};

class DamageTest : public DecoderTest {
protected:
    static const MixedStream &Stream()
    {
        // Built on first use and then shared, so a test has to damage a copy.
        static MixedStream stream;
        return stream;
    }
};

TEST_F(DamageTest, AMixedStreamDecodesExactlyAcrossRefills)
{
    const MixedStream &s = Stream();
    // These two check the stream itself: long enough for several refills, yet shorter than the
    // window, so that expected can be one flat buffer.
    ASSERT_GT(s.packed.size(), 4u * INPUT_BUFFER_SIZE);
    ASSERT_LT(s.expected.size(), (size_t)WINDOW_SIZE);
    Bytes out = Unpack(s.packed, (int32_t)s.expected.size());
    ASSERT_EQ(out.size(), s.expected.size());
    EXPECT_TRUE(out == s.expected);
    EXPECT_EQ(packedStream.dataCrc, CrcOf(s.expected));
}

TEST_F(DamageTest, DamagedStreamsStayInTheirBuffersAndFailTheCheck)
{
    const MixedStream &s = Stream();
    uint32_t good = CrcOf(s.expected);
    // Runs on from round to round, so a failing round can be repeated only by replaying those
    // before it.
    std::mt19937 random(99);
    int changed = 0;
    const int rounds = 300;
    for (int round = 0; round < rounds; round++) {
        Bytes packed = s.packed;
        if (round % 3 == 0) {
            packed.resize(random() % packed.size());
        } else {
            // XOR with 1 to 255 changes the byte each time, though two hits on one byte may cancel
            // out.
            for (int flips = 1 + (int)(random() % 4); flips > 0; flips--)
                packed[random() % packed.size()] ^= (uint8_t)(1 + random() % 255);
        }
        Bytes out = Unpack(packed, (int32_t)s.expected.size());
        /* A last match may run past the size, by less than its length. */
        ASSERT_LT(out.size(), s.expected.size() + 260) << "round " << round;
        if (out != s.expected) {
            changed++;
            EXPECT_NE(packedStream.dataCrc, good) << "round " << round;
        }
    }
    // Damage may leave the output as it was, so not all rounds have to differ, but more than 270
    // of the 300 must.
    EXPECT_GT(changed, rounds * 9 / 10);
}

TEST_F(DamageTest, AStreamThatProducesNothingEndsWhenItsInputRunsDry)
{
    struct {
        bool audio;
    } cases[] = {{false}, {true}};
    for (auto &c : cases) {
        BitWriter w;
        std::vector<uint8_t> lengths(c.audio ? 257 : TEST_LZ_SIZE, 0);
        lengths[256] = 1; /* the only code: a zero-length repeat, or a table switch */
        PutHeader(w, c.audio, false, 1, lengths, std::vector<uint8_t>(TEST_ALL_LENGTHS, 0));
        Bytes packed = w.Finish(3 * INPUT_BUFFER_SIZE);
        Bytes out = Unpack(packed, 100);
        EXPECT_TRUE(out.empty());
        // An entry that came out empty must not pass for one of 100 zero bytes.
        EXPECT_NE(packedStream.dataCrc, CrcOf(Bytes(100, 0)));
        EXPECT_EQ(decoder.dryRefills, 2u);
    }
}
