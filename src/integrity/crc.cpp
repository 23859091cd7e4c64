#include "integrity/crc.h"

uint32_t CrcTable[256];

void InitCrcTable()
{
    for (uint32_t n = 0; n < 256; n++) {
        uint32_t c = n;
        for (int k = 0; k < 8; k++)
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        CrcTable[n] = c;
    }
}

uint32_t UpdateCrc(uint32_t crc, const void *data, uint32_t size)
{
    const uint8_t *p = (const uint8_t *)data;
    while (size--)
        crc = CrcTable[(crc ^ *p++) & 0xFF] ^ (crc >> 8);
    return crc;
}
