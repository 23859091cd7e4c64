/*
 * Damages one entry at a time of a solid stream made by the real encoder and checks that the
 * output stays bounded and the CRC reveals the change. One compressor packs the entries in order,
 * and they must be decoded in that order too, since each after the first continues from its
 * predecessor.
 */
#include "unpack/decoder_fixture.h"

#include <random>

#include "pack/compressor.h"
#include "pack/sample_data.h"

using Bytes = std::vector<uint8_t>;

/* A solid stream of text, machine code and 16-bit stereo sound, as the
   encoder writes it. */
struct EncodedStream {
    std::vector<Bytes> entries, packed;

    EncodedStream()
    {
        entries = {TextBytes(60000, 1), ExecutableBytes(60000), PcmBytes(20000, 2, 2, 3)};
        qel::Compressor compressor(5);
        for (size_t i = 0; i < entries.size(); i++)
            packed.push_back(compressor.Compress(entries[i].data(), entries[i].size(), i != 0));
    }
};

class EncodedDamageTest : public DecoderTest {
protected:
    static const EncodedStream &Stream()
    {
        static EncodedStream stream;
        return stream;
    }
};

TEST_F(EncodedDamageTest, DamageInOneEntryOfASolidStreamStaysInsideTheBuffers)
{
    const EncodedStream &s = Stream();
    for (size_t i = 0; i < s.entries.size(); i++)
        ASSERT_TRUE(Unpack(s.packed[i], (int32_t)s.entries[i].size(), i != 0) == s.entries[i]) << i;

    std::mt19937 random(5);
    for (int round = 0; round < 60; round++) {
        size_t hit = random() % s.entries.size();
        Bytes damaged = s.packed[hit];
        if (round % 4 == 0)
            damaged.resize(random() % damaged.size());
        else
            damaged[random() % damaged.size()] ^= (uint8_t)(1 + random() % 255);
        // Entries after the hit run on the state it left behind, so they are held to the size
        // bound but not to their contents. Entry 0 is not solid and starts the next round afresh.
        for (size_t i = 0; i < s.entries.size(); i++) {
            const Bytes &packed = i == hit ? damaged : s.packed[i];
            Bytes out = Unpack(packed, (int32_t)s.entries[i].size(), i != 0);
            ASSERT_LT(out.size(), s.entries[i].size() + 260);
            if (i == hit && out != s.entries[i]) {
                EXPECT_NE(packedStream.dataCrc, CrcOf(s.entries[i])) << "round " << round;
            }
        }
    }
}
