/*
 * encoder_stats: packs as `qel a` does (its own code, with the same level
 * and solid setting) and reports where the packed bits went: table headers,
 * the codes of each alphabet beside the empirical entropy of the same
 * symbols within each block, the raw extra bits, and the parse. The archive
 * it writes is the one `qel a` writes with those options.
 *
 * A block here is everything coded with one table header's codes: the
 * symbols from an LZ header to the next LZ header (an audio header leaves
 * the LZ codes as they are), and from an audio header to the next. For each
 * alphabet of each block the report sums
 *   code    the bits the written codes took (kept tables included),
 *   fitted  the bits of codes built from the block's own counts by the
 *           encoder's builder (15-bit limit), with no header cost,
 *   huffman the same without the length limit,
 *   entropy sum of -count * log2(count / total),
 * so code - entropy is what an ideal entropy coder of the same parse and
 * the same blocks would save, fitted - huffman the cost of the 15-bit limit,
 * and huffman - entropy the cost of whole-bit codes alone.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <queue>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "host.h"
#include "options.h"
#include "pack/encoder_stats.h"
#include "pack/huffman_builder.h"
#include "tool.h"

namespace {

const char help[] =
    "usage: encoder_stats [-m N] [-s] ARCHIVE PATH...\n"
    "\n"
    "Packs the files and folders given into ARCHIVE exactly as `qel a -m N [-s]\n"
    "ARCHIVE PATH...` does (the same order of entries, the same encoder and\n"
    "settings: the archives are byte for byte the same) and prints where the\n"
    "packed bits went: table headers, each alphabet's codes beside the\n"
    "entropy of the same symbols within each block, the raw extra bits of\n"
    "lengths and distances, and the parse (literals, matches by kind).\n"
    "\n"
    "  -m N, --level N   1..5 (default 3), as qel a\n"
    "  -s, --solid       one stream, as qel a\n"
    "\n"
    "Example: cd corpus/text && encoder_stats -m5 -s /tmp/text.qel .\n"
    "Exit codes: those of qel a; 1 also when the counted bits do not add up.\n";

enum Alphabet { MAIN, DISTANCE, REPEAT, AUDIO, ALPHABETS };
const char *const alphabetNames[ALPHABETS] = {"main", "distance", "repeat-length", "audio"};

/* Kinds of coded step, the groups of the main alphabet. */
enum Kind { LITERAL, NEW_DISTANCE, RECENT1, RECENT2, RECENT3, RECENT4, LAST, SHORT, KINDS };
const char *const kindNames[KINDS] = {"literal", "match, new distance", "match, recent 1", "match, recent 2",
                                      "match, recent 3", "match, recent 4", "match, last again",
                                      "short match (2)"};

enum { DISTANCE_AT = MAIN_SYMBOLS, REPEAT_AT = MAIN_SYMBOLS + DISTANCE_SYMBOLS };

Kind KindOf(uint32_t sym)
{
    if (sym < SYMBOL_REPEAT_LAST)
        return LITERAL;
    if (sym == SYMBOL_REPEAT_LAST)
        return LAST;
    if (sym < SYMBOL_SHORT_MATCH)
        return Kind(RECENT1 + (sym - SYMBOL_REPEAT_RECENT));
    if (sym < SYMBOL_TABLE_SWITCH)
        return SHORT;
    return NEW_DISTANCE;
}

struct Figures {
    uint64_t symbols = 0;
    uint64_t code = 0;
    double fitted = 0, huffman = 0, entropy = 0;
};

/* Bits of an unlimited Huffman code for counts (a lone symbol: one bit each,
   as the format codes it). */
double HuffmanBits(const std::vector<uint64_t> &counts)
{
    std::priority_queue<uint64_t, std::vector<uint64_t>, std::greater<uint64_t>> heap;
    for (uint64_t c : counts)
        if (c != 0)
            heap.push(c);
    if (heap.size() == 1)
        return double(heap.top());
    double bits = 0;
    while (heap.size() > 1) {
        uint64_t a = heap.top();
        heap.pop();
        uint64_t b = heap.top();
        heap.pop();
        bits += double(a + b);
        heap.push(a + b);
    }
    return bits;
}

/* Bits of the code the encoder's builder makes for counts (15-bit limit). */
double FittedBits(const std::vector<uint64_t> &counts)
{
    std::vector<uint32_t> freq(counts.begin(), counts.end());
    std::vector<uint8_t> lengths(counts.size());
    qel::BuildCodeLengths(freq.data(), uint32_t(freq.size()), qel::MAX_CODE_LENGTH, lengths.data());
    double bits = 0;
    for (size_t s = 0; s < counts.size(); s++)
        bits += double(counts[s]) * lengths[s];
    return bits;
}

class Observer : public qel::EncoderStats {
public:
    void TableHeader(bool audio, uint32_t channels, bool delta, const uint8_t *, uint32_t, uint64_t bits) override
    {
        if (audio)
            CloseAudioBlock();
        else
            CloseLzBlock();
        headers[audio]++;
        headerBits[audio] += bits;
        deltaHeaders += delta;
        audioChannels = audio ? channels : audioChannels;
    }

    void TableSwitch(bool, uint32_t bits) override
    {
        switches++;
        switchBits += bits;
    }

    void LzTokens(const uint8_t *lengths, const qel::Token *tokens, size_t count, uint64_t bits) override
    {
        uint64_t before = CodeBits();
        uint64_t counted = 0;
        for (size_t k = 0; k < count; k++)
            counted += CountToken(lengths, tokens[k]);
        Check(counted, bits, "LZ tokens");
        blockCode += CodeBits() - before;
        blockRuns++;
    }

    void AudioCodes(const uint8_t *lengths, uint32_t channels, uint32_t first, const uint8_t *codes, size_t count,
                    uint64_t bits) override
    {
        uint64_t counted = 0;
        uint32_t c = first;
        for (size_t k = 0; k < count; k++) {
            uint32_t at = c * AUDIO_SYMBOLS + codes[k];
            audioCounts[at]++;
            counted += lengths[at];
            if (++c == channels)
                c = 0;
        }
        audioBytes += count;
        alphabet[AUDIO].symbols += count;
        alphabet[AUDIO].code += counted;
        Check(counted, bits, "audio codes");
    }

    void Trailer(uint32_t bits) override
    {
        trailerBits += bits;
    }

    void EntryEnd(uint64_t streamBits) override
    {
        uint64_t bits = streamBits - lastStreamBits;
        lastStreamBits = streamBits;
        entries++;
        entryBits += bits;
        packedBytes += (bits + 7) / 8;
    }

    /* Closes the blocks still open and prints the report; false when the
       parts do not add up to the stream. */
    bool Report(const std::string &archive);

private:
    /* Counts one slot code of alphabet a (at offset in the block's counts). */
    uint64_t CountSlot(Alphabet a, uint32_t at, const uint8_t *lengths)
    {
        lzCounts[at]++;
        alphabet[a].symbols++;
        alphabet[a].code += lengths[at];
        return lengths[at];
    }

    /* Counts one token's symbols and extra fields; returns its bits. */
    uint64_t CountToken(const uint8_t *lengths, const qel::Token &t)
    {
        Kind kind = KindOf(t.sym);
        uint64_t bits = CountSlot(MAIN, t.sym, lengths);
        kindCode[kind] += bits;
        if (kind == SHORT) {
            uint32_t extra = ShortDistanceExtraBits[t.sym - SYMBOL_SHORT_MATCH];
            distanceExtra += extra;
            bits += extra;
        } else if (kind == NEW_DISTANCE) {
            uint32_t slot = t.sym - SYMBOL_MATCH;
            uint32_t d = qel::DistanceSlot(t.distance - 1);
            bits += CountSlot(DISTANCE, DISTANCE_AT + d, lengths);
            lengthExtra += LengthExtraBits[slot];
            distanceExtra += DistanceExtraBits[d];
            bits += LengthExtraBits[slot] + DistanceExtraBits[d];
        } else if (kind != LITERAL && kind != LAST) {
            uint32_t slot = qel::LengthSlot(t.length - 2 - qel::RecentAddition(t.distance));
            bits += CountSlot(REPEAT, REPEAT_AT + slot, lengths);
            lengthExtra += LengthExtraBits[slot];
            bits += LengthExtraBits[slot];
        }
        kinds[kind].steps++;
        kinds[kind].bytes += kind == LITERAL ? 1 : t.length;
        kinds[kind].bits += bits;
        return bits;
    }

    /* Adds one alphabet's part of a block: counts[from, from + size). */
    void CloseAlphabet(Alphabet a, const uint64_t *counts, uint32_t size, double *byKind = nullptr)
    {
        std::vector<uint64_t> part(counts, counts + size);
        double total = 0;
        for (uint64_t c : part)
            total += double(c);
        if (total == 0)
            return;
        for (uint32_t s = 0; s < size; s++) {
            if (part[s] == 0)
                continue;
            double bits = -double(part[s]) * std::log2(double(part[s]) / total);
            alphabet[a].entropy += bits;
            if (byKind)
                byKind[KindOf(s)] += bits;
        }
        alphabet[a].fitted += FittedBits(part);
        alphabet[a].huffman += HuffmanBits(part);
    }

    uint64_t CodeBits() const
    {
        return alphabet[MAIN].code + alphabet[DISTANCE].code + alphabet[REPEAT].code;
    }

    double FittedLz() const
    {
        return alphabet[MAIN].fitted + alphabet[DISTANCE].fitted + alphabet[REPEAT].fitted;
    }

    /* Ends an LZ block: its entropy, and how far its codes are from codes
       fitted to it, by whether the block spans several runs of tokens (the
       tables kept for the next entry of a solid stream, or for the next
       flush) or one. */
    void CloseLzBlock()
    {
        double before = FittedLz();
        CloseAlphabet(MAIN, lzCounts.data(), MAIN_SYMBOLS, kindEntropy);
        CloseAlphabet(DISTANCE, lzCounts.data() + DISTANCE_AT, DISTANCE_SYMBOLS);
        CloseAlphabet(REPEAT, lzCounts.data() + REPEAT_AT, REPEAT_LENGTH_SYMBOLS);
        std::fill(lzCounts.begin(), lzCounts.end(), 0);
        if (blockRuns != 0) {
            Spread &spread = spreads[blockRuns > 1];
            spread.blocks++;
            spread.runs += blockRuns;
            spread.misfit += double(blockCode) - (FittedLz() - before);
        }
        blockCode = 0;
        blockRuns = 0;
    }

    void CloseAudioBlock()
    {
        for (uint32_t c = 0; c < 4; c++)
            CloseAlphabet(AUDIO, audioCounts.data() + c * AUDIO_SYMBOLS, AUDIO_SYMBOLS);
        std::fill(audioCounts.begin(), audioCounts.end(), 0);
    }

    void Check(uint64_t counted, uint64_t written, const char *what)
    {
        if (counted != written && mismatches++ == 0)
            std::fprintf(stderr, "encoder_stats: %s took %llu bits, counted %llu\n", what,
                         (unsigned long long)written, (unsigned long long)counted);
    }

    struct Spread {
        uint64_t blocks = 0, runs = 0;
        double misfit = 0; /* code bits beyond codes fitted to the block */
    };

    struct KindFigures {
        uint64_t steps = 0, bytes = 0, bits = 0; /* bits: symbol, slot codes and extra fields */
    };

    std::vector<uint64_t> lzCounts = std::vector<uint64_t>(LZ_CODE_LENGTHS, 0);
    std::vector<uint64_t> audioCounts = std::vector<uint64_t>(4 * AUDIO_SYMBOLS, 0);
    Figures alphabet[ALPHABETS];
    KindFigures kinds[KINDS];
    uint64_t kindCode[KINDS] = {0};
    double kindEntropy[KINDS] = {0};
    uint64_t headers[2] = {0, 0}, headerBits[2] = {0, 0}, deltaHeaders = 0;
    uint32_t audioChannels = 0;
    uint64_t switches = 0, switchBits = 0, trailerBits = 0;
    uint64_t lengthExtra = 0, distanceExtra = 0, audioBytes = 0;
    uint64_t entries = 0, entryBits = 0, packedBytes = 0, lastStreamBits = 0;
    unsigned mismatches = 0;
    uint64_t blockCode = 0, blockRuns = 0; /* of the open LZ block */
    Spread spreads[2];                     /* blocks of one run of tokens, of several */
};

/* "1234567" as "1,234,567". */
std::string Grouped(double value)
{
    std::string digits = std::to_string((long long)std::llround(value));
    std::string out;
    size_t lead = digits[0] == '-' ? 1 : 0;
    for (size_t i = 0; i < digits.size(); i++) {
        if (i > lead && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

void Line(const char *name, double bits, double total)
{
    std::printf("  %-26s %15s %13s %6.2f%%\n", name, Grouped(bits).c_str(), Grouped(bits / 8).c_str(),
                total > 0 ? 100 * bits / total : 0);
}

bool Observer::Report(const std::string &archive)
{
    CloseLzBlock();
    CloseAudioBlock();
    uint64_t bytesIn = audioBytes;
    for (const KindFigures &k : kinds)
        bytesIn += k.bytes;
    uint64_t parts = headerBits[0] + headerBits[1] + switchBits + trailerBits + lengthExtra + distanceExtra;
    for (const Figures &f : alphabet)
        parts += f.code;
    double total = double(packedBytes) * 8;
    struct stat info;
    long long archiveBytes = stat(archive.c_str(), &info) == 0 ? (long long)info.st_size : -1;

    std::printf("bytes in                   %15s (%s compressed entr%s)\n", Grouped(double(bytesIn)).c_str(),
                Grouped(double(entries)).c_str(), entries == 1 ? "y" : "ies");
    std::printf("packed data                %15s bytes (%.4f of the input); archive %s bytes\n",
                Grouped(double(packedBytes)).c_str(), bytesIn ? double(packedBytes) / double(bytesIn) : 0.0,
                Grouped(double(archiveBytes)).c_str());
    std::printf("\nwhere the packed bits go              bits         bytes  share\n");
    char name[64];
    std::snprintf(name, sizeof name, "LZ table headers (%llu)", (unsigned long long)headers[0]);
    Line(name, double(headerBits[0]), total);
    if (headers[1] != 0) {
        std::snprintf(name, sizeof name, "audio table headers (%llu)", (unsigned long long)headers[1]);
        Line(name, double(headerBits[1]), total);
    }
    std::snprintf(name, sizeof name, "table switches (%llu)", (unsigned long long)switches);
    Line(name, double(switchBits), total);
    for (int a = 0; a < ALPHABETS; a++)
        if (alphabet[a].symbols != 0) {
            std::snprintf(name, sizeof name, "%s codes", alphabetNames[a]);
            Line(name, double(alphabet[a].code), total);
        }
    Line("length extra bits", double(lengthExtra), total);
    Line("distance extra bits", double(distanceExtra), total);
    Line("trailers and padding", total - double(parts - trailerBits), total);
    std::printf("  (%llu of %llu headers delta-coded; %.0f bits a header, %.0f bytes in a block)\n",
                (unsigned long long)deltaHeaders, (unsigned long long)(headers[0] + headers[1]),
                headers[0] + headers[1] ? double(headerBits[0] + headerBits[1]) / double(headers[0] + headers[1]) : 0.0,
                headers[0] + headers[1] ? double(bytesIn) / double(headers[0] + headers[1]) : 0.0);

    std::printf("\nper alphabet        symbols          code        fitted       huffman       entropy   "
                "code-entropy\n");
    Figures all;
    for (int a = 0; a < ALPHABETS; a++) {
        const Figures &f = alphabet[a];
        if (f.symbols == 0)
            continue;
        all.symbols += f.symbols;
        all.code += f.code;
        all.fitted += f.fitted;
        all.huffman += f.huffman;
        all.entropy += f.entropy;
        std::printf("  %-14s %11s %13s %13s %13s %13s %8s B %.2f%%\n", alphabetNames[a],
                    Grouped(double(f.symbols)).c_str(), Grouped(double(f.code)).c_str(), Grouped(f.fitted).c_str(),
                    Grouped(f.huffman).c_str(), Grouped(f.entropy).c_str(),
                    Grouped((double(f.code) - f.entropy) / 8).c_str(), 100 * (double(f.code) - f.entropy) / double(f.code));
    }
    std::printf("  %-14s %11s %13s %13s %13s %13s %8s B %.2f%%\n", "all", Grouped(double(all.symbols)).c_str(),
                Grouped(double(all.code)).c_str(), Grouped(all.fitted).c_str(), Grouped(all.huffman).c_str(),
                Grouped(all.entropy).c_str(), Grouped((double(all.code) - all.entropy) / 8).c_str(),
                100 * (double(all.code) - all.entropy) / double(all.code));
    std::printf("  (bits; fitted: codes built from each block's own counts, 15-bit limit; huffman: without\n"
                "  the limit; the last column in bytes and as a share of the code bits)\n");
    for (int several = 0; several < 2; several++) {
        const Spread &s = spreads[several];
        std::printf("  LZ blocks of %s: %s, %s runs of tokens; code - fitted %s bytes\n",
                    several ? "several runs (tables kept)" : "one run of tokens", Grouped(double(s.blocks)).c_str(),
                    Grouped(double(s.runs)).c_str(), Grouped(s.misfit / 8).c_str());
    }

    std::printf("\nthe parse                    steps         bytes  mean length   main code   main entropy   "
                "all bits  bits/byte\n");
    uint64_t steps = 0, matchSteps = 0, matchBytes = 0;
    for (int k = 0; k < KINDS; k++) {
        const KindFigures &f = kinds[k];
        steps += f.steps;
        if (k != LITERAL) {
            matchSteps += f.steps;
            matchBytes += f.bytes;
        }
        std::printf("  %-22s %11s %13s %12.2f %11s %14s %10s %10.3f\n", kindNames[k], Grouped(double(f.steps)).c_str(),
                    Grouped(double(f.bytes)).c_str(), f.steps ? double(f.bytes) / double(f.steps) : 0.0,
                    Grouped(double(kindCode[k])).c_str(), Grouped(kindEntropy[k]).c_str(),
                    Grouped(double(f.bits)).c_str(), f.bytes ? double(f.bits) / double(f.bytes) : 0.0);
    }
    if (audioBytes != 0)
        std::printf("  %-22s %11s %13s\n", "audio bytes", Grouped(double(audioBytes)).c_str(),
                    Grouped(double(audioBytes)).c_str());
    std::printf("  matches: %s, %.2f bytes each, %.1f%% of the bytes; literals %.1f%% of the steps\n",
                Grouped(double(matchSteps)).c_str(), matchSteps ? double(matchBytes) / double(matchSteps) : 0.0,
                bytesIn ? 100.0 * double(matchBytes) / double(bytesIn) : 0.0,
                steps ? 100.0 * double(kinds[LITERAL].steps) / double(steps) : 0.0);
    std::printf("  (all bits: the main code, the slot code and the extra fields of each step)\n");

    bool whole = mismatches == 0 && parts == entryBits;
    if (!whole)
        std::fprintf(stderr, "encoder_stats: the parts add up to %llu bits, the stream has %llu\n",
                     (unsigned long long)parts, (unsigned long long)entryBits);
    return whole;
}

struct StatsOptions {
    int level = 3;
    bool solid = false;
};

} // namespace

int main(int argc, char **argv)
{
    StatsOptions options;
    std::vector<qel::Option> table = {
        {"level", 'm', "a LEVEL (1 to 5)",
         [&options](const std::string &v) {
             if (v.size() != 1 || v[0] < '1' || v[0] > '5')
                 throw qel::UsageError("the level is 1 to 5, not \"" + v + "\"");
             options.level = v[0] - '0';
         },
         true},
        {"solid", 's', nullptr, [&options](const std::string &) { options.solid = true; }},
    };
    std::vector<std::string> operands;
    try {
        if (qel::ParseOptions(std::vector<std::string>(argv + 1, argv + argc), table, operands) ==
            qel::Parsed::HELP) {
            std::fputs(help, stdout);
            return 0;
        }
        if (operands.size() < 2)
            throw qel::UsageError("name the ARCHIVE to write, then the files and folders to pack");
    } catch (const qel::UsageError &e) {
        std::fprintf(stderr, "encoder_stats: %s (see encoder_stats --help)\n", e.what());
        return EXIT_REFUSED;
    }
    /* one thread: the observer hears one coder at a time (the archive is
       the same for every thread count) */
    Arguments add = {"-q", "-T", "1", "-m" + std::to_string(options.level)};
    if (options.solid)
        add.push_back("-s");
    add.push_back("--");
    add.insert(add.end(), operands.begin(), operands.end());

    Observer observer;
    qel::encoderStats = &observer;
    UseToolHost(false);
    int status = RunAdd(add);
    qel::encoderStats = nullptr;
    if (status != 0)
        return status;
    return observer.Report(operands[0]) ? 0 : EXIT_REFUSED;
}
