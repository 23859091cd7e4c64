/*
 * The vector routine for audio runs against the plain loop: the same stream
 * decoded both ways gives the same bytes and leaves the same channel records.
 */
#include "unpack/decoder_fixture.h"

#include <string.h>

#include <functional>
#include <random>

#include "unpack/audio.h"
#include "unpack/audio_lanes.h"
#include "unpack/decoder_state.h"

using Bytes = std::vector<uint8_t>;

/* Byte codes 0..3 and 252..255 (small changes) at 4 bits, 4..67 at 8 bits,
   the rest and the switch code at 12 bits: quick and long codes. */
static std::vector<uint8_t> SkewedLengths()
{
    std::vector<uint8_t> lengths(257, 12);
    for (uint32_t s = 0; s < 4; s++)
        lengths[s] = lengths[255 - s] = 4;
    for (uint32_t s = 4; s < 68; s++)
        lengths[s] = 8;
    return lengths;
}

/* Codes a signal might leave, in stretches of four kinds: mostly small and
   now and then anything; loud (error sums beyond 32767 in 32 bytes); one
   code again and again, and two in turn (equal sums, where the lowest
   candidate must win). */
struct AudioCodes {
    CanonicalCode code{SkewedLengths()};
    std::mt19937 random{77};

    void PutHeader(BitWriter &w, uint32_t channels) const
    {
        std::vector<uint8_t> all;
        for (uint32_t c = 0; c < channels; c++)
            all.insert(all.end(), code.lengths.begin(), code.lengths.end());
        ::PutHeader(w, true, false, channels, all, std::vector<uint8_t>(TEST_ALL_LENGTHS, 0));
    }

    void PutCodes(BitWriter &w, int count)
    {
        for (int i = 0; i < count; i++) {
            uint32_t r = (uint32_t)random();
            uint32_t s = r % 16 == 0 ? (r >> 8) % 256 : r % 5 == 0 ? 4 + (r >> 8) % 64 : ((r >> 8) % 8 + 252) % 256;
            switch (i / 1500 % 4) {
            case 1:
                s = 120 + (r >> 8) % 17;
                break;
            case 2:
                s = 1;
                break;
            case 3:
                s = i % 2 ? 2 : 254;
                break;
            }
            code.Put(w, s);
        }
    }
};

struct Outcome {
    Bytes out;
    AudioChannel channels[4];
    int32_t cross;
    uint32_t channel;
};

/* Runs the lanes took (they leave a run to the plain loop where they
   cannot hold the records). */
static int lanesRuns;

static int CountedLanes(BitWindow *bits, uint8_t *to, uint32_t run, uint32_t *channel, int32_t *cross,
                        uint32_t *symbol, uint32_t *done)
{
    int took = DecodeAudioLanes(bits, to, run, channel, cross, symbol, done);
    lanesRuns += took;
    return took;
}

class AudioLanesTest : public DecoderTest {
protected:
    void TearDown() override
    {
        UseTestAudioRun(nullptr);
        DecoderTest::TearDown();
    }

    /* Runs decode (which unpacks one or more entries) with the plain loop and
       with the lanes, and expects the same result. */
    void ExpectSameBothWays(const std::function<Bytes()> &decode)
    {
        Outcome ways[2];
        for (int lanes = 0; lanes < 2; lanes++) {
            UseTestAudioRun(lanes ? CountedLanes : nullptr);
            Outcome &o = ways[lanes];
            o.out = decode();
            memcpy(o.channels, decoder.audioChannels, sizeof o.channels);
            o.cross = decoder.crossDelta;
            o.channel = decoder.currentChannel;
        }
        EXPECT_EQ(ways[1].out, ways[0].out);
        EXPECT_EQ(memcmp(ways[1].channels, ways[0].channels, sizeof ways[0].channels), 0);
        EXPECT_EQ(ways[1].cross, ways[0].cross);
        EXPECT_EQ(ways[1].channel, ways[0].channel);
    }
};

TEST_F(AudioLanesTest, EveryChannelCountAcrossRefillsSwitchesAndLzBlocks)
{
    AudioCodes codes;
    LzCodes lz = LzCodes::Flat();
    BitWriter w;
    int32_t size = 0;
    /* Odd counts leave the rotation mid-round at each switch; 3 channels
       after 4 keep channel 1, 1 after 3 starts again at 0. */
    const struct {
        uint32_t channels;
        int count;
    } blocks[] = {{4, 30001}, {3, 20002}, {1, 5003}, {2, 7001}, {4, 9000}};
    for (const auto &b : blocks) {
        codes.PutHeader(w, b.channels);
        codes.PutCodes(w, b.count);
        codes.code.Put(w, 256);
        size += b.count;
        lz.PutHeader(w);
        for (uint8_t c : {'a', 'b'})
            lz.main.Put(w, c);
        lz.main.Put(w, 269);
        size += 2;
    }
    Bytes packed = w.Finish();
    ExpectSameBothWays([&] { return Unpack(packed, size); });
#if defined(__SSE2__)
    EXPECT_GT(lanesRuns, 0);
#endif
}

/* Records no stream starts from, set between two entries of a solid stream:
   the second entry continues from them. */
TEST_F(AudioLanesTest, ASolidEntryContinuesFromAnyRecords)
{
    const struct {
        const char *name;
        std::function<void(AudioChannel &)> set;
    } cases[] = {
        {"weights at their limits", [](AudioChannel &c) {
             c.weight1 = 16, c.weight2 = -17, c.weight3 = 16, c.weight4 = -17, c.weight5 = 16;
         }},
        {"sums about to wrap, adapting at once", [](AudioChannel &c) {
             for (uint32_t i = 0; i < 11; i++)
                 c.errorSum[i] = 0xFFFFFFF0u - i;
             c.channelBytes = 31;
         }},
        {"a delta beyond the lanes", [](AudioChannel &c) { c.delta3 = 40000; }},
        {"a last delta beyond a byte", [](AudioChannel &c) { c.prevDelta = 300, c.weight1 = 1; }},
        {"the cross delta beyond a byte", [](AudioChannel &) { decoder.crossDelta = -1000; }},
        {"weights beyond 16 bits", [](AudioChannel &c) { c.weight2 = 40001, c.weight4 = -70001; }},
    };
    AudioCodes codes;
    BitWriter first;
    codes.PutHeader(first, 4);
    codes.PutCodes(first, 101);
    Bytes one = first.Finish();
    /* a short entry shows the sums the values give, a long one the rest */
    for (int32_t size : {10, 20000}) {
        BitWriter second;
        codes.PutCodes(second, size);
        Bytes two = second.Finish();
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(size) + " bytes");
            ExpectSameBothWays([&] {
                Unpack(one, 101);
                for (AudioChannel &channel : decoder.audioChannels)
                    c.set(channel);
                return Unpack(two, size, 1);
            });
        }
    }
#if defined(__SSE2__)
    EXPECT_GT(lanesRuns, 0);
#endif
}
