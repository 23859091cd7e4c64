/*
 * The LZ decoder of unpack version 20 over the 1 MiB window, with a ring of
 * the four recent distances and the audio mode of the predictor.
 */
#ifndef QEL_UNPACK_LZ_DECODER_H
#define QEL_UNPACK_LZ_DECODER_H

#include <stdint.h>

extern int32_t matchLength;
extern uint32_t matchDistance;
extern int32_t prevMatchLength;
extern uint32_t prevMatchDistance;
extern uint32_t recentDistances[4];
extern uint32_t recentCount;

/* Decodes the current entry; the caller has filled packedStream. */
void UnpackEntry(uint8_t *window, int solid);

void ResetDecoder(int solid);
void CopyMatch();
void CheckTrailingTableSwitch();

#endif
