/*
 * The constant tables of the compressed format, shared by the decoder and the
 * encoder. docs/FORMAT.md describes them; changing one changes the format.
 *
 * Lengths: a main match is LengthBase + 3 + extra (+1 at distance >= 8192,
 * +1 more at >= 262144), at most 260 bytes; a repeat-distance match is
 * LengthBase + 2 + extra plus up to three additions, also at most 260.
 * Distances: DistanceBase + 1 + extra reach 1..1048576, the whole window.
 * Short matches (length 2): ShortDistanceBase + 1 + extra reach 1..128.
 */
#ifndef QEL_UNPACK_FORMAT_TABLES_H
#define QEL_UNPACK_FORMAT_TABLES_H

#include <stdint.h>

enum {
    MAIN_SYMBOLS = 298,
    DISTANCE_SYMBOLS = 48,
    REPEAT_LENGTH_SYMBOLS = 28,
    AUDIO_SYMBOLS = 257,
    PRE_SYMBOLS = 19,
    LZ_CODE_LENGTHS = MAIN_SYMBOLS + DISTANCE_SYMBOLS + REPEAT_LENGTH_SYMBOLS, /* 374 */
    MAX_CODE_LENGTHS = 4 * AUDIO_SYMBOLS,                                       /* 1028 */

    SYMBOL_REPEAT_LAST = 256,
    SYMBOL_REPEAT_RECENT = 257, /* 257..260 */
    SYMBOL_SHORT_MATCH = 261,   /* 261..268 */
    SYMBOL_TABLE_SWITCH = 269,
    SYMBOL_MATCH = 270,         /* 270..297 */
    AUDIO_TABLE_SWITCH = 256,

    /* matches from these distances on are one length unit longer */
    DISTANCE_PLUS_ONE = 0x2000,
    DISTANCE_PLUS_TWO = 0x40000,
    RECENT_PLUS_THREE = 0x101, /* repeat-distance matches only */
};

static const uint8_t LengthBase[28] = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 14, 16, 20, 24, 28,
    32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224,
};
static const uint8_t LengthExtraBits[28] = {
    0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2,
    3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5,
};

static const uint32_t DistanceBase[48] = {
    0, 1, 2, 3, 4, 6, 8, 12,
    16, 24, 32, 48, 64, 96, 128, 192,
    256, 384, 512, 768, 1024, 1536, 2048, 3072,
    4096, 6144, 8192, 12288, 16384, 24576, 32768, 49152,
    65536, 98304, 131072, 196608, 262144, 327680, 393216, 458752,
    524288, 589824, 655360, 720896, 786432, 851968, 917504, 983040,
};
static const uint8_t DistanceExtraBits[48] = {
    0, 0, 0, 0, 1, 1, 2, 2,
    3, 3, 4, 4, 5, 5, 6, 6,
    7, 7, 8, 8, 9, 9, 10, 10,
    11, 11, 12, 12, 13, 13, 14, 14,
    15, 15, 16, 16, 16, 16, 16, 16,
    16, 16, 16, 16, 16, 16, 16, 16,
};

static const uint8_t ShortDistanceBase[8] = {0, 1, 2, 4, 8, 16, 32, 64};
static const uint8_t ShortDistanceExtraBits[8] = {0, 0, 1, 2, 3, 4, 5, 6};

#endif
