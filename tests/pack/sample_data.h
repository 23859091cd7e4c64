/*
 * Small generated inputs for the compressor tests: text, machine code,
 * interleaved PCM, noise and runs.
 */
#ifndef QEL_TESTS_PACK_SAMPLE_DATA_H
#define QEL_TESTS_PACK_SAMPLE_DATA_H

#include <stdint.h>
#include <stdio.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

inline std::vector<uint8_t> RandomBytes(size_t size, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<uint8_t> out(size);
    for (uint8_t &b : out)
        b = (uint8_t)rng();
    return out;
}

/* Sentences of words drawn with a skewed distribution. */
inline std::vector<uint8_t> TextBytes(size_t size, uint32_t seed)
{
    static const char *words[] = {"the", "archive", "entry", "window", "table", "of", "and", "a", "install",
                                  "folder", "dialog", "script", "value", "to", "is", "compressed", "stream"};
    std::mt19937 rng(seed);
    std::string text;
    while (text.size() < size) {
        uint32_t r = rng() % 289;
        text += words[(uint32_t)std::sqrt((double)r)];
        text += rng() % 9 == 0 ? ".\n" : " ";
    }
    return std::vector<uint8_t>(text.begin(), text.begin() + size);
}

/* The start of this test program's own file: real machine code. */
inline std::vector<uint8_t> ExecutableBytes(size_t size)
{
    std::vector<uint8_t> out(size);
    FILE *f = fopen("/proc/self/exe", "rb");
    size_t got = f ? fread(out.data(), 1, size, f) : 0;
    if (f)
        fclose(f);
    out.resize(got);
    return out;
}

/* Tones with a slow envelope and a little noise, 16-bit little-endian
   samples (8-bit when bytesPerSample is 1), channels interleaved. */
inline std::vector<uint8_t> PcmBytes(size_t frames, uint32_t channels, uint32_t bytesPerSample, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<uint8_t> out;
    for (size_t i = 0; i < frames; i++) {
        for (uint32_t c = 0; c < channels; c++) {
            double t = (double)i / 22050.0;
            double envelope = 0.5 + 0.5 * std::sin(t * 3.0 + c);
            double v = envelope * (0.5 * std::sin(t * 440.0 * 6.2832 * (1 + 0.1 * c)) +
                                   0.3 * std::sin(t * 660.0 * 6.2832)) +
                       ((double)(rng() % 1000) - 500.0) / 500000.0;
            int32_t s = (int32_t)(v * 20000.0);
            if (bytesPerSample == 1) {
                out.push_back((uint8_t)(128 + s / 256));
            } else {
                out.push_back((uint8_t)s);
                out.push_back((uint8_t)(s >> 8));
            }
        }
    }
    return out;
}

#endif
