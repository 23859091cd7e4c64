/*
 * The MSB-first bit writer of the compressed stream: the first bit of the
 * stream is the most significant bit of its first byte.
 */
#ifndef QEL_PACK_BIT_WRITER_H
#define QEL_PACK_BIT_WRITER_H

#include <cstdint>
#include <vector>

namespace qel {

class BitWriter {
public:
    /* Appends the low n bits of value (n 0..32), most significant first. */
    void Put(uint32_t value, uint32_t n)
    {
        if (n == 0)
            return;
        if (n > 16) {
            Put(value >> 16, n - 16);
            n = 16;
        }
        acc = (acc << n) | (value & ((1u << n) - 1));
        accBits += n;
        bitCount += n;
        while (accBits >= 8) {
            accBits -= 8;
            bytes.push_back((uint8_t)(acc >> accBits));
        }
        acc &= (1u << accBits) - 1;
    }

    uint64_t BitCount() const { return bitCount; }

    /* The bytes written, the last one filled with zero bits. */
    std::vector<uint8_t> Finish()
    {
        if (accBits != 0)
            bytes.push_back((uint8_t)(acc << (8 - accBits)));
        acc = 0;
        accBits = 0;
        return std::move(bytes);
    }

private:
    std::vector<uint8_t> bytes;
    uint32_t acc = 0;     /* pending bits, fewer than 8 between calls */
    uint32_t accBits = 0;
    uint64_t bitCount = 0;
};

} // namespace qel

#endif
