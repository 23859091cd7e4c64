#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "integrity/crc.h"
#include "pack/fast_crc.h"

/*
 * The folding CRC against the table CRC (whose own test holds it to the
 * bitwise one): every length to 300 covers the table path below 64 bytes
 * and above it each count of 16-byte blocks after the four-block steps
 * with each count of bytes left over; a few long runs take many steps.
 * Each starts at every offset from a 16-byte boundary with a start value
 * as a running CRC has, and the long runs are fed again in uneven pieces,
 * many of them shorter than one step. Where the processor has no
 * carry-less multiply this checks the table fallback.
 */
TEST(FastCrc, EqualsTheTableCrcAtEveryLengthAndOffsetAndInPieces)
{
    InitCrcTable();
    SCOPED_TRACE(qel::FastCrcFolds() ? "folding with the carry-less multiply" : "the table fallback");
    EXPECT_EQ(~qel::FastCrc(0xFFFFFFFFu, "123456789", 9), 0xCBF43926u);

    std::vector<uint32_t> sizes;
    for (uint32_t n = 0; n <= 300; n++)
        sizes.push_back(n);
    const std::vector<uint32_t> longSizes = {4096, 65536 + 15, 1 << 20, (1 << 20) + 299};
    sizes.insert(sizes.end(), longSizes.begin(), longSizes.end());

    std::mt19937 random(16);
    std::vector<uint8_t> bytes((1 << 20) + 300 + 32);
    for (auto &b : bytes)
        b = uint8_t(random());
    const uint8_t *aligned = bytes.data() + (16 - uintptr_t(bytes.data()) % 16) % 16;

    for (uint32_t size : sizes)
        for (uint32_t offset = 0; offset < 16; offset++) {
            const uint8_t *data = aligned + offset;
            uint32_t start = random();
            uint32_t whole = UpdateCrc(start, data, size);
            ASSERT_EQ(qel::FastCrc(start, data, size), whole) << size << " bytes at offset " << offset;
            if (size < longSizes[0])
                continue;
            uint32_t crc = start;
            for (uint32_t at = 0; at < size;) {
                uint32_t piece = std::min<uint32_t>(size - at, random() % 200);
                crc = qel::FastCrc(crc, data + at, piece);
                at += piece;
            }
            ASSERT_EQ(crc, whole) << size << " bytes at offset " << offset << " in pieces";
        }
}
