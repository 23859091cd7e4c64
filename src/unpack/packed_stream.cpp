#include "unpack/packed_stream.h"

PackedStream packedStream;
uint8_t *UnpackWindow;
uint8_t *inputBuffer;
uint32_t inputPos;
uint32_t bitOffset;
int32_t inputEnd;
uint32_t outPos;
uint32_t flushPos;
