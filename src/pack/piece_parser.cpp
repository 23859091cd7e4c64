#include "pack/piece_parser.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qel {

namespace {

enum : uint32_t {
    AUDIO_SAMPLE = 16 * 1024, /* bytes the fastest level judges a segment by */
    AUDIO_WARM = 32 * 1024,   /* history the predictor's estimate learns from */
    MISSING_PRICE = 14,
    AUDIO_LEAST = 4096,       /* shorter segments are not worth an audio header */
    AUDIO_CHANNELS = 4,       /* the most channels an audio block interleaves */
    AUDIO_MARGIN = 32,        /* audio must beat LZ by 1/32 of its bits */
    REPEAT_SHARE = 32,        /* audio repeats in at most 1/32 of its 4-byte strings */
    PRICE_TOKENS = 1 << 18,   /* tokens after which the prices are made again */
    PRICE_LEAST = 2000,       /* and at an entry's end, when it had this many */
    AUDIO_DEPTH_SHARE = 32,   /* of the match search in segments that sound like audio: one node */
    RAW_LEAST = 4096,         /* shorter stretches are left to the parse */
    RAW_SAMPLE = 16 * 1024,   /* bytes searched for repeated strings */
    RAW_BLOCK = 16 * 1024,    /* a segment is judged in blocks of this */
    RAW_REPEAT_SHARE = 256,   /* data that does not pack repeats in fewer of its 4-byte strings */
    RAW_AUDIO_SAMPLE = 4096,  /* bytes the predictor is tried on */
    HISTORY_BLOCK = 64 * 1024, /* history is indexed, or left out for not packing, in blocks of this */
    REPEAT_LEAST = 32,        /* the shortest repeat taken in data that does not pack */
    REPEAT_PIECE = 250,       /* and the longest match it is coded with */
    REPEAT_LONG = 256,        /* the shortest repeat of it taken among bytes that pack */
};
/* Bits per byte below which a byte code already does well: not audio. */
constexpr double AUDIO_PLAIN_BITS = 6.0;
/* What the predictor must save against a byte code: a tenth. */
constexpr double AUDIO_SAMPLE_GAIN = 0.9;
/* Bits per byte from which a byte code saves too little to parse for. */
constexpr double RAW_BITS = 7.95;

/* Bits of an ideal code for symbols with these counts. */
double EntropyBits(const uint32_t *counts, uint32_t symbols)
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
uint32_t RepeatedStrings(const uint8_t *data, uint32_t size)
{
    enum { HASH_BITS = 12 };
    uint16_t seen[1u << HASH_BITS] = {0}; /* position + 1, sizes up to 64 KiB */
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

/* Bits of an ideal code of the predictor's codes of data over channels,
   from the predictor state given (which is left as it was). */
double PredictedBits(const AudioState &state, uint32_t first, const uint8_t *data, uint32_t size, uint32_t channels)
{
    AudioState copy = state;
    uint32_t counts[AUDIO_CHANNELS * 256] = {0};
    uint32_t channel = first >= channels ? 0 : first;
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

} // namespace

/* Bytes spread over all 256 values, with hardly a repeated string. */
static bool LooksRandom(const uint8_t *data, uint32_t size)
{
    if (size < RAW_LEAST)
        return false;
    uint32_t counts[256] = {0};
    for (uint32_t i = 0; i < size; i++)
        counts[data[i]]++;
    if (EntropyBits(counts, 256) < RAW_BITS * size)
        return false;
    uint32_t sample = std::min(size, (uint32_t)RAW_SAMPLE);
    return RepeatedStrings(data, sample) <= sample / RAW_REPEAT_SHARE;
}

/* Whether the predictor shrinks the first bytes of data: noise-like
   recordings look random, and it still finds their slow part. */
static bool PredictorHelps(const uint8_t *data, uint32_t size)
{
    uint32_t sample = std::min(size, (uint32_t)RAW_AUDIO_SAMPLE);
    uint32_t sampleCounts[256] = {0};
    for (uint32_t i = 0; i < sample; i++)
        sampleCounts[data[i]]++;
    double enough = EntropyBits(sampleCounts, 256) * AUDIO_SAMPLE_GAIN;
    AudioState fresh;
    fresh.Reset();
    for (uint32_t c : {1u, 2u, 4u})
        if (PredictedBits(fresh, 0, data, sample, c) < enough)
            return true;
    return false;
}

bool PacksNothing(const uint8_t *data, uint32_t size)
{
    return LooksRandom(data, size) && !PredictorHelps(data, size);
}

/* Indexes buf[from, to) for matches, leaving out the blocks that do not
   pack: a match into them is rare, and indexing them costs as much as
   parsing them would. */
void PieceParser::IndexHistory(const uint8_t *buf, uint32_t from, uint32_t to)
{
    for (uint32_t block = from; block < to; block += HISTORY_BLOCK) {
        uint32_t stop = to - block > HISTORY_BLOCK ? block + HISTORY_BLOCK : to;
        if (PacksNothing(buf + block, stop - block)) {
            sawRaw = true;
            continue;
        }
        for (uint32_t pos = block; pos < stop; pos++)
            finder.Insert(buf, pos, to);
    }
}

/* Grows the finder's tables and the sparse index when the piece outgrows
   them (or will, by expectedEnd), indexing the bytes from the history's
   start to oldEnd again. */
void PieceParser::FitFinder(const uint8_t *buf, uint32_t oldEnd, uint32_t expectedEnd)
{
    uint32_t bits = 12;
    while (bits < CHAIN_BITS && (1ull << bits) <= expectedEnd - base)
        bits++;
    if (bits <= finder.ChainBits())
        return;
    /* the optimal parse wants the longest matches: binary trees */
    finder.Reset(std::min(settings.hashBits, bits), bits, settings.fastFinder, settings.optimal);
    IndexHistory(buf, base, oldEnd);
    repeats.Reset(bits - 3);
    repeats.Add(buf, base, oldEnd, oldEnd);
}

void PieceParser::StartPiece(const uint8_t *buf, uint32_t historyStart, uint32_t pieceStart)
{
    base = historyStart;
    finder.Forget();
    ring = RingState();
    DefaultPrices(prices);
    pricesMade = false;
    seen = LzFrequencies();
    seenTokens = 0;
    audio.Reset();
    encodeChannel = 0;
    last = LAST_NONE;
    lastChannels = 0;
    sampledChannels = 0;
    sawRaw = false;
    FitFinder(buf, pieceStart, pieceStart);
    WarmAudio(buf, historyStart, pieceStart);
}

/*
 * When the history ends in sound, the estimate of the predictor's state
 * starts from its last bytes, as the coder's has (else the first segments
 * of the piece would be judged by a predictor that has learnt nothing).
 */
void PieceParser::WarmAudio(const uint8_t *buf, uint32_t historyStart, uint32_t pieceStart)
{
    uint32_t size = std::min(pieceStart - historyStart, (uint32_t)AUDIO_WARM);
    if (size < AUDIO_LEAST)
        return;
    const uint8_t *tail = buf + pieceStart - size;
    uint32_t counts[256] = {0};
    for (uint32_t i = 0; i < size; i++)
        counts[tail[i]]++;
    double plain = EntropyBits(counts, 256);
    if (plain < AUDIO_PLAIN_BITS * size)
        return;
    double best = plain * AUDIO_SAMPLE_GAIN;
    uint32_t channels = 0;
    for (uint32_t c = 1; c <= AUDIO_CHANNELS; c++) {
        double bits = SampledAudioBits(tail, size, c);
        if (bits < best) {
            best = bits;
            channels = c;
        }
    }
    if (channels == 0)
        return;
    size -= size % channels; /* the piece starts on channel 0 */
    EncodeAudio(audio, encodeChannel, channels, buf + pieceStart - size, size, scratch);
    sampledChannels = channels;
    last = LAST_AUDIO;
    lastChannels = channels;
}

void PieceParser::Rebase(uint32_t shift)
{
    finder.Rebase(shift);
    repeats.Rebase(shift);
    base -= shift;
}

/*
 * Prices for the parse from the tokens seen (at the smaller levels, the
 * older ones counting half at each renewal): every symbol gets a price, as
 * the covering tables a solid stream's coder ends its entries with would
 * give it.
 */
void PieceParser::UpdatePrices()
{
    if (seenTokens == 0)
        return;
    LzFrequencies every = seen;
    for (uint32_t &count : every.counts)
        count += count == 0;
    uint8_t lengths[LZ_CODE_LENGTHS];
    BuildLzLengths(every, lengths);
    PricesFromLengths(lengths, MISSING_PRICE, prices);
    pricesMade = true;
    if (settings.priceMemory)
        for (uint32_t &count : seen.counts)
            count = (count + 1) / 2;
    else
        seen = LzFrequencies();
    seenTokens = 0;
}

void PieceParser::ParseStretch(const uint8_t *buf, uint32_t start, uint32_t stop, uint32_t end,
                               std::vector<Token> &tokens)
{
    ParseInput in = {buf, start, stop, end};
    ParseSettings parse = settings.parse;
    if (soundsLikeAudio) /* LZ rarely wins there, and then by silence or repeats a short search finds */
        parse.depth = std::max(parse.depth / AUDIO_DEPTH_SHARE, 1u);
    if (!settings.optimal) {
        ParseFast(in, finder, parse, prices, ring, tokens);
        return;
    }
    MatchTable &table = matchTable;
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
bool PieceParser::TryAudio(const uint8_t *buf, uint32_t start, uint32_t stop, const std::vector<Token> &tokens)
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
    HeaderBase none;
    uint64_t lzBits = LzBodyBits(f, l) + (last == LAST_LZ ? 0 : TableHeaderBits(l, LZ_CODE_LENGTHS, none));
    if (lzBits < (uint64_t)settings.audioFrom * size)
        return false;
    uint64_t best = lzBits - lzBits / AUDIO_MARGIN;
    audioChannels = 0;
    for (uint32_t c = 1; c <= AUDIO_CHANNELS; c++) {
        /* audio after audio of as many channels may share its tables */
        bool goesOn = last == LAST_AUDIO && lastChannels == c;
        uint64_t bits = AudioBlockBits(audio, encodeChannel, c, buf + start, size, !goesOn);
        if (bits < best) {
            best = bits;
            audioChannels = c;
        }
    }
    return audioChannels != 0;
}

double PieceParser::SampledAudioBits(const uint8_t *data, uint32_t size, uint32_t channels)
{
    return PredictedBits(audio, encodeChannel, data, size, channels);
}

/*
 * For the fastest level: whether [start, stop) is audio, judged on its first
 * bytes without a parse. Bytes that a byte code alone cannot shrink much
 * (6 bits or more each), that hardly repeat (so LZ finds little) and whose
 * predictor codes need a tenth less are taken for audio. Sets audioChannels.
 */
bool PieceParser::SampleAudio(const uint8_t *buf, uint32_t start, uint32_t stop)
{
    uint32_t size = std::min(stop - start, (uint32_t)AUDIO_SAMPLE);
    audioChannels = 0;
    if (stop - start < AUDIO_LEAST)
        return false;
    const uint8_t *data = buf + start;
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

/* Whether the predictor codes the first bytes of [start, stop) in a tenth
   fewer bits than a byte code: then the choice between audio and LZ is made
   in small steps, as recordings go from tones to silence to noise. */
bool PieceParser::LooksLikeAudio(const uint8_t *buf, uint32_t start, uint32_t stop)
{
    uint32_t size = std::min(stop - start, (uint32_t)AUDIO_SAMPLE);
    if (size < AUDIO_LEAST)
        return false;
    const uint8_t *data = buf + start;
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

/* [start, stop) goes to the predictor over channels; the estimate of the
   coder's audio state follows it. */
void PieceParser::AddAudio(const uint8_t *buf, uint32_t start, uint32_t stop, uint32_t channels,
                           StreamPlan &plan)
{
    if (last == LAST_LZ)
        UpdatePrices();
    if (encodeChannel >= channels)
        encodeChannel = 0;
    EncodeAudio(audio, encodeChannel, channels, buf + start, stop - start, scratch);
    plan.stretches.push_back({STRETCH_AUDIO, (uint8_t)channels, start, stop, 0, 0});
    last = LAST_AUDIO;
    lastChannels = channels;
}

void PieceParser::AddTokens(const uint8_t *, uint32_t start, uint32_t stop, const std::vector<Token> &tokens,
                            StreamPlan &plan)
{
    uint32_t first = (uint32_t)plan.tokens.size();
    /* a piece's tokens grow by a quarter at a time, not double */
    if (plan.tokens.size() + tokens.size() > plan.tokens.capacity())
        plan.tokens.reserve(plan.tokens.size() + plan.tokens.size() / 4 + tokens.size() + 1024);
    plan.tokens.insert(plan.tokens.end(), tokens.begin(), tokens.end());
    plan.stretches.push_back({STRETCH_LZ, 0, start, stop, first, (uint32_t)plan.tokens.size()});
    for (const Token &t : tokens)
        seen.Add(t);
    seenTokens += (uint32_t)tokens.size();
    last = LAST_LZ;
    /* the first prices of a piece are guesses: they are made from its own
       tokens as soon as there are enough */
    if (seenTokens >= PRICE_TOKENS || (!pricesMade && seenTokens >= PRICE_LEAST))
        UpdatePrices();
}

/* A match of length at distance as tokens of at most REPEAT_PIECE bytes
   (the first of a new distance, the others again the most recent); bytes
   are its bytes, for what no code can express. */
void PieceParser::AddMatch(uint32_t length, uint32_t distance, const uint8_t *bytes, std::vector<Token> &tokens)
{
    while (length != 0) {
        uint32_t n = length;
        if (n > REPEAT_PIECE)
            n = length - REPEAT_PIECE < REPEAT_LEAST ? length - REPEAT_LEAST : REPEAT_PIECE;
        Token token;
        uint32_t price;
        if (BestMatchToken(prices, ring, n, distance, token, price)) {
            tokens.push_back(token);
            ring.Push(distance, n);
        } else {
            for (uint32_t k = 0; k < n; k++)
                tokens.push_back({bytes[k], 1, 0});
        }
        bytes += n;
        length -= n;
    }
}

/* Data that does not pack may still repeat earlier bytes, which the finder
   does not hold: the repeats the sparse index finds in [start, stop) become
   matches (the last one running on up to limit), the rest literals. Returns
   where they end, or start when there are none. */
uint32_t PieceParser::AddRepeats(const uint8_t *buf, uint32_t start, uint32_t stop, uint32_t limit,
                                 StreamPlan &plan)
{
    std::vector<Token> tokens;
    Match match;
    uint32_t at;
    uint32_t cursor = start;
    while (cursor < stop) {
        if (!repeats.Find(buf, base, cursor, cursor, stop, limit, REPEAT_LEAST, match, at)) {
            if (tokens.empty())
                return start;
            at = stop;
            match.length = 0;
        }
        for (uint32_t pos = cursor; pos < at; pos++)
            tokens.push_back({buf[pos], 1, 0});
        AddMatch(match.length, match.distance, buf + at, tokens);
        cursor = at + match.length;
    }
    AddTokens(buf, start, cursor, tokens, plan);
    return cursor;
}

/* Parses [start, stop) into tokens, or takes it for audio where that is smaller. */
void PieceParser::CodeStretch(const uint8_t *buf, uint32_t start, uint32_t stop, uint32_t end, StreamPlan &plan)
{
    RingState before = ring;
    std::vector<Token> &tokens = stretchTokens;
    tokens.clear();
    ParseStretch(buf, start, stop, end, tokens);
    if (!settings.sampleAudio && TryAudio(buf, start, stop, tokens)) {
        ring = before;
        AddAudio(buf, start, stop, audioChannels, plan);
        return;
    }
    AddTokens(buf, start, stop, tokens, plan);
}

/* Bytes that do not pack: their repeats of earlier bytes, or literals.
   Returns where they end (a repeat may run on up to limit). */
uint32_t PieceParser::AddRaw(const uint8_t *buf, uint32_t start, uint32_t stop, uint32_t limit, StreamPlan &plan)
{
    sawRaw = true;
    uint32_t end = AddRepeats(buf, start, stop, limit, plan);
    if (end != start)
        return end;
    if (last == LAST_LZ)
        UpdatePrices();
    plan.stretches.push_back({STRETCH_RAW, 0, start, stop, 0, 0});
    last = LAST_RAW;
    return stop;
}

/* The fastest level judges audio from a sample, the others by the cost of
   both codes, in audio steps where the stretch sounds like audio. */
void PieceParser::ParseRun(const uint8_t *buf, uint32_t start, uint32_t stop, uint32_t end, StreamPlan &plan)
{
    if (settings.sampleAudio && SampleAudio(buf, start, stop)) {
        /* its positions stay out of the finder: matches into audio are rare */
        AddAudio(buf, start, stop, audioChannels, plan);
    } else if (!settings.sampleAudio && settings.audioStep != 0 && LooksLikeAudio(buf, start, stop)) {
        soundsLikeAudio = true;
        for (uint32_t from = start; from < stop;) {
            uint32_t to = stop - from < settings.audioStep + AUDIO_LEAST ? stop : from + settings.audioStep;
            CodeStretch(buf, from, to, end, plan);
            from = to;
        }
        soundsLikeAudio = false;
    } else {
        CodeStretch(buf, start, stop, end, plan);
    }
}

/*
 * The segment is judged in blocks: runs of blocks that do not pack become
 * literals (or repeats), without a parse and out of the finder; the rest is
 * parsed. A repeat of such data may begin before its run and end after it,
 * in blocks that also hold other bytes: the run before it ends where the
 * repeat begins, and the repeat runs on into the run after it.
 */
void PieceParser::ParseSegment(const uint8_t *buf, uint32_t start, uint32_t stop, uint32_t end, uint32_t partEnd,
                               StreamPlan &plan)
{
    FitFinder(buf, start, partEnd);
    struct Run {
        uint32_t to;
        bool raw;
    };
    std::vector<Run> runs;
    for (uint32_t at = start; at < stop;) {
        uint32_t next = stop - at > RAW_BLOCK ? at + RAW_BLOCK : stop;
        bool random = LooksRandom(buf + at, next - at);
        if (!runs.empty() && runs.back().raw == random)
            runs.back().to = next;
        else
            runs.push_back({next, random});
        at = next;
    }
    uint32_t pos = start;
    for (size_t k = 0; k < runs.size(); k++) {
        if (runs[k].to <= pos)
            continue;
        bool raw = runs[k].raw && !PredictorHelps(buf + pos, runs[k].to - pos);
        if (raw) {
            pos = AddRaw(buf, pos, runs[k].to, stop, plan);
            continue;
        }
        uint32_t to = runs[k].to;
        Match match;
        uint32_t at;
        if (k + 1 < runs.size() && runs[k + 1].raw &&
            repeats.Find(buf, base, pos, to, runs[k + 1].to, runs[k + 1].to, REPEAT_LEAST, match, at) && at < to)
            to = at;
        /* where such data came before, a long repeat of it is found here only */
        while (sawRaw && pos < to && repeats.Find(buf, base, pos, pos, to, stop, REPEAT_LONG, match, at)) {
            if (at > pos)
                ParseRun(buf, pos, at, end, plan);
            std::vector<Token> tokens;
            AddMatch(match.length, match.distance, buf + at, tokens);
            AddTokens(buf, at, at + match.length, tokens, plan);
            pos = at + match.length;
        }
        if (to > pos)
            ParseRun(buf, pos, to, end, plan);
        pos = std::max(pos, to);
    }
    repeats.Add(buf, start, stop, end);
}

void PieceParser::EndEntry(StreamPlan &plan)
{
    /* a small entry's tokens alone would price the next one poorly */
    if (seenTokens >= PRICE_LEAST)
        UpdatePrices();
    plan.stretches.push_back({STRETCH_END, 0, 0, 0, 0, 0});
}

} // namespace qel
