/*
 * The adaptive delta predictor of audio blocks, one record per channel.
 */
#ifndef QEL_UNPACK_AUDIO_H
#define QEL_UNPACK_AUDIO_H

#include <stdint.h>

struct AudioChannel {
    int32_t weight1, weight2, weight3, weight4, weight5;
    int32_t delta1, delta2, delta3, delta4;
    int32_t prevDelta;
    uint32_t errorSum[11];
    uint32_t channelBytes;
    int32_t lastValue;
};

extern AudioChannel audioChannels[4];
extern int32_t crossDelta;

/* Clears all four channel records and crossDelta (a non-solid start). */
void ResetAudio();

/* The next byte of channel currentChannel from its code. */
uint8_t PredictAudioByte(uint32_t code);

#endif
