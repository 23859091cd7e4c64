/* The slots the encoder picks must be the ones whose range holds the value. */
#include "pack/lz_symbols.h"

#include <gtest/gtest.h>

TEST(LzSymbols, EveryDistanceAndLengthFallsInTheSlotThatHoldsIt)
{
    for (uint32_t v = 0; v < 0x100000; v++) {
        uint32_t s = qel::DistanceSlot(v);
        ASSERT_LT(s, 48u);
        ASSERT_TRUE(v >= DistanceBase[s] && v - DistanceBase[s] < (1u << DistanceExtraBits[s])) << v;
    }
    for (uint32_t v = 0; v < 256; v++) {
        uint32_t s = qel::LengthSlot(v);
        ASSERT_LT(s, 28u);
        ASSERT_TRUE(v >= LengthBase[s] && v - LengthBase[s] < (1u << LengthExtraBits[s])) << v;
    }
}
