/*
 * The encoder's twin of the audio predictor: it predicts each byte exactly as
 * the decoder will and turns it into the code the decoder subtracts
 * (code = predicted - value, mod 256), keeping the same per-channel state.
 */
#ifndef QEL_PACK_AUDIO_ENCODER_H
#define QEL_PACK_AUDIO_ENCODER_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "unpack/audio.h"

namespace qel {

struct AudioState {
    AudioChannel channels[4];
    int32_t crossDelta;

    void Reset();
};

/* The code of byte in channel; advances that channel as decoding would. */
uint8_t EncodeAudioByte(AudioState &state, uint32_t channel, uint8_t byte);

/* Codes of data[0..size) over channelCount channels, the first byte going to
   channel first; state and first are advanced. */
void EncodeAudio(AudioState &state, uint32_t &first, uint32_t channelCount, const uint8_t *data, size_t size,
                 std::vector<uint8_t> &codes);

/* Bits an audio block of data would take with channelCount channels (tables
   included unless header is false), from a copy of the state. */
uint64_t AudioBlockBits(const AudioState &state, uint32_t first, uint32_t channelCount, const uint8_t *data,
                        size_t size, bool header = true);

/* Code lengths (channelCount * 257) for codes coded from channel first on;
   every channel's table switch and at least one byte code get a code. */
void BuildAudioLengths(const std::vector<uint8_t> &codes, uint32_t first, uint32_t channelCount,
                       uint8_t *lengths);

/* The same from the counts of each channel's codes (channelCount * 257). */
void AudioLengthsFromCounts(const uint32_t *counts, uint32_t channelCount, uint8_t *lengths);

} // namespace qel

#endif
