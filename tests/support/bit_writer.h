/*
 * Writing compressed streams by hand in tests: an MSB-first bit writer, the
 * canonical code of a set of code lengths, and table headers.
 */
#ifndef QEL_TESTS_SUPPORT_BIT_WRITER_H
#define QEL_TESTS_SUPPORT_BIT_WRITER_H

#include <stdint.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

struct BitWriter {
    std::vector<uint8_t> bytes;
    uint64_t bitCount = 0;

    /* The low n bits of value, most significant first. */
    void Put(uint32_t value, uint32_t n)
    {
        for (uint32_t i = n; i-- > 0;) {
            if (bitCount % 8 == 0)
                bytes.push_back(0);
            if ((value >> i) & 1)
                bytes.back() |= (uint8_t)(0x80 >> (bitCount % 8));
            bitCount++;
        }
    }

    /* The bytes written, followed by pad zero bytes. */
    std::vector<uint8_t> Finish(size_t pad = 0) const
    {
        std::vector<uint8_t> out = bytes;
        out.resize(out.size() + pad, 0);
        return out;
    }
};

/* Codes in order of length, then symbol; the first is all zeros. */
struct CanonicalCode {
    std::vector<uint8_t> lengths;
    std::vector<uint32_t> codes;

    CanonicalCode() = default;
    explicit CanonicalCode(const std::vector<uint8_t> &lengthsIn) : lengths(lengthsIn), codes(lengthsIn.size())
    {
        std::vector<uint32_t> order;
        for (uint32_t s = 0; s < lengths.size(); s++)
            if (lengths[s] != 0)
                order.push_back(s);
        std::stable_sort(order.begin(), order.end(),
                         [&](uint32_t a, uint32_t b) { return lengths[a] < lengths[b]; });
        uint32_t code = 0, last = 0;
        for (uint32_t s : order) {
            code <<= lengths[s] - last;
            last = lengths[s];
            codes[s] = code++;
        }
    }

    void Put(BitWriter &w, uint32_t s) const
    {
        if (s >= lengths.size() || lengths[s] == 0)
            throw std::logic_error("symbol without a code");
        w.Put(codes[s], lengths[s]);
    }
};

enum { TEST_LZ_SIZE = 374, TEST_ALL_LENGTHS = 1028 };

/* The start of a table header: the audio and delta bits, the channel count
   (audio only) and the pre-code, here every pre-symbol at length 5, so that
   pre-symbol s is written as s in 5 bits. */
inline void PutHeaderStart(BitWriter &w, bool audio, bool delta, uint32_t channels = 1)
{
    w.Put(audio ? 1 : 0, 1);
    w.Put(delta ? 1 : 0, 1);
    if (audio)
        w.Put(channels - 1, 2);
    for (int i = 0; i < 19; i++)
        w.Put(5, 4);
}

inline void PutPreSymbol(BitWriter &w, uint32_t s)
{
    w.Put(s, 5);
}

/* A whole header whose lengths are sent one by one as deltas mod 16 against
   prev (all 1028 entries; zeros when delta is false). */
inline void PutHeader(BitWriter &w, bool audio, bool delta, uint32_t channels,
                      const std::vector<uint8_t> &lengths, const std::vector<uint8_t> &prev)
{
    PutHeaderStart(w, audio, delta, channels);
    for (size_t i = 0; i < lengths.size(); i++)
        PutPreSymbol(w, (uint32_t)((lengths[i] - (delta ? prev[i] : 0)) & 15));
}

/* The code lengths of one LZ header and the three codes they define. */
struct LzCodes {
    std::vector<uint8_t> all; /* 374 lengths: main, distance, repeat length */
    CanonicalCode main, distance, repeat;

    explicit LzCodes(const std::vector<uint8_t> &lengths) : all(lengths)
    {
        all.resize(TEST_LZ_SIZE, 0);
        main = CanonicalCode(std::vector<uint8_t>(all.begin(), all.begin() + 298));
        distance = CanonicalCode(std::vector<uint8_t>(all.begin() + 298, all.begin() + 346));
        repeat = CanonicalCode(std::vector<uint8_t>(all.begin() + 346, all.end()));
    }

    /* Every symbol coded: main 9 bits, distance 6, repeat length 5. */
    static LzCodes Flat()
    {
        std::vector<uint8_t> lengths(TEST_LZ_SIZE);
        std::fill(lengths.begin(), lengths.begin() + 298, 9);
        std::fill(lengths.begin() + 298, lengths.begin() + 346, 6);
        std::fill(lengths.begin() + 346, lengths.end(), 5);
        return LzCodes(lengths);
    }

    /* A fresh (not delta-coded) header of these lengths. */
    void PutHeader(BitWriter &w) const
    {
        ::PutHeader(w, false, false, 1, all, std::vector<uint8_t>(TEST_ALL_LENGTHS, 0));
    }
};

#endif
