#include "pack/compressor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "pack/audio_encoder.h"
#include "pack/bit_writer.h"
#include "pack/encoder_stats.h"
#include "pack/huffman_builder.h"
#include "pack/lz_block.h"
#include "pack/lz_parser.h"
#include "pack/match_finder.h"
#include "pack/table_header.h"

namespace qel {

namespace {

struct LevelSettings {
    ParseSettings parse;
    bool optimal;
    uint32_t passes;      /* optimal parses, each priced by the one before */
    uint32_t hashBits;
    uint32_t audioFrom;   /* audio is tried where LZ needs more bits per byte */
    bool fastFinder;
    bool sampleAudio;     /* audio is chosen from a sample, before any parse */
    uint32_t audioStep;   /* bytes per choice between audio and LZ where a segment sounds like audio; 0: the segment */
};

/* One level's settings, by name. */
LevelSettings Level(uint32_t depth, uint32_t nice, bool lazy, uint32_t insertCap, uint32_t passes,
                    uint32_t hashBits, uint32_t audioFrom)
{
    LevelSettings s;
    s.parse.depth = depth;
    s.parse.nice = nice;
    s.parse.lazy = lazy;
    s.parse.insertCap = insertCap;
    s.optimal = passes != 0;
    s.passes = passes;
    s.hashBits = hashBits;
    s.audioFrom = audioFrom;
    s.fastFinder = false;
    s.sampleAudio = false;
    s.audioStep = 0;
    return s;
}

LevelSettings SettingsFor(int level)
{
    enum { NO_CAP = LZ_MAX_MATCH }; /* every position inside a match is indexed */
    switch (level <= 1 ? 1 : level >= 5 ? 5 : level) {
    case 1: {
        LevelSettings s = Level(/*depth*/ 4, /*nice*/ 32, /*lazy*/ false, /*insertCap*/ 16, /*passes*/ 0,
                                /*hashBits*/ 16, /*audioFrom*/ 6);
        s.fastFinder = true;
        s.sampleAudio = true;
        return s;
    }
    case 2: return Level(12, 64, true, NO_CAP, 0, 17, 4);
    case 3: return Level(48, 128, true, NO_CAP, 0, 17, 3);
    case 4: return Level(16, 64, false, NO_CAP, 2, 16, 3);
    default: {
        LevelSettings s = Level(32, 192, false, NO_CAP, 2, 17, 3);
        s.audioStep = 8 * 1024;
        return s;
    }
    }
}

enum Mode { MODE_NONE, MODE_LZ, MODE_AUDIO };

enum : uint32_t {
    SEGMENT = 128 * 1024, /* bytes per parse and per choice between LZ and audio */
    AUDIO_SAMPLE = 16 * 1024, /* bytes the fastest level judges a segment by */
    KEEP = LZ_WINDOW + 4096,
    MISSING_PRICE = 14,
    COVER_ALLOWANCE = 400, /* bits: about what a small block's own table header costs */
    AUDIO_LEAST = 4096,       /* shorter segments are not worth an audio header */
    AUDIO_CHANNELS = 4,       /* the most channels an audio block interleaves */
    AUDIO_MARGIN = 32,        /* audio must beat LZ by 1/32 of its bits */
    REPEAT_SHARE = 32,        /* audio repeats in at most 1/32 of its 4-byte strings */
    UNCODED_BITS = 1000,      /* price of a code the kept tables lack: never keep them */
    LOOKAHEAD = 8,            /* bytes past a segment the finder may read */
    FLUSH_TOKENS = 1 << 18,   /* tokens waiting for their blocks: then they are written */
    AUDIO_QUEUE = 1 << 21,    /* audio codes waiting for their blocks: then they are written */
    AUDIO_CHUNK = 8 * 1024,   /* audio codes per step of the choice of block boundaries */
    AUDIO_DEPTH_SHARE = 32,   /* of the match search in segments that sound like audio: one node */
};
/* Bits per byte below which a byte code already does well: not audio. */
constexpr double AUDIO_PLAIN_BITS = 6.0;
/* What the predictor must save against a byte code: a tenth. */
constexpr double AUDIO_SAMPLE_GAIN = 0.9;

} // namespace

/* Everything the decoder carries from one entry of a solid stream to the
   next, mirrored, plus the encoder's own history and match finder. */
class CompressorState {
public:
    CompressorState(int level, bool solidStream) : settings(SettingsFor(level)), solidStream(solidStream) {}

    void Begin(bool solid, ByteSink &out, uint64_t sizeHint);
    void Write(const uint8_t *data, size_t size);
    void End();

private:
    void ResetStream();
    void SlideHistory();
    void FitFinder(uint32_t oldEnd, uint64_t expectedEnd);
    void CodeSegment(uint32_t stop);
    void CodeStretch(uint32_t start, uint32_t stop);
    bool LooksLikeAudio(uint32_t start, uint32_t stop);
    void ParseSegment(uint32_t start, uint32_t stop, std::vector<Token> &tokens);
    bool TryAudio(uint32_t start, uint32_t stop, const std::vector<Token> &tokens);
    bool SampleAudio(uint32_t start, uint32_t stop);
    double SampledAudioBits(const uint8_t *data, uint32_t size, uint32_t channels);
    void SwitchTables(BitWriter &w);
    void CoverEverySymbol(const LzFrequencies &f, uint8_t *lengths);
    void FlushLz(BitWriter &w);
    void QueueAudio(uint32_t start, uint32_t stop, uint32_t channels);
    void FlushAudio(BitWriter &w);
    void WriteAudio(BitWriter &w, const uint8_t *codes, size_t count, uint32_t channels, uint32_t first);
    void WriteTrailer(BitWriter &w);

    LevelSettings settings;
    bool solidStream;
    bool started = false;
    std::vector<uint8_t> buf; /* the stream's recent bytes */
    MatchFinder finder;
    RingState ring;
    AudioState audio;
    uint32_t currentChannel = 0; /* the decoder's, where the written bits end */
    uint32_t encodeChannel = 0;  /* of the next byte coded, queued audio included */
    Mode mode = MODE_NONE;
    uint32_t channelCount = 1;
    uint8_t lengths[MAX_CODE_LENGTHS]; /* of the decoder's current tables */
    HeaderBase base;
    Prices prices;

    /* per entry */
    ByteSink *out = nullptr;
    BitWriter w;
    uint32_t at = 0; /* in buf: the first byte not yet coded */
    bool headerOpens = false; /* the next header needs no table switch before it */
    std::vector<Token> pending;
    std::vector<uint8_t> audioCodes; /* queued audio of one channel count, not yet in blocks */
    uint32_t audioRunChannels = 0, audioRunFirst = 0;
    bool soundsLikeAudio = false; /* the segment being coded */
    uint32_t audioChannels = 0; /* channel count chosen by TryAudio */
    uint32_t sampledChannels = 0; /* of the last segment SampleAudio took, 0 after LZ */
};

void CompressorState::ResetStream()
{
    buf.clear();
    finder.Forget();
    ring = RingState();
    audio.Reset();
    sampledChannels = 0;
    currentChannel = 0;
    encodeChannel = 0;
    mode = MODE_NONE;
    channelCount = 1;
    memset(lengths, 0, sizeof lengths);
    base = HeaderBase();
    DefaultPrices(prices);
}

/* Drops history beyond the window of the next byte to code, in whole chain
   sizes so positions keep their chain slots; nothing dropped is in reach. */
void CompressorState::SlideHistory()
{
    if (at < CHAIN_SIZE + KEEP)
        return;
    uint32_t shift = (at - KEEP) / CHAIN_SIZE * CHAIN_SIZE;
    buf.erase(buf.begin(), buf.begin() + shift);
    finder.Rebase(shift);
    at -= shift;
}

/* Grows the finder's tables when the stream outgrows them (or will, by
   expectedEnd), indexing the history before oldEnd again. */
void CompressorState::FitFinder(uint32_t oldEnd, uint64_t expectedEnd)
{
    uint32_t bits = 12;
    while (bits < CHAIN_BITS && (1ull << bits) <= expectedEnd)
        bits++;
    if (bits <= finder.ChainBits())
        return;
    /* the optimal parse wants the longest matches: binary trees */
    finder.Reset(std::min(settings.hashBits, bits), bits, settings.fastFinder, settings.optimal);
    for (uint32_t pos = 0; pos < oldEnd; pos++)
        finder.Insert(buf.data(), pos, oldEnd);
}

void CompressorState::ParseSegment(uint32_t start, uint32_t stop, std::vector<Token> &tokens)
{
    ParseInput in = {buf.data(), start, stop, (uint32_t)buf.size()};
    ParseSettings parse = settings.parse;
    if (soundsLikeAudio) /* LZ rarely wins there, and then by silence or repeats a short search finds */
        parse.depth = std::max(parse.depth / AUDIO_DEPTH_SHARE, 1u);
    if (!settings.optimal) {
        ParseFast(in, finder, parse, prices, ring, tokens);
        return;
    }
    MatchTable table;
    CollectMatches(in, finder, parse, table);
    RingState before = ring;
    Prices p = prices;
    PriceTables tables;
    for (uint32_t pass = 0; pass < settings.passes; pass++) {
        tokens.clear();
        ring = before;
        tables.Build(p);
        ParseOptimal(in, table, parse, tables, ring, tokens);
        if (pass + 1 == settings.passes)
            break;
        LzFrequencies f;
        for (const Token &t : tokens)
            f.Add(t);
        uint8_t l[LZ_CODE_LENGTHS];
        BuildLzLengths(f, l);
        PricesFromLengths(l, MISSING_PRICE, p);
    }
}

/* Whether an audio block codes [start, stop) in fewer bits than the tokens
   would; sets audioChannels to the best channel count. */
bool CompressorState::TryAudio(uint32_t start, uint32_t stop, const std::vector<Token> &tokens)
{
    uint32_t size = stop - start;
    if (size < AUDIO_LEAST)
        return false;
    LzFrequencies f;
    for (const Token &t : tokens)
        f.Add(t);
    uint8_t l[LZ_CODE_LENGTHS];
    BuildLzLengths(f, l);
    /* LZ after LZ shares its block's header */
    bool lzGoesOn = !pending.empty() || (mode == MODE_LZ && !headerOpens && audioCodes.empty());
    uint64_t lzBits = LzBodyBits(f, l) + (lzGoesOn ? 0 : TableHeaderBits(l, LZ_CODE_LENGTHS, base));
    if (lzBits < (uint64_t)settings.audioFrom * size)
        return false;
    uint64_t best = lzBits - lzBits / AUDIO_MARGIN;
    audioChannels = 0;
    for (uint32_t c = 1; c <= AUDIO_CHANNELS; c++) {
        /* audio after audio of as many channels may share its tables */
        bool goesOn = audioCodes.empty() ? mode == MODE_AUDIO && channelCount == c && !headerOpens
                                         : audioRunChannels == c;
        uint64_t bits = AudioBlockBits(audio, encodeChannel, c, buf.data() + start, size, !goesOn);
        if (bits < best) {
            best = bits;
            audioChannels = c;
        }
    }
    return audioChannels != 0;
}

/* Bits of an ideal code for symbols with these counts. */
static double EntropyBits(const uint32_t *counts, uint32_t symbols)
{
    double total = 0, bits = 0;
    for (uint32_t s = 0; s < symbols; s++)
        total += counts[s];
    for (uint32_t s = 0; s < symbols; s++)
        if (counts[s] != 0)
            bits -= counts[s] * std::log2(counts[s] / total);
    return bits;
}

/* How many of the size bytes at data start a 4-byte string seen before
   among them (at the last place with the same hash). */
static uint32_t RepeatedStrings(const uint8_t *data, uint32_t size)
{
    enum { HASH_BITS = 12 };
    uint16_t seen[1u << HASH_BITS] = {0}; /* position + 1, sizes up to AUDIO_SAMPLE */
    uint32_t repeats = 0;
    for (uint32_t i = 0; i + 4 <= size; i++) {
        uint32_t h = ((uint32_t)data[i] | (uint32_t)data[i + 1] << 8 | (uint32_t)data[i + 2] << 16 |
                      (uint32_t)data[i + 3] << 24) * 2654435761u >> (32 - HASH_BITS);
        if (seen[h] != 0 && memcmp(data + seen[h] - 1, data + i, 4) == 0)
            repeats++;
        seen[h] = (uint16_t)(i + 1);
    }
    return repeats;
}

/*
 * For the fastest level: whether [start, stop) is audio, judged on its first
 * bytes without a parse. Bytes that a byte code alone cannot shrink much
 * (6 bits or more each), that hardly repeat (so LZ finds little) and whose
 * predictor codes need a tenth less are taken for audio. Sets audioChannels.
 */
bool CompressorState::SampleAudio(uint32_t start, uint32_t stop)
{
    uint32_t size = std::min(stop - start, (uint32_t)AUDIO_SAMPLE);
    audioChannels = 0;
    if (stop - start < AUDIO_LEAST)
        return false;
    const uint8_t *data = buf.data() + start;
    uint32_t counts[256] = {0};
    for (uint32_t i = 0; i < size; i++)
        counts[data[i]]++;
    double plain = EntropyBits(counts, 256);
    if (plain < AUDIO_PLAIN_BITS * size || RepeatedStrings(data, size) > size / REPEAT_SHARE) {
        sampledChannels = 0;
        return false;
    }
    double best = plain * AUDIO_SAMPLE_GAIN;
    /* audio mostly goes on as it was: its channel count alone is tried first */
    if (sampledChannels != 0 && SampledAudioBits(data, size, sampledChannels) < best) {
        audioChannels = sampledChannels;
        return true;
    }
    for (uint32_t c = 1; c <= AUDIO_CHANNELS; c++) {
        double bits = SampledAudioBits(data, size, c);
        if (bits < best) {
            best = bits;
            audioChannels = c;
        }
    }
    sampledChannels = audioChannels;
    return audioChannels != 0;
}

/* Bits of an ideal code of the predictor's codes of data over channels. */
double CompressorState::SampledAudioBits(const uint8_t *data, uint32_t size, uint32_t channels)
{
    AudioState copy = audio;
    uint32_t counts[AUDIO_CHANNELS * 256] = {0};
    uint32_t channel = encodeChannel >= channels ? 0 : encodeChannel;
    for (uint32_t i = 0; i < size; i++) {
        counts[channel * 256 + EncodeAudioByte(copy, channel, data[i])]++;
        if (++channel == channels)
            channel = 0;
    }
    double bits = 0;
    for (uint32_t k = 0; k < channels; k++)
        bits += EntropyBits(counts + k * 256, 256);
    return bits;
}

/* The code that makes the decoder read a new header, unless this header
   opens a non-solid entry. */
void CompressorState::SwitchTables(BitWriter &w)
{
    if (headerOpens) {
        headerOpens = false;
        return;
    }
    uint16_t codes[MAIN_SYMBOLS];
    if (mode == MODE_LZ) {
        BuildCanonicalCodes(lengths, MAIN_SYMBOLS, codes);
        w.Put(codes[SYMBOL_TABLE_SWITCH], lengths[SYMBOL_TABLE_SWITCH]);
        if (encoderStats)
            encoderStats->TableSwitch(false, lengths[SYMBOL_TABLE_SWITCH]);
    } else {
        const uint8_t *table = lengths + currentChannel * AUDIO_SYMBOLS;
        BuildCanonicalCodes(table, AUDIO_SYMBOLS, codes);
        w.Put(codes[AUDIO_TABLE_SWITCH], table[AUDIO_TABLE_SWITCH]);
        if (encoderStats)
            encoderStats->TableSwitch(true, table[AUDIO_TABLE_SWITCH]);
    }
}

/*
 * The tables an entry of a solid stream ends with are the ones the next entry
 * finds. When it is small, a header of its own may cost more than its data;
 * tables that give every symbol a code let it keep them instead. They are
 * taken when they cost this block at most about one such header more.
 */
void CompressorState::CoverEverySymbol(const LzFrequencies &f, uint8_t *lengths)
{
    LzFrequencies every = f;
    for (uint32_t s = 0; s < LZ_CODE_LENGTHS; s++)
        if (every.counts[s] == 0)
            every.counts[s] = 1;
    uint8_t covering[LZ_CODE_LENGTHS];
    BuildLzLengths(every, covering);
    uint64_t own = LzBodyBits(f, lengths) + TableHeaderBits(lengths, LZ_CODE_LENGTHS, base);
    uint64_t cover = LzBodyBits(f, covering) + TableHeaderBits(covering, LZ_CODE_LENGTHS, base);
    if (cover <= own + COVER_ALLOWANCE)
        memcpy(lengths, covering, sizeof covering);
}

void CompressorState::FlushLz(BitWriter &w)
{
    if (pending.empty())
        return;
    std::vector<size_t> cuts = SplitLzBlocks(pending, base);
    for (size_t b = 0; b + 1 < cuts.size(); b++) {
        const Token *tokens = pending.data() + cuts[b];
        size_t count = cuts[b + 1] - cuts[b];
        LzFrequencies f;
        for (size_t k = 0; k < count; k++)
            f.Add(tokens[k]);
        uint8_t fresh[LZ_CODE_LENGTHS];
        BuildLzLengths(f, fresh);
        if (solidStream && b + 2 == cuts.size())
            CoverEverySymbol(f, fresh);
        if (b == 0 && mode == MODE_LZ && !headerOpens) {
            uint64_t keep = LzBodyBits(f, lengths);
            uint64_t renew = LzBodyBits(f, fresh) + TableHeaderBits(fresh, LZ_CODE_LENGTHS, base) +
                             lengths[SYMBOL_TABLE_SWITCH];
            if (keep <= renew) {
                WriteLzTokens(w, lengths, tokens, count);
                continue;
            }
        }
        SwitchTables(w);
        WriteTableHeader(w, false, 0, fresh, LZ_CODE_LENGTHS, base);
        mode = MODE_LZ;
        memcpy(lengths, fresh, sizeof fresh);
        WriteLzTokens(w, lengths, tokens, count);
    }
    PricesFromLengths(lengths, MISSING_PRICE, prices);
    pending.clear();
}

/* Codes [start, stop) with the predictor over channels; the codes wait
   with those before them of as many channels, to be cut into blocks. */
void CompressorState::QueueAudio(uint32_t start, uint32_t stop, uint32_t channels)
{
    FlushLz(w);
    if (!audioCodes.empty() && audioRunChannels != channels)
        FlushAudio(w);
    if (audioCodes.empty()) {
        audioRunChannels = channels;
        audioRunFirst = encodeChannel >= channels ? 0 : encodeChannel;
        encodeChannel = audioRunFirst;
    }
    std::vector<uint8_t> codes;
    EncodeAudio(audio, encodeChannel, channels, buf.data() + start, stop - start, codes);
    audioCodes.insert(audioCodes.end(), codes.begin(), codes.end());
    if (audioCodes.size() >= AUDIO_QUEUE)
        FlushAudio(w);
}

/* Bits of codes under tables fitted to counts, their header included. */
static uint64_t OwnAudioBits(const uint32_t *counts, uint32_t channels, const HeaderBase &base)
{
    uint8_t lengths[MAX_CODE_LENGTHS];
    AudioLengthsFromCounts(counts, channels, lengths);
    uint64_t bits = TableHeaderBits(lengths, channels * AUDIO_SYMBOLS, base) + 8;
    for (uint32_t s = 0; s < channels * AUDIO_SYMBOLS; s++)
        bits += (uint64_t)counts[s] * lengths[s];
    return bits;
}

/* Cuts the queued audio into blocks where new tables pay for their header,
   as LZ blocks are cut, and writes them. */
void CompressorState::FlushAudio(BitWriter &w)
{
    if (audioCodes.empty())
        return;
    uint32_t channels = audioRunChannels, size = channels * AUDIO_SYMBOLS;
    std::vector<size_t> cuts{0};
    std::vector<uint32_t> current(size, 0), piece(size), joined(size);
    uint64_t currentBits = 0;
    uint32_t channel = audioRunFirst;
    for (size_t from = 0; from < audioCodes.size(); from += AUDIO_CHUNK) {
        size_t to = std::min(audioCodes.size(), from + AUDIO_CHUNK);
        std::fill(piece.begin(), piece.end(), 0);
        for (size_t k = from; k < to; k++) {
            piece[channel * AUDIO_SYMBOLS + audioCodes[k]]++;
            if (++channel == channels)
                channel = 0;
        }
        uint64_t pieceBits = OwnAudioBits(piece.data(), channels, base);
        if (from == 0) {
            current = piece;
            currentBits = pieceBits;
            continue;
        }
        for (uint32_t s = 0; s < size; s++)
            joined[s] = current[s] + piece[s];
        uint64_t joinedBits = OwnAudioBits(joined.data(), channels, base);
        if (joinedBits <= currentBits + pieceBits) {
            current.swap(joined);
            currentBits = joinedBits;
        } else {
            cuts.push_back(from);
            current = piece;
            currentBits = pieceBits;
        }
    }
    cuts.push_back(audioCodes.size());
    uint32_t first = audioRunFirst;
    for (size_t b = 0; b + 1 < cuts.size(); b++) {
        WriteAudio(w, audioCodes.data() + cuts[b], cuts[b + 1] - cuts[b], channels, first);
        first = currentChannel;
    }
    audioCodes.clear();
}

void CompressorState::WriteAudio(BitWriter &w, const uint8_t *codes, size_t count, uint32_t channels,
                                 uint32_t first)
{
    std::vector<uint8_t> block(codes, codes + count);
    uint8_t fresh[MAX_CODE_LENGTHS];
    BuildAudioLengths(block, first, channels, fresh);
    bool keep = false;
    if (mode == MODE_AUDIO && channelCount == channels && !headerOpens) {
        /* the same tables again may be cheaper than a new header */
        uint64_t keepBits = 0, renewBits = TableHeaderBits(fresh, channels * AUDIO_SYMBOLS, base);
        uint32_t c = currentChannel;
        for (uint8_t code : block) {
            keepBits += lengths[c * AUDIO_SYMBOLS + code] ? lengths[c * AUDIO_SYMBOLS + code] : (uint32_t)UNCODED_BITS;
            renewBits += fresh[c * AUDIO_SYMBOLS + code];
            if (++c == channels)
                c = 0;
        }
        keep = keepBits <= renewBits;
    }
    if (!keep) {
        SwitchTables(w);
        WriteTableHeader(w, true, channels, fresh, channels * AUDIO_SYMBOLS, base);
        mode = MODE_AUDIO;
        channelCount = channels;
        memcpy(lengths, fresh, channels * AUDIO_SYMBOLS);
        currentChannel = first;
    }
    uint16_t tableCodes[AUDIO_CHANNELS][AUDIO_SYMBOLS];
    for (uint32_t c = 0; c < channels; c++)
        BuildCanonicalCodes(lengths + c * AUDIO_SYMBOLS, AUDIO_SYMBOLS, tableCodes[c]);
    uint32_t c = currentChannel;
    uint64_t from = w.BitCount();
    for (uint8_t code : block) {
        w.Put(tableCodes[c][code], lengths[c * AUDIO_SYMBOLS + code]);
        if (++c == channels)
            c = 0;
    }
    if (encoderStats)
        encoderStats->AudioCodes(lengths, channels, currentChannel, block.data(), block.size(), w.BitCount() - from);
    currentChannel = c;
}

/* After the last symbol the decoder decodes one more when five bytes remain
   (padding of enciphered data, for one): give it a harmless symbol so it never
   takes stray bits for a table switch. */
void CompressorState::WriteTrailer(BitWriter &w)
{
    const uint8_t *table = lengths;
    uint32_t count = MAIN_SYMBOLS;
    uint32_t avoid = SYMBOL_TABLE_SWITCH;
    if (mode == MODE_AUDIO) {
        table = lengths + currentChannel * AUDIO_SYMBOLS;
        count = AUDIO_SYMBOLS;
        avoid = AUDIO_TABLE_SWITCH;
    }
    uint32_t pick = count;
    for (uint32_t s = 0; s < count; s++)
        if (s != avoid && table[s] != 0 && (pick == count || table[s] < table[pick]))
            pick = s;
    uint16_t codes[MAIN_SYMBOLS];
    BuildCanonicalCodes(table, count, codes);
    w.Put(codes[pick], table[pick]);
    if (encoderStats)
        encoderStats->Trailer(table[pick]);
}

void CompressorState::Begin(bool solid, ByteSink &sink, uint64_t sizeHint)
{
    if (!solid || !started)
        ResetStream();
    started = true;
    headerOpens = !solid || mode == MODE_NONE;
    out = &sink;
    at = (uint32_t)buf.size();
    SlideHistory();
    FitFinder(at, at + sizeHint);
}

/* Codes [start, stop) as tokens that wait for their block, or as audio
   where that is smaller. */
void CompressorState::CodeStretch(uint32_t start, uint32_t stop)
{
    RingState before = ring;
    std::vector<Token> tokens;
    ParseSegment(start, stop, tokens);
    if (!settings.sampleAudio && TryAudio(start, stop, tokens)) {
        ring = before;
        QueueAudio(start, stop, audioChannels);
        return;
    }
    FlushAudio(w);
    if (pending.capacity() < FLUSH_TOKENS + SEGMENT)
        pending.reserve(FLUSH_TOKENS + SEGMENT); /* its most, once: no doubling */
    pending.insert(pending.end(), tokens.begin(), tokens.end());
    if (pending.size() >= FLUSH_TOKENS)
        FlushLz(w);
}

/* Whether the predictor codes the first bytes of [start, stop) in a tenth
   fewer bits than a byte code: then the choice between audio and LZ is made
   in small steps, as recordings go from tones to silence to noise. */
bool CompressorState::LooksLikeAudio(uint32_t start, uint32_t stop)
{
    uint32_t size = std::min(stop - start, (uint32_t)AUDIO_SAMPLE);
    if (size < AUDIO_LEAST)
        return false;
    const uint8_t *data = buf.data() + start;
    uint32_t counts[256] = {0};
    for (uint32_t i = 0; i < size; i++)
        counts[data[i]]++;
    uint32_t printable = counts['\t'] + counts['\n'] + counts['\r'];
    for (uint32_t c = ' '; c < 0x7F; c++)
        printable += counts[c];
    if (printable >= size - size / 64)
        return false; /* text: the low bytes of samples are printable a third of the time */
    double enough = EntropyBits(counts, 256) * AUDIO_SAMPLE_GAIN;
    for (uint32_t c : {1u, 2u, 4u})
        if (SampledAudioBits(data, size, c) < enough)
            return true;
    return false;
}

/* Codes the segment [at, stop): the fastest level judges audio from a
   sample, the others by the cost of both codes, in audio steps where the
   segment sounds like audio. */
void CompressorState::CodeSegment(uint32_t stop)
{
    FitFinder(at, buf.size());
    if (settings.sampleAudio && SampleAudio(at, stop)) {
        /* its positions stay out of the finder: matches into audio are rare */
        QueueAudio(at, stop, audioChannels);
    } else if (!settings.sampleAudio && settings.audioStep != 0 && LooksLikeAudio(at, stop)) {
        soundsLikeAudio = true;
        for (uint32_t from = at; from < stop;) {
            uint32_t to = stop - from < settings.audioStep + AUDIO_LEAST ? stop : from + settings.audioStep;
            CodeStretch(from, to);
            from = to;
        }
        soundsLikeAudio = false;
    } else {
        CodeStretch(at, stop);
    }
    at = stop;
    w.Drain(*out);
    SlideHistory();
}

/* A segment is coded once the bytes after it are in: the finder reads a few
   beyond the byte it indexes, and the last segment may be shorter. */
void CompressorState::Write(const uint8_t *data, size_t size)
{
    while (size != 0) {
        size_t room = SEGMENT + LOOKAHEAD + 1 - (buf.size() - at);
        size_t n = size < room ? size : room;
        buf.insert(buf.end(), data, data + n);
        data += n;
        size -= n;
        if (buf.size() - at > SEGMENT + LOOKAHEAD)
            CodeSegment(at + SEGMENT);
    }
}

void CompressorState::End()
{
    while (at < buf.size()) {
        uint32_t end = (uint32_t)buf.size();
        CodeSegment(end - at > SEGMENT ? at + SEGMENT : end);
    }
    FlushLz(w);
    FlushAudio(w);
    if (mode == MODE_NONE || headerOpens) {
        /* an empty entry still opens with tables */
        uint8_t fresh[LZ_CODE_LENGTHS];
        BuildLzLengths(LzFrequencies(), fresh);
        SwitchTables(w);
        WriteTableHeader(w, false, 0, fresh, LZ_CODE_LENGTHS, base);
        mode = MODE_LZ;
        memcpy(lengths, fresh, sizeof fresh);
    }
    WriteTrailer(w);
    if (encoderStats)
        encoderStats->EntryEnd(w.BitCount());
    std::vector<uint8_t> last = w.Finish();
    out->Put(last.data(), last.size());
    out = nullptr;
}

Compressor::Compressor(int level, bool solidStream) : state(new CompressorState(level, solidStream)) {}

Compressor::~Compressor() = default;

void Compressor::Begin(bool solid, ByteSink &out, uint64_t sizeHint)
{
    state->Begin(solid, out, sizeHint);
}

void Compressor::Write(const uint8_t *data, size_t size)
{
    state->Write(data, size);
}

void Compressor::End()
{
    state->End();
}

std::vector<uint8_t> Compressor::Compress(const uint8_t *data, size_t size, bool solid)
{
    MemorySink sink;
    Begin(solid, sink, size);
    Write(data, size);
    End();
    return std::move(sink.bytes);
}

} // namespace qel
