/*
 * Holds the shared decoder state and its reset.
 */
#include "unpack/decoder_state.h"

#include <string.h>

DecoderState decoder;

void ResetDecoderState()
{
    // Saved because the memset wipes this pointer too.
    uint8_t *input = decoder.inputBuffer;
    memset(&decoder, 0, sizeof decoder);
    decoder.inputBuffer = input;
}
