/*
 * The tree form of the match finder against a search of every earlier
 * position: with depth enough it must find the longest match at each
 * position, at its nearest distance, and every match it gives must hold.
 */
#include "pack/match_finder.h"

#include <gtest/gtest.h>

#include "pack/sample_data.h"

namespace {

/* Text with a block copied again, byte runs and noise: long, short and no matches. */
std::vector<uint8_t> MixedBytes()
{
    std::vector<uint8_t> data = TextBytes(12000, 3);
    data.insert(data.end(), data.begin() + 1000, data.begin() + 3000);
    data.insert(data.end(), 700, 'z');
    std::vector<uint8_t> noise = RandomBytes(3000, 4);
    data.insert(data.end(), noise.begin(), noise.end());
    data.insert(data.end(), data.begin() + 5000, data.begin() + 5600);
    return data;
}

TEST(TreeFinder, FindsTheLongestMatchAtItsNearestDistance)
{
    std::vector<uint8_t> data = MixedBytes();
    const uint8_t *buf = data.data();
    uint32_t end = (uint32_t)data.size();
    qel::MatchFinder finder;
    finder.Reset(16, 16, false, true);
    qel::Match found[qel::LZ_MAX_MATCH + 2];
    uint32_t checked = 0;
    for (uint32_t pos = 0; pos < end; pos++) {
        uint32_t count = finder.Find(buf, pos, end, end - pos, 1u << 20, qel::LZ_MAX_MATCH, found);
        uint32_t limit = std::min(end - pos, (uint32_t)qel::LZ_MAX_MATCH);
        if (pos + 5 > end) {
            EXPECT_EQ(count, 0u);
            continue;
        }
        uint32_t longest = 0, nearest = 0;
        for (uint32_t d = 1; d <= pos; d++) {
            uint32_t n = qel::CommonLength(buf + pos - d, buf + pos, limit);
            if (n > longest) {
                longest = n;
                nearest = d;
            }
        }
        for (uint32_t k = 0; k < count; k++) {
            const qel::Match &m = found[k];
            ASSERT_TRUE(m.distance >= 1 && m.distance <= pos) << "at " << pos;
            ASSERT_EQ(qel::CommonLength(buf + pos - m.distance, buf + pos, m.length), m.length) << "at " << pos;
            if (k != 0) {
                ASSERT_GT(m.length, found[k - 1].length) << "at " << pos;
            }
        }
        if (longest >= 3) {
            ASSERT_NE(count, 0u) << "at " << pos;
            EXPECT_EQ(found[count - 1].length, longest) << "at " << pos;
            EXPECT_EQ(found[count - 1].distance, nearest) << "at " << pos;
            checked++;
        }
    }
    EXPECT_GT(checked, end / 2);
}

} // namespace
