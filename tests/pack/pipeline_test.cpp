/*
 * The packer on several threads: a stream cut into pieces that are parsed
 * side by side gives the bytes the same stream packed on one thread gives,
 * and those of the compressor alone, and they decode back. Pieces are made
 * small here, so that a few hundred kilobytes cross several of them.
 */
#include "pack/pack_pipeline.h"

#include "pack/compressor.h"
#include "pack/sample_data.h"
#include "unpack/decoder_fixture.h"

namespace {

constexpr uint32_t SmallPiece = 192 * 1024;

struct Packed {
    bool stored;
    bool solid;
    uint32_t crc;
    std::vector<uint8_t> bytes;

    bool operator==(const Packed &o) const
    {
        return stored == o.stored && solid == o.solid && crc == o.crc && bytes == o.bytes;
    }
};

std::vector<Packed> PackAll(int level, bool solid, unsigned threads, const std::vector<std::vector<uint8_t>> &files)
{
    qel::PackPipeline pipeline(level, solid, threads, std::string(), SmallPiece);
    std::vector<uint64_t> numbers;
    for (const std::vector<uint8_t> &f : files) {
        qel::MemorySource source(f);
        numbers.push_back(pipeline.Add(source, f.size()));
    }
    pipeline.Flush();
    std::vector<Packed> out;
    for (uint64_t n : numbers) {
        const qel::PackedEntry &e = pipeline.Wait(n);
        Packed p{e.stored, e.solid, e.crc, {}};
        if (!e.stored) {
            p.bytes.resize(e.size);
            for (size_t at = 0; at < p.bytes.size();)
                at += e.packed->Read(p.bytes.data() + at, p.bytes.size() - at);
        }
        out.push_back(std::move(p));
        pipeline.Release(n);
    }
    return out;
}

/* Text across pieces, noise that packs nothing and a later copy of it
   (which only the sparse index of the piece finds), sound, small files. */
std::vector<std::vector<uint8_t>> Files()
{
    std::vector<uint8_t> noise = RandomBytes(250000, 31);
    std::vector<uint8_t> copy(noise.begin() + 20000, noise.begin() + 200000);
    std::vector<uint8_t> mixed = TextBytes(60000, 33);
    mixed.insert(mixed.end(), noise.begin(), noise.begin() + 70000);
    return {TextBytes(330000, 32), noise, TextBytes(3000, 34), copy, PcmBytes(40000, 2, 2, 35),
            mixed, {'x'}, ExecutableBytes(100000), TextBytes(700, 36)};
}

class PipelineTest : public DecoderTest {};

TEST_F(PipelineTest, ThreadsGiveTheBytesOfOneThreadAndOfTheCompressorAlone)
{
    std::vector<std::vector<uint8_t>> files = Files();
    for (int level : {1, 3, 5}) {
        for (bool solid : {false, true}) {
            SCOPED_TRACE(testing::Message() << "level " << level << (solid ? ", solid" : ""));
            std::vector<Packed> one = PackAll(level, solid, 1, files);
            for (unsigned threads : {2u, 8u})
                EXPECT_TRUE(PackAll(level, solid, threads, files) == one) << threads << " threads";
            qel::Compressor compressor(level, solid, SmallPiece);
            bool goesOn = false;
            for (size_t i = 0; i < files.size(); i++) {
                SCOPED_TRACE(testing::Message() << "entry " << i);
                if (one[i].stored)
                    continue;
                std::vector<uint8_t> alone = compressor.Compress(files[i].data(), files[i].size(), goesOn);
                EXPECT_EQ(alone, one[i].bytes);
                EXPECT_EQ(one[i].solid, goesOn);
                EXPECT_EQ(Unpack(one[i].bytes, (int32_t)files[i].size(), goesOn), files[i]);
                EXPECT_EQ(~packedStream.dataCrc, one[i].crc);
                goesOn = solid;
            }
        }
    }
}

/* Outside a solid archive, noise is stored without a parse; a copy of it in
   a solid stream costs a few bytes. */
TEST_F(PipelineTest, DataThatDoesNotPackIsStoredAndItsRepeatsFound)
{
    std::vector<std::vector<uint8_t>> files = Files();
    std::vector<Packed> apart = PackAll(3, false, 4, files);
    EXPECT_TRUE(apart[1].stored);
    EXPECT_EQ(apart[1].crc, ~UpdateCrc(0xFFFFFFFFu, files[1].data(), (uint32_t)files[1].size()));
    EXPECT_FALSE(apart[0].stored);
    EXPECT_FALSE(apart[5].stored) << "the text before the noise packs";
    std::vector<Packed> solid = PackAll(3, true, 4, files);
    EXPECT_LT(solid[1].bytes.size(), files[1].size() + files[1].size() / 200) << "noise costs about a byte a byte";
    EXPECT_LT(solid[3].bytes.size(), 200u) << "the copy of noise";
    EXPECT_LT(solid[5].bytes.size(), apart[5].bytes.size() - 60000) << "noise again after text";
}

} // namespace
