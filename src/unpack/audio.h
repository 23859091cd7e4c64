/*
 * The adaptive delta predictor of audio blocks, one record per channel.
 */
#ifndef QEL_UNPACK_AUDIO_H
#define QEL_UNPACK_AUDIO_H

#include <stdint.h>
#include <string.h>

struct AudioChannel {
    int32_t weight1, weight2, weight3, weight4, weight5;
    int32_t delta1, delta2, delta3, delta4;
    int32_t prevDelta;
    uint32_t errorSum[11];
    uint32_t channelBytes;
    int32_t lastValue;
};

/* Clears all four channel records and crossDelta of the decoder
   (decoder_state.h) at a non-solid start. */
void ResetAudio();

enum { ADAPT_PERIOD_MASK = 31 };

/* Applies the weight change of the smallest error sum and clears the sums. */
void AdaptWeights(AudioChannel *c);

/* The weight change of candidate best (0..10; 0 changes nothing). */
void ChangeWeight(AudioChannel *c, uint32_t best);

static inline uint32_t AudioMagnitude(int32_t v)
{
    return v < 0 ? (uint32_t)-v : (uint32_t)v;
}

/* Four error terms at once (plain code where the target has no vectors). */
typedef int32_t AudioLanes __attribute__((vector_size(16)));
typedef uint32_t AudioSums __attribute__((vector_size(16)));

/* sums[k] += |d - terms[k]|, the four sums at errorSum (vectors go by
   pointer: the 32-bit target passes them without vector registers). */
static inline void AddMagnitudes(uint32_t *errorSum, int32_t d, const AudioLanes *terms)
{
    AudioLanes v = d - *terms;
    AudioLanes sign = v >> 31;
    AudioSums sums;
    memcpy(&sums, errorSum, sizeof sums);
    sums += (AudioSums)((v ^ sign) - sign);
    memcpy(errorSum, &sums, sizeof sums);
}

/*
 * The next byte of channel c: the prediction from the channel's last value,
 * its delta history and the last delta of any channel, minus the code.
 * Updates the channel's record and *cross (crossDelta, or the decoder's
 * copy of it in a register). Inline for the decoder's audio loop.
 * Assumption: code is 0..255.
 */
static inline uint8_t PredictChannelByte(AudioChannel *c, int32_t *crossValue, uint32_t code)
{
    c->channelBytes++;
    c->delta4 = c->delta3;
    c->delta3 = c->delta2;
    c->delta2 = c->prevDelta - c->delta1;
    c->delta1 = c->prevDelta;
    int32_t cross = *crossValue;

    int32_t sum = 8 * c->lastValue + c->weight1 * c->delta1 + c->weight2 * c->delta2 +
                  c->weight3 * c->delta3 + c->weight4 * c->delta4 + c->weight5 * cross;
    int32_t predicted = (sum >> 3) & 0xFF;
    int32_t value = predicted - (int32_t)code;
    int32_t d = (int32_t)(int8_t)(uint8_t)code * 8;

    /* sums 1..8 four at a time, d + D taken as d - (-D) */
    AudioLanes low = {c->delta1, -c->delta1, c->delta2, -c->delta2};
    AudioLanes high = {c->delta3, -c->delta3, c->delta4, -c->delta4};
    AddMagnitudes(c->errorSum + 1, d, &low);
    AddMagnitudes(c->errorSum + 5, d, &high);
    c->errorSum[0] += AudioMagnitude(d);
    c->errorSum[9] += AudioMagnitude(d - cross);
    c->errorSum[10] += AudioMagnitude(d + cross);

    c->prevDelta = (int32_t)(int8_t)(uint8_t)((value & 0xFF) - (c->lastValue & 0xFF));
    *crossValue = c->prevDelta;
    c->lastValue = value;

    if ((c->channelBytes & ADAPT_PERIOD_MASK) == 0)
        AdaptWeights(c);
    return (uint8_t)value;
}

struct BitWindow;

/*
 * The plain loop of a run of audio bytes, with the arguments and the result
 * of DecodeAudioLanes (an AudioRunRoutine that always takes the run): up to
 * run bytes into to[0..), a code of the current channel's table each, the
 * channels in turn, until the table switch code.
 */
int DecodeAudioPlain(BitWindow *bits, uint8_t *to, uint32_t run, uint32_t *channel, int32_t *cross,
                     uint32_t *symbol, uint32_t *done);

#endif
