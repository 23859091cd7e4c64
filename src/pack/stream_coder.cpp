#include "pack/stream_coder.h"

#include <algorithm>
#include <cstring>

#include "pack/encoder_stats.h"
#include "pack/huffman_builder.h"
#include "pack/level_settings.h"

namespace qel {

namespace {

enum : uint32_t {
    COVER_ALLOWANCE = 400,  /* bits: about what a small block's own table header costs */
    UNCODED_BITS = 1000,    /* price of a code the kept tables lack: never keep them */
    FLUSH_TOKENS = 1 << 18, /* tokens waiting for their blocks: then they are written */
    AUDIO_QUEUE = 1 << 21,  /* audio codes waiting for their blocks: then they are written */
    AUDIO_CHUNK = 8 * 1024, /* audio codes per step of the choice of block boundaries */
};

/* Bits of codes under tables fitted to counts, their header included. */
uint64_t OwnAudioBits(const uint32_t *counts, uint32_t channels, const HeaderBase &base)
{
    uint8_t lengths[MAX_CODE_LENGTHS];
    AudioLengthsFromCounts(counts, channels, lengths);
    uint64_t bits = TableHeaderBits(lengths, channels * AUDIO_SYMBOLS, base) + 8;
    for (uint32_t s = 0; s < channels * AUDIO_SYMBOLS; s++)
        bits += (uint64_t)counts[s] * lengths[s];
    return bits;
}

} // namespace

void StreamCoder::ResetStream()
{
    audio.Reset();
    currentChannel = 0;
    encodeChannel = 0;
    mode = MODE_NONE;
    channelCount = 1;
    memset(lengths, 0, sizeof lengths);
    base = HeaderBase();
}

void StreamCoder::Begin(bool solid, ByteSink &sink)
{
    if (!solid || !started)
        ResetStream();
    started = true;
    headerOpens = !solid || mode == MODE_NONE;
    out = &sink;
}

void StreamCoder::Code(const Stretch &s, const uint8_t *data, const Token *tokens)
{
    switch (s.kind) {
    case STRETCH_LZ:
        FlushAudio();
        if (pending.size() + (s.tokenStop - s.tokenStart) > pending.capacity() && pending.capacity() < FLUSH_TOKENS)
            pending.reserve(pending.capacity() < SEGMENT ? SEGMENT : FLUSH_TOKENS + SEGMENT); /* no doubling past it */
        pending.insert(pending.end(), tokens + s.tokenStart, tokens + s.tokenStop);
        if (pending.size() >= FLUSH_TOKENS)
            FlushLz();
        break;
    case STRETCH_AUDIO:
        QueueAudio(data + s.start, s.stop - s.start, s.channels);
        break;
    case STRETCH_RAW:
        FlushLz();
        FlushAudio();
        WriteRaw(data + s.start, s.stop - s.start);
        break;
    case STRETCH_END:
        break;
    }
    w.Drain(*out);
}

/* The code that makes the decoder read a new header, unless this header
   opens a non-solid entry. */
void StreamCoder::SwitchTables()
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
void StreamCoder::CoverEverySymbol(const LzFrequencies &f, uint8_t *fresh)
{
    LzFrequencies every = f;
    for (uint32_t s = 0; s < LZ_CODE_LENGTHS; s++)
        if (every.counts[s] == 0)
            every.counts[s] = 1;
    uint8_t covering[LZ_CODE_LENGTHS];
    BuildLzLengths(every, covering);
    uint64_t own = LzBodyBits(f, fresh) + TableHeaderBits(fresh, LZ_CODE_LENGTHS, base);
    uint64_t cover = LzBodyBits(f, covering) + TableHeaderBits(covering, LZ_CODE_LENGTHS, base);
    if (cover <= own + COVER_ALLOWANCE)
        memcpy(fresh, covering, sizeof covering);
}

/* Writes the waiting tokens as blocks, cut where new tables pay off; the
   first keeps the tables in force when they code it as well. */
void StreamCoder::FlushLz()
{
    if (pending.empty())
        return;
    std::vector<size_t> cuts = SplitLzBlocks(pending.data(), pending.size(), base);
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
        SwitchTables();
        WriteTableHeader(w, false, 0, fresh, LZ_CODE_LENGTHS, base);
        mode = MODE_LZ;
        memcpy(lengths, fresh, sizeof fresh);
        WriteLzTokens(w, lengths, tokens, count);
    }
    pending.clear();
}

/*
 * Bytes that do not pack, as literals of an LZ block: with tables made from
 * their byte counts (or the tables in force, when those code them as well),
 * which save what a byte code can and cost about 8 bits a byte otherwise.
 */
void StreamCoder::WriteRaw(const uint8_t *data, uint32_t size)
{
    LzFrequencies f;
    for (uint32_t i = 0; i < size; i++)
        f.counts[data[i]]++;
    uint8_t fresh[LZ_CODE_LENGTHS];
    BuildLzLengths(f, fresh);
    bool keep = false;
    if (mode == MODE_LZ && !headerOpens)
        keep = LzBodyBits(f, lengths) <=
               LzBodyBits(f, fresh) + TableHeaderBits(fresh, LZ_CODE_LENGTHS, base) + lengths[SYMBOL_TABLE_SWITCH];
    if (!keep) {
        SwitchTables();
        WriteTableHeader(w, false, 0, fresh, LZ_CODE_LENGTHS, base);
        mode = MODE_LZ;
        memcpy(lengths, fresh, sizeof fresh);
    }
    uint16_t codes[MAIN_SYMBOLS];
    BuildCanonicalCodes(lengths, MAIN_SYMBOLS, codes);
    uint64_t from = w.BitCount();
    for (uint32_t i = 0; i < size; i++)
        w.Put(codes[data[i]], lengths[data[i]]);
    if (encoderStats) {
        std::vector<Token> literals(size);
        for (uint32_t i = 0; i < size; i++)
            literals[i] = {data[i], 1, 0};
        encoderStats->LzTokens(lengths, literals.data(), size, w.BitCount() - from);
    }
}

/* Codes size bytes at data with the predictor over channels; the codes wait
   with those before them of as many channels, to be cut into blocks. */
void StreamCoder::QueueAudio(const uint8_t *data, uint32_t size, uint32_t channels)
{
    FlushLz();
    if (!audioCodes.empty() && audioRunChannels != channels)
        FlushAudio();
    if (audioCodes.empty()) {
        audioRunChannels = channels;
        audioRunFirst = encodeChannel >= channels ? 0 : encodeChannel;
        encodeChannel = audioRunFirst;
    }
    EncodeAudio(audio, encodeChannel, channels, data, size, codesScratch);
    audioCodes.insert(audioCodes.end(), codesScratch.begin(), codesScratch.end());
    if (audioCodes.size() >= AUDIO_QUEUE)
        FlushAudio();
}

/* Cuts the queued audio into blocks where new tables pay for their header,
   as LZ blocks are cut, and writes them. */
void StreamCoder::FlushAudio()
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
        WriteAudio(audioCodes.data() + cuts[b], cuts[b + 1] - cuts[b], channels, first);
        first = currentChannel;
    }
    audioCodes.clear();
}

void StreamCoder::WriteAudio(const uint8_t *codes, size_t count, uint32_t channels, uint32_t first)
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
        SwitchTables();
        WriteTableHeader(w, true, channels, fresh, channels * AUDIO_SYMBOLS, base);
        mode = MODE_AUDIO;
        channelCount = channels;
        memcpy(lengths, fresh, channels * AUDIO_SYMBOLS);
        currentChannel = first;
    }
    uint16_t tableCodes[4][AUDIO_SYMBOLS];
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
void StreamCoder::WriteTrailer()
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

void StreamCoder::End()
{
    FlushLz();
    FlushAudio();
    if (mode == MODE_NONE || headerOpens) {
        /* an empty entry still opens with tables */
        uint8_t fresh[LZ_CODE_LENGTHS];
        BuildLzLengths(LzFrequencies(), fresh);
        SwitchTables();
        WriteTableHeader(w, false, 0, fresh, LZ_CODE_LENGTHS, base);
        mode = MODE_LZ;
        memcpy(lengths, fresh, sizeof fresh);
    }
    WriteTrailer();
    if (encoderStats)
        encoderStats->EntryEnd(w.BitCount());
    std::vector<uint8_t> last = w.Finish();
    out->Put(last.data(), last.size());
    out = nullptr;
}

} // namespace qel
