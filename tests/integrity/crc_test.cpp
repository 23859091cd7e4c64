/*
 * Checks the table-driven UpdateCrc against known values and a slow bitwise version. UpdateCrc
 * takes and returns the raw register, so callers start it at 0xFFFFFFFF and invert the result
 * themselves, and InitCrcTable has to run before it.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "integrity/crc.h"

/* Bit at a time, straight from the polynomial: the reference for the table. */
static uint32_t ReferenceCrc(uint32_t crc, const std::vector<uint8_t> &data)
{
    for (uint8_t b : data) {
        crc ^= b;
        for (int k = 0; k < 8; k++)
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return crc;
}

TEST(Crc, MatchesTheStandardCheckValue)
{
    InitCrcTable();
    const char *text = "123456789";
    EXPECT_EQ(~UpdateCrc(0xFFFFFFFFu, text, 9), 0xCBF43926u);
    EXPECT_EQ(CrcTable[1], 0x77073096u);
    EXPECT_EQ(CrcTable[255], 0x2D02EF8Du);
}

TEST(Crc, EmptyInputLeavesTheValueAndAnEmptyCommentChecksToZero)
{
    InitCrcTable();
    EXPECT_EQ(UpdateCrc(0x12345678u, "", 0), 0x12345678u);
    // With nothing folded in, the register stays 0xFFFFFFFF, and its inverse is 0.
    EXPECT_EQ((uint16_t)~UpdateCrc(0xFFFFFFFFu, "", 0), 0);
}

TEST(Crc, PiecesFoldLikeTheWholeAndMatchTheBitwiseReference)
{
    InitCrcTable();
    std::mt19937 random(7);
    std::vector<uint8_t> data(4099);
    for (auto &b : data)
        b = (uint8_t)random();
    uint32_t whole = UpdateCrc(0xFFFFFFFFu, data.data(), (uint32_t)data.size());
    EXPECT_EQ(whole, ReferenceCrc(0xFFFFFFFFu, data));
    for (int trial = 0; trial < 20; trial++) {
        uint32_t crc = 0xFFFFFFFFu;
        size_t at = 0;
        while (at < data.size()) {
            // A piece is 0 to 299 bytes; a zero leaves the position where it is, so empty updates
            // in mid-stream are covered too.
            size_t piece = std::min(data.size() - at, (size_t)(random() % 300));
            crc = UpdateCrc(crc, data.data() + at, (uint32_t)piece);
            at += piece;
        }
        EXPECT_EQ(crc, whole);
    }
    /* unaligned start */
    std::vector<uint8_t> tail(data.begin() + 3, data.end());
    // 4099 bytes less 3 leaves 4096, read from an odd offset.
    EXPECT_EQ(UpdateCrc(0xFFFFFFFFu, data.data() + 3, (uint32_t)data.size() - 3), ReferenceCrc(0xFFFFFFFFu, tail));
}
