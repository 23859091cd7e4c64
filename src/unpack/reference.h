/*
 * The decoder's stages in their literal forms, kept beside the fast ones so
 * that speed work never guesses at what is right: a test runs both on random
 * input and requires the same result. Neither the module nor the tool calls
 * them, so they are not linked in.
 */
#ifndef QEL_UNPACK_REFERENCE_H
#define QEL_UNPACK_REFERENCE_H

#include <stdint.h>

#include "unpack/audio.h"
#include "unpack/bit_cursor.h"

/*
 * Decodes and consumes one code, read bit by bit: the shortest length L
 * (1..14) whose limit lies above the next 16 bits with the lowest one
 * cleared, else 15; an index outside the alphabet gives the first sorted
 * symbol. What CursorDecode, CursorDecodeQuick and WindowDecode must return.
 */
uint32_t ReferenceDecodeSymbol(const HuffmanTable *t, BitCursor *c);

/* PredictChannelByte with its eleven error sums added one by one and the
   weights adapted by a plain search for the smallest sum. */
uint8_t ReferencePredictByte(AudioChannel *c, int32_t *cross, uint32_t code);

/* CopyMatch byte by byte; returns the position after the match modulo the
   window. */
uint32_t ReferenceCopyMatch(uint8_t *window, uint32_t out, uint32_t length, uint32_t distance);

/*
 * UnpackEntry one step at a time on the decoder's state, with the routines
 * above: the same output and the same state after. A non-solid start clears
 * the whole window, and windowUsed is left at WINDOW_SIZE, as this decode
 * keeps no account of what it wrote.
 */
void ReferenceUnpackEntry(uint8_t *window, int solid);

#endif
