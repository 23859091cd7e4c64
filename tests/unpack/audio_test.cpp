#include <gtest/gtest.h>

#include <vector>

#include "unpack/audio.h"
#include "unpack/decoder_state.h"
#include "unpack/huffman.h"

/* The next byte of channel currentChannel from its code. */
static uint8_t PredictAudioByte(uint32_t code)
{
    return PredictChannelByte(&decoder.audioChannels[decoder.currentChannel], &decoder.crossDelta, code);
}

static std::vector<uint32_t> Sums(const AudioChannel &c)
{
    return std::vector<uint32_t>(c.errorSum, c.errorSum + 11);
}

TEST(Audio, FirstBytesFromTheResetState)
{
    struct {
        uint32_t code;
        uint8_t byte;
        int32_t delta;
        uint32_t firstSum;
    } cases[] = {{0, 0x00, 0, 0}, {1, 0xFF, -1, 8}, {0x80, 0x80, -128, 1024}, {0x7F, 0x81, -127, 1016}};
    for (auto &c : cases) {
        ResetAudio();
        decoder.currentChannel = 0;
        EXPECT_EQ(PredictAudioByte(c.code), c.byte) << c.code;
        EXPECT_EQ(decoder.audioChannels[0].prevDelta, c.delta);
        EXPECT_EQ(decoder.crossDelta, c.delta);
        EXPECT_EQ(decoder.audioChannels[0].errorSum[0], c.firstSum);
        EXPECT_EQ(decoder.audioChannels[0].lastValue, -(int32_t)c.code);
    }
}

/* The example of the format reference: three bytes, the third one the
   channel's 32nd, where the lowest of two equal sums picks weight2 + 1. */
TEST(Audio, WorkedExampleAdaptsOnTheThirtySecondByte)
{
    ResetAudio();
    decoder.currentChannel = 0;
    AudioChannel &c = decoder.audioChannels[0];
    c.channelBytes = 29;

    EXPECT_EQ(PredictAudioByte(0x05), 0xFB);
    EXPECT_EQ(decoder.crossDelta, -5);
    EXPECT_EQ(PredictAudioByte(0xFB), 0x00);
    EXPECT_EQ(c.delta1, -5);
    EXPECT_EQ(c.delta2, -5);
    EXPECT_EQ(decoder.crossDelta, 5);
    EXPECT_EQ(Sums(c), (std::vector<uint32_t>{80, 75, 85, 75, 85, 80, 80, 80, 80, 75, 85}));

    EXPECT_EQ(PredictAudioByte(0x80), 0x80); /* sums 1104 1104 1104 1109 1099 1099 ... */
    EXPECT_EQ(c.channelBytes, 32u);
    EXPECT_EQ(Sums(c), std::vector<uint32_t>(11, 0));
    EXPECT_EQ(c.weight1, 0);
    EXPECT_EQ(c.weight2, 1);
    EXPECT_EQ(c.weight3, 0);
    EXPECT_EQ(c.lastValue, -128);
    EXPECT_EQ(decoder.crossDelta, -128);
}

TEST(Audio, AdaptationStepsOneWeightWithinItsLimits)
{
    struct {
        uint32_t winner;   /* the index whose sum is smallest */
        int32_t before, after;
        uint32_t bytesBefore; /* channelBytes before the byte */
    } cases[] = {
        {2, 16, 16, 31},   /* raised only below 16 */
        {2, 15, 16, 31},
        {1, -16, -17, 31}, /* lowered down to -17 */
        {1, -17, -17, 31},
        {10, 0, 1, 31},
        {9, 0, -1, 63},
        {0, 5, 5, 31},     /* no change */
        {2, 3, 3, 30},     /* not a 32nd byte: no adaptation */
    };
    for (auto &t : cases) {
        ResetAudio();
        decoder.currentChannel = 1;
        AudioChannel &c = decoder.audioChannels[1];
        c.channelBytes = t.bytesBefore;
        for (uint32_t i = 0; i < 11; i++)
            c.errorSum[i] = i == t.winner ? 0 : 1000;
        int32_t *weight = t.winner <= 2 ? &c.weight1 : &c.weight5;
        *weight = t.before;
        PredictAudioByte(0); /* all deltas 0: the sums do not change */
        EXPECT_EQ(*weight, t.after) << "index " << t.winner << " from " << t.before;
        EXPECT_EQ(c.errorSum[3], t.bytesBefore == 30 ? 1000u : 0u);
    }
    /* A tie goes to the lowest index. */
    ResetAudio();
    decoder.currentChannel = 0;
    AudioChannel &c = decoder.audioChannels[0];
    c.channelBytes = 31;
    for (uint32_t i = 0; i < 11; i++)
        c.errorSum[i] = (i == 3 || i == 6) ? 7 : 9;
    PredictAudioByte(0);
    EXPECT_EQ(c.weight2, -1);
    EXPECT_EQ(c.weight3, 0);
}
