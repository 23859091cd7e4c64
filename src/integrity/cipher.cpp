#include "integrity/cipher.h"

#include <string.h>

#include "integrity/crc.h"

uint32_t CipherKeyWords[4];
uint8_t CipherSBox[256];

/* The first 128 bits of the fraction of pi. */
static const uint32_t InitialKeyWords[4] = {0x243F6A88u, 0x85A308D3u, 0x13198A2Eu, 0x03707344u};

/*
 * The initial substitution table: the identity shuffled by Fisher-Yates from
 * the top down, swapping entry i with entry CrcTable[i] mod (i + 1). It is a
 * permutation by construction and needs nothing but the CRC table.
 */
static void InitialSBox(uint8_t *box)
{
    for (int i = 0; i < 256; i++)
        box[i] = (uint8_t)i;
    for (int i = 255; i > 0; i--) {
        int j = (int)(CrcTable[i] % (uint32_t)(i + 1));
        uint8_t t = box[i];
        box[i] = box[j];
        box[j] = t;
    }
}

static uint32_t Rotl(uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}

static uint32_t SubstituteBytes(uint32_t x)
{
    return (uint32_t)CipherSBox[x & 0xFF] | (uint32_t)CipherSBox[(x >> 8) & 0xFF] << 8 |
           (uint32_t)CipherSBox[(x >> 16) & 0xFF] << 16 | (uint32_t)CipherSBox[x >> 24] << 24;
}

static uint32_t GetWord(const uint8_t *p)
{
    return p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

static void PutWord(uint8_t *p, uint32_t w)
{
    p[0] = (uint8_t)w;
    p[1] = (uint8_t)(w >> 8);
    p[2] = (uint8_t)(w >> 16);
    p[3] = (uint8_t)(w >> 24);
}

/* One round r on the state x[0..3]: (X0, X1, X2, X3) -> (X2, X3, t, u). */
static void Round(uint32_t *x, int r)
{
    uint32_t k = CipherKeyWords[r & 3];
    uint32_t t = SubstituteBytes((Rotl(x[3], 11) + x[2]) ^ k) ^ x[0];
    uint32_t u = SubstituteBytes((Rotl(x[2], 17) ^ x[3]) + k) ^ x[1];
    x[0] = x[2];
    x[1] = x[3];
    x[2] = t;
    x[3] = u;
}

static void LoadState(uint32_t *x, const uint8_t *block)
{
    for (int i = 0; i < 4; i++)
        x[i] = GetWord(block + 4 * i) ^ CipherKeyWords[i];
}

static void StoreState(uint8_t *block, const uint32_t *x)
{
    PutWord(block + 0, x[2] ^ CipherKeyWords[0]);
    PutWord(block + 4, x[3] ^ CipherKeyWords[1]);
    PutWord(block + 8, x[0] ^ CipherKeyWords[2]);
    PutWord(block + 12, x[1] ^ CipherKeyWords[3]);
}

void UpdateCipherKey(const uint8_t *block)
{
    for (int j = 0; j < 16; j += 4) {
        CipherKeyWords[0] ^= CrcTable[block[j]];
        CipherKeyWords[1] ^= CrcTable[block[j + 1]];
        CipherKeyWords[2] ^= CrcTable[block[j + 2]];
        CipherKeyWords[3] ^= CrcTable[block[j + 3]];
    }
}

void EncipherBlock(uint8_t *block)
{
    uint32_t x[4];
    LoadState(x, block);
    for (int r = 0; r < 32; r++)
        Round(x, r);
    StoreState(block, x);
    UpdateCipherKey(block);
}

/* The same rounds in reverse order undo the network: the output swaps the
   halves, so each round recovers the state before it, halves swapped. */
void DecipherBlock(uint8_t *block)
{
    uint8_t cipherText[16];
    uint32_t x[4];
    memcpy(cipherText, block, 16);
    LoadState(x, block);
    for (int r = 31; r >= 0; r--)
        Round(x, r);
    StoreState(block, x);
    UpdateCipherKey(cipherText);
}

void SetCipherKey(const char *password)
{
    uint8_t p[256];
    uint32_t n = (uint32_t)strlen(password);
    if (n > 255)
        n = 255;
    memcpy(CipherKeyWords, InitialKeyWords, sizeof CipherKeyWords);
    memset(p, 0, sizeof p);
    memcpy(p, password, n);
    InitialSBox(CipherSBox);
    for (uint32_t j = 0; j < 256; j++) {
        for (uint32_t i = 0; i < n; i += 2) {
            uint32_t n1 = CrcTable[(p[i] - j) & 0xFF] & 0xFF;
            uint32_t n2 = CrcTable[(p[i + 1] + j) & 0xFF] & 0xFF;
            for (uint32_t k = 1; n1 != n2; n1 = (n1 + 1) & 0xFF, k++) {
                uint8_t t = CipherSBox[n1];
                CipherSBox[n1] = CipherSBox[(n1 + i + k) & 0xFF];
                CipherSBox[(n1 + i + k) & 0xFF] = t;
            }
        }
    }
    for (uint32_t i = 0; i < n; i += 16)
        EncipherBlock(p + i);
}
