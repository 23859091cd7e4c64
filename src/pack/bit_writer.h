/*
 * The MSB-first bit writer of the compressed stream: the first bit of the
 * stream is the most significant bit of its first byte.
 */
#ifndef QEL_PACK_BIT_WRITER_H
#define QEL_PACK_BIT_WRITER_H

#include <cstdint>
#include <vector>

#include "pack/byte_stream.h"

namespace qel {

class BitWriter {
public:
    /* Appends the low n bits of value (n 0..32), most significant first. */
    void Put(uint32_t value, uint32_t n)
    {
        if (n == 0)
            return;
        acc = (acc << n) | (value & ((1ull << n) - 1));
        accBits += n;
        bitCount += n;
        if (accBits >= 32) {
            accBits -= 32;
            uint32_t word = (uint32_t)(acc >> accBits);
            uint8_t four[4] = {(uint8_t)(word >> 24), (uint8_t)(word >> 16), (uint8_t)(word >> 8), (uint8_t)word};
            bytes.insert(bytes.end(), four, four + 4);
            acc &= (1ull << accBits) - 1;
        }
    }

    uint64_t BitCount() const { return bitCount; }

    /* Hands the whole bytes written so far to out, keeping only the bits of
       an unfinished word. */
    void Drain(ByteSink &out)
    {
        if (!bytes.empty())
            out.Put(bytes.data(), bytes.size());
        bytes.clear();
    }

    /* The bytes written, the last one filled with zero bits. */
    std::vector<uint8_t> Finish()
    {
        while (accBits >= 8) {
            accBits -= 8;
            bytes.push_back((uint8_t)(acc >> accBits));
        }
        if (accBits != 0)
            bytes.push_back((uint8_t)(acc << (8 - accBits)));
        acc = 0;
        accBits = 0;
        return std::move(bytes);
    }

private:
    std::vector<uint8_t> bytes;
    uint64_t acc = 0;     /* pending bits, fewer than 32 between calls */
    uint32_t accBits = 0;
    uint64_t bitCount = 0;
};

} // namespace qel

#endif
