#include "unpack/audio.h"

#include <string.h>

#include "unpack/bit_cursor.h"
#include "unpack/decoder_state.h"

enum { WEIGHT_MAX = 16, WEIGHT_LOW_STOP = -16 };

/* Clears all four channel records and crossDelta of the decoder. */
void ResetAudio()
{
    memset(decoder.audioChannels, 0, sizeof decoder.audioChannels);
    decoder.crossDelta = 0;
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
void AdaptWeights(AudioChannel *c)
{
    uint32_t best = 0, least = c->errorSum[0];
    for (uint32_t i = 1; i < 11; i++) {
        uint32_t sum = c->errorSum[i];
        best = sum < least ? i : best;
        least = sum < least ? sum : least;
    }
    memset(c->errorSum, 0, sizeof c->errorSum);
    ChangeWeight(c, best);
}

void ChangeWeight(AudioChannel *c, uint32_t best)
{
    if (best == 0)
        return;
    int32_t *weights[5] = {&c->weight1, &c->weight2, &c->weight3, &c->weight4, &c->weight5};
    StepWeight(weights[(best - 1) / 2], (best & 1) == 0);
}

int DecodeAudioPlain(BitWindow *bits, uint8_t *to, uint32_t run, uint32_t *channelAt, int32_t *crossAt,
                     uint32_t *symbol, uint32_t *done)
{
    uint32_t channel = *channelAt;
    uint32_t channels = decoder.channelCount;
    const HuffmanTable *tables = decoder.audioTables;
    AudioChannel *records = decoder.audioChannels;
    int32_t cross = *crossAt;
    uint32_t n = 0;
    uint32_t s = WindowDecode(bits, &tables[channel]);
    while (s != AUDIO_TABLE_SWITCH) {
        to[n++] = PredictChannelByte(&records[channel], &cross, s);
        if (++channel >= channels)
            channel = 0;
        if (n == run)
            break;
        s = WindowDecode(bits, &tables[channel]);
    }
    *channelAt = channel;
    *crossAt = cross;
    *symbol = s;
    *done = n;
    return 1;
}
