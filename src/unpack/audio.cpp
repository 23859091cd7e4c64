#include "unpack/audio.h"

#include <string.h>

#include "unpack/huffman.h"

AudioChannel audioChannels[4];
int32_t crossDelta;

enum { ADAPT_PERIOD_MASK = 31, WEIGHT_MAX = 16, WEIGHT_LOW_STOP = -16 };

/* Clears all four channel records and crossDelta. */
void ResetAudio()
{
    memset(audioChannels, 0, sizeof audioChannels);
    crossDelta = 0;
}

static uint32_t Magnitude(int32_t v)
{
    return v < 0 ? (uint32_t)-v : (uint32_t)v;
}

/* One step of a weight: lowering is allowed down to -17, raising up to 16. */
static void StepWeight(int32_t *weight, int raise)
{
    if (raise) {
        if (*weight < WEIGHT_MAX)
            *weight += 1;
    } else if (*weight >= WEIGHT_LOW_STOP) {
        *weight -= 1;
    }
}

/* Applies the candidate change with the smallest error sum (the lowest index
   wins a tie; index 0 is no change) and starts the sums afresh. */
static void AdaptWeights(AudioChannel *c)
{
    uint32_t best = 0;
    for (uint32_t i = 1; i < 11; i++)
        if (c->errorSum[i] < c->errorSum[best])
            best = i;
    memset(c->errorSum, 0, sizeof c->errorSum);
    if (best == 0)
        return;
    int32_t *weights[5] = {&c->weight1, &c->weight2, &c->weight3, &c->weight4, &c->weight5};
    StepWeight(weights[(best - 1) / 2], (best & 1) == 0);
}

/*
 * The next byte of channel currentChannel: the prediction from the channel's
 * last value, its delta history and the last delta of any channel, minus the
 * code. Updates the channel's record and crossDelta.
 * Assumption: code is 0..255 and currentChannel is below 4.
 */
uint8_t PredictAudioByte(uint32_t code)
{
    AudioChannel *c = &audioChannels[currentChannel];
    c->channelBytes++;
    c->delta4 = c->delta3;
    c->delta3 = c->delta2;
    c->delta2 = c->prevDelta - c->delta1;
    c->delta1 = c->prevDelta;

    int32_t sum = 8 * c->lastValue + c->weight1 * c->delta1 + c->weight2 * c->delta2 +
                  c->weight3 * c->delta3 + c->weight4 * c->delta4 + c->weight5 * crossDelta;
    int32_t predicted = (sum >> 3) & 0xFF;
    int32_t value = predicted - (int32_t)code;
    int32_t d = (int32_t)(int8_t)(uint8_t)code * 8;

    c->errorSum[0] += Magnitude(d);
    c->errorSum[1] += Magnitude(d - c->delta1);
    c->errorSum[2] += Magnitude(d + c->delta1);
    c->errorSum[3] += Magnitude(d - c->delta2);
    c->errorSum[4] += Magnitude(d + c->delta2);
    c->errorSum[5] += Magnitude(d - c->delta3);
    c->errorSum[6] += Magnitude(d + c->delta3);
    c->errorSum[7] += Magnitude(d - c->delta4);
    c->errorSum[8] += Magnitude(d + c->delta4);
    c->errorSum[9] += Magnitude(d - crossDelta);
    c->errorSum[10] += Magnitude(d + crossDelta);

    c->prevDelta = (int32_t)(int8_t)(uint8_t)((value & 0xFF) - (c->lastValue & 0xFF));
    crossDelta = c->prevDelta;
    c->lastValue = value;

    if ((c->channelBytes & ADAPT_PERIOD_MASK) == 0)
        AdaptWeights(c);
    return (uint8_t)value;
}
