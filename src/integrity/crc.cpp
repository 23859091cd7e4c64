/*
 * Computes a running CRC-32 by table lookup, eight bytes per step and then one at a time.
 * InitCrcTable must run before UpdateCrc, which reads both tables and does not check that they are
 * filled.
 */
#include "integrity/crc.h"

uint32_t CrcTable[256];

/* crcSlices[k][n]: the CRC of byte n followed by k + 1 zero bytes, so that
   eight bytes fold in one step. */
static uint32_t crcSlices[7][256];

void InitCrcTable()
{
    for (uint32_t n = 0; n < 256; n++) {
        uint32_t c = n;
        for (int k = 0; k < 8; k++)
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        CrcTable[n] = c;
    }
    // Needs CrcTable complete, since c & 0xFF can pick any entry.
    for (uint32_t n = 0; n < 256; n++) {
        uint32_t c = CrcTable[n];
        for (int k = 0; k < 7; k++) {
            c = CrcTable[c & 0xFF] ^ (c >> 8);
            crcSlices[k][n] = c;
        }
    }
}

static inline uint32_t Word(const uint8_t *p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

uint32_t UpdateCrc(uint32_t crc, const void *data, uint32_t size)
{
    const uint8_t *p = (const uint8_t *)data;
    for (; size >= 8; size -= 8, p += 8) {
        uint32_t a = crc ^ Word(p);
        uint32_t b = Word(p + 4);
        // The first byte has seven bytes after it, hence slice 6. With size 19, two rounds take 16
        // bytes and the loop below takes 3.
        crc = crcSlices[6][a & 0xFF] ^ crcSlices[5][(a >> 8) & 0xFF] ^ crcSlices[4][(a >> 16) & 0xFF] ^
              crcSlices[3][a >> 24] ^ crcSlices[2][b & 0xFF] ^ crcSlices[1][(b >> 8) & 0xFF] ^
              crcSlices[0][(b >> 16) & 0xFF] ^ CrcTable[b >> 24];
    }
    while (size--)
        crc = CrcTable[(crc ^ *p++) & 0xFF] ^ (crc >> 8);
    return crc;
}
