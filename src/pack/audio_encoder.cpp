/*
 * Turns interleaved audio bytes into prediction-error codes, and derives Huffman code lengths and
 * block costs from them. EncodeAudio hands the bytes to the channels in turn; EncodeAudioByte
 * predicts from the channel's recent deltas, updates them, and every 32 bytes lets Adapt nudge one
 * weight. AudioBlockBits runs the same path on a copy of the state, so a trial leaves the caller's
 * state as it was.
 */
#include "pack/audio_encoder.h"

#include <cstring>

#include "pack/huffman_builder.h"
#include "pack/table_header.h"

namespace qel {

void AudioState::Reset()
{
    memset(channels, 0, sizeof channels);
    crossDelta = 0;
}

static inline uint32_t Magnitude(int32_t v)
{
    return v < 0 ? (uint32_t)-v : (uint32_t)v;
}

/* Lowering stops below -16, raising at 16: weights stay within -17..16. */
static void Adapt(AudioChannel &c)
{
    // Index 0 is the error with the weights left alone; a tie keeps the lower index.
    uint32_t best = 0;
    for (uint32_t i = 1; i < 11; i++)
        if (c.errorSum[i] < c.errorSum[best])
            best = i;
    memset(c.errorSum, 0, sizeof c.errorSum);
    if (best == 0)
        return;
    int32_t *weights[5] = {&c.weight1, &c.weight2, &c.weight3, &c.weight4, &c.weight5};
    // Odd indices lower a weight and even ones raise it: best = 4 picks weight2 and raises it.
    int32_t &w = *weights[(best - 1) / 2];
    if ((best & 1) == 0) {
        if (w < 16)
            w++;
    } else if (w >= -16) {
        w--;
    }
}

uint8_t EncodeAudioByte(AudioState &state, uint32_t channel, uint8_t byte)
{
    AudioChannel &c = state.channels[channel];
    c.channelBytes++;
    // Oldest first: each delta is read before it is overwritten, and delta2 needs the old delta1.
    c.delta4 = c.delta3;
    c.delta3 = c.delta2;
    c.delta2 = c.prevDelta - c.delta1;
    c.delta1 = c.prevDelta;
    int32_t sum = 8 * c.lastValue + c.weight1 * c.delta1 + c.weight2 * c.delta2 + c.weight3 * c.delta3 +
                  c.weight4 * c.delta4 + c.weight5 * state.crossDelta;
    int32_t predicted = (sum >> 3) & 0xFF;
    uint32_t code = (uint32_t)(predicted - byte) & 0xFF;
    // May leave 0..255: predicted 10 and byte 250 give code 16 and value -6, whose low byte is
    // 250. Later uses mask it to eight bits.
    int32_t value = predicted - (int32_t)code;
    int32_t d = (int32_t)(int8_t)(uint8_t)code * 8;
    // The delta of the byte coded just before, whichever channel it belonged to; the prediction
    // above used this same value.
    int32_t cross = state.crossDelta;
    AudioLanes low = {c.delta1, -c.delta1, c.delta2, -c.delta2}; /* d + D as d - (-D) */
    AudioLanes high = {c.delta3, -c.delta3, c.delta4, -c.delta4};
    c.errorSum[0] += Magnitude(d);
    AddMagnitudes(c.errorSum + 1, d, &low);
    AddMagnitudes(c.errorSum + 5, d, &high);
    c.errorSum[9] += Magnitude(d - cross);
    c.errorSum[10] += Magnitude(d + cross);
    c.prevDelta = (int32_t)(int8_t)(uint8_t)((value & 0xFF) - (c.lastValue & 0xFF));
    state.crossDelta = c.prevDelta;
    c.lastValue = value;
    if ((c.channelBytes & 31) == 0)
        Adapt(c);
    return (uint8_t)code;
}

void EncodeAudio(AudioState &state, uint32_t &first, uint32_t channelCount, const uint8_t *data, size_t size,
                 std::vector<uint8_t> &codes)
{
    codes.resize(size);
    uint32_t channel = first;
    for (size_t i = 0; i < size; i++) {
        codes[i] = EncodeAudioByte(state, channel, data[i]);
        // The test is for equality, so first must start below channelCount. With two channels and
        // first = 1, three bytes go to channels 1, 0, 1 and first ends as 0.
        if (++channel == channelCount)
            channel = 0;
    }
    first = channel;
}

void BuildAudioLengths(const std::vector<uint8_t> &codes, uint32_t first, uint32_t channelCount,
                       uint8_t *lengths)
{
    std::vector<uint32_t> freq(channelCount * AUDIO_SYMBOLS, 0);
    uint32_t channel = first;
    for (uint8_t code : codes) {
        freq[channel * AUDIO_SYMBOLS + code]++;
        if (++channel == channelCount)
            channel = 0;
    }
    AudioLengthsFromCounts(freq.data(), channelCount, lengths);
}

void AudioLengthsFromCounts(const uint32_t *counts, uint32_t channelCount, uint8_t *lengths)
{
    for (uint32_t c = 0; c < channelCount; c++) {
        uint32_t f[AUDIO_SYMBOLS];
        memcpy(f, counts + c * AUDIO_SYMBOLS, sizeof f);
        bool any = false;
        for (uint32_t s = 0; s < 256; s++)
            any |= f[s] != 0;
        // A channel that received no bytes still gets one byte code.
        if (!any)
            f[0] = 1;
        // Set after the copy, so whatever the caller counted for this symbol is replaced by 1.
        f[AUDIO_TABLE_SWITCH] = 1;
        BuildCodeLengths(f, AUDIO_SYMBOLS, MAX_CODE_LENGTH, lengths + c * AUDIO_SYMBOLS);
    }
}

uint64_t AudioBlockBits(const AudioState &state, uint32_t first, uint32_t channelCount, const uint8_t *data,
                        size_t size, bool header)
{
    AudioState copy = state;
    // A first left over from a larger channel count restarts at channel 0.
    uint32_t start = first >= channelCount ? 0 : first;
    uint32_t channel = start;
    std::vector<uint8_t> codes;
    EncodeAudio(copy, channel, channelCount, data, size, codes);
    uint8_t lengths[MAX_CODE_LENGTHS];
    BuildAudioLengths(codes, start, channelCount, lengths);
    uint64_t bits = 0;
    channel = start;
    for (uint8_t code : codes) {
        bits += lengths[channel * AUDIO_SYMBOLS + code];
        if (++channel == channelCount)
            channel = 0;
    }
    if (!header)
        return bits;
    HeaderBase fresh;
    return bits + TableHeaderBits(lengths, channelCount * AUDIO_SYMBOLS, fresh) + 2;
}

} // namespace qel
