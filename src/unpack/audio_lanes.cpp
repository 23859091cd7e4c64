#include "unpack/audio_lanes.h"

#include "unpack/audio.h"
#include "unpack/decoder_state.h"
#include "unpack/huffman.h"

#if defined(__SSE2__)
#include <emmintrin.h>

enum {
    LANE_DELTA_LIMIT = 255, /* |delta1..4| a stream can reach is below 384 */
};

/*
 * One channel in lane form. history holds (delta1, .., delta4, -delta1, ..,
 * -delta4) as of the channel's last byte; sums lanes 0..3 collect error
 * terms 1, 3, 5, 7 and lanes 4..7 terms 2, 4, 6, 8; crossSums lanes 0 and 1
 * collect terms 9 and 10 and lane 4 term 0 (the other lanes repeat those and
 * are never read).
 */
struct LaneChannel {
    __m128i history;
    __m128i weights;     /* weight1, .., weight4, 0, 0, 0, 0 */
    __m128i sums;
    __m128i crossSums;
    int32_t weight5;
    int32_t prevDelta;
    int32_t lastValue;
    uint32_t untilAdapt; /* bytes up to and with the next adaptation */
    int sumsInLanes;     /* the record's sums are 0: the lanes hold them whole */
    AudioChannel *record;
};

/* By code: its signed value times 8 in every lane. */
static __m128i codeLanes[256];
/* By delta's low byte: (delta, -delta, delta, -delta, 0, 0, 0, 0). */
static __m128i deltaLanes[256];
/* By delta's low byte: (delta, delta, 0, 0, -delta, -delta, 0, 0). */
static __m128i shiftLanes[256];
/* The signs that turn the shifted history's delta1 into -delta1. */
static const int16_t shiftSigns[8] __attribute__((aligned(16))) = {1, -1, 1, 1, 1, -1, 1, 1};
static int lanesReady;

static void MakeLaneTables()
{
    for (int i = 0; i < 256; i++) {
        int16_t d = (int16_t)((int8_t)(uint8_t)i * 8);
        int16_t p = (int16_t)(int8_t)(uint8_t)i;
        codeLanes[i] = _mm_set1_epi16(d);
        deltaLanes[i] = _mm_setr_epi16(p, (int16_t)-p, p, (int16_t)-p, 0, 0, 0, 0);
        shiftLanes[i] = _mm_setr_epi16(p, p, 0, 0, (int16_t)-p, (int16_t)-p, 0, 0);
    }
    lanesReady = 1;
}

static int Within(int32_t v, int32_t limit)
{
    return v >= -limit && v <= limit;
}

static int IsDelta(int32_t v)
{
    return v >= -128 && v <= 127;
}

/*
 * Whether every delta fits the lanes (well-formed streams keep them far
 * inside). The weights need no check: the lanes keep their low 16 bits,
 * and a byte depends only on the sum's low 11 bits.
 */
static int LanesFit(int32_t cross)
{
    if (!IsDelta(cross))
        return 0;
    for (uint32_t i = 0; i < decoder.channelCount && i < 4; i++) {
        const AudioChannel *c = &decoder.audioChannels[i];
        if (!IsDelta(c->prevDelta) || !Within(c->delta1, LANE_DELTA_LIMIT) ||
            !Within(c->delta2, LANE_DELTA_LIMIT) || !Within(c->delta3, LANE_DELTA_LIMIT) ||
            !Within(c->delta4, LANE_DELTA_LIMIT))
            return 0;
    }
    return 1;
}

static void LoadWeights(LaneChannel *l, const AudioChannel *c)
{
    l->weights = _mm_setr_epi16((int16_t)c->weight1, (int16_t)c->weight2, (int16_t)c->weight3,
                                (int16_t)c->weight4, 0, 0, 0, 0);
    l->weight5 = c->weight5;
}

static void LoadLanes(LaneChannel *l, AudioChannel *c)
{
    l->history = _mm_setr_epi16((int16_t)c->delta1, (int16_t)c->delta2, (int16_t)c->delta3,
                                (int16_t)c->delta4, (int16_t)-c->delta1, (int16_t)-c->delta2,
                                (int16_t)-c->delta3, (int16_t)-c->delta4);
    LoadWeights(l, c);
    l->sums = _mm_setzero_si128();
    l->crossSums = _mm_setzero_si128();
    l->prevDelta = c->prevDelta;
    l->lastValue = c->lastValue;
    l->untilAdapt = ADAPT_PERIOD_MASK + 1 - (c->channelBytes & ADAPT_PERIOD_MASK);
    l->sumsInLanes = 0;
    l->record = c;
}

/* Adds the lanes' error terms to the record's sums and clears the lanes. */
static void FlushSums(LaneChannel *l)
{
    uint16_t sums[8], cross[8];
    _mm_storeu_si128((__m128i *)sums, l->sums);
    _mm_storeu_si128((__m128i *)cross, l->crossSums);
    uint32_t *errorSum = l->record->errorSum;
    for (int i = 0; i < 4; i++) {
        errorSum[2 * i + 1] += sums[i];
        errorSum[2 * i + 2] += sums[i + 4];
    }
    errorSum[9] += cross[0];
    errorSum[10] += cross[1];
    errorSum[0] += cross[4];
    l->sums = _mm_setzero_si128();
    l->crossSums = _mm_setzero_si128();
}

/* Writes the lanes back to the record, which gained bytes bytes. */
static void StoreLanes(LaneChannel *l, uint32_t bytes)
{
    FlushSums(l);
    AudioChannel *c = l->record;
    int16_t history[8];
    _mm_storeu_si128((__m128i *)history, l->history);
    c->delta1 = history[0];
    c->delta2 = history[1];
    c->delta3 = history[2];
    c->delta4 = history[3];
    c->prevDelta = l->prevDelta;
    c->lastValue = l->lastValue;
    c->channelBytes += bytes;
}

/*
 * AdaptWeights where the lanes hold the sums whole: the eleven sums in
 * candidate order as 16-bit lanes, their least found at once, and the
 * lowest candidate index holding it wins.
 */
static void AdaptFromLanes(LaneChannel *l)
{
    /* own: candidates 1..8; cross: 0, 9, 9, 10 (lanes 4, 0, 0, 1 of crossSums) */
    __m128i own = _mm_unpacklo_epi16(l->sums, _mm_srli_si128(l->sums, 8));
    __m128i cross = _mm_shufflelo_epi16(l->crossSums, 0x40); /* lanes 0, 0, 0, 1 */
    cross = _mm_insert_epi16(cross, _mm_extract_epi16(l->crossSums, 4), 0);
    /* unsigned least through a signed minimum of the biased values */
    __m128i bias = _mm_set1_epi16((short)0x8000);
    __m128i a = _mm_xor_si128(own, bias);
    __m128i b = _mm_xor_si128(_mm_unpacklo_epi64(cross, cross), bias);
    __m128i least = _mm_min_epi16(a, b);
    least = _mm_min_epi16(least, _mm_shuffle_epi32(least, 0x4E));
    least = _mm_min_epi16(least, _mm_shuffle_epi32(least, 0xB1));
    least = _mm_min_epi16(least, _mm_shufflelo_epi16(least, 0xB1));
    least = _mm_shuffle_epi32(_mm_shufflelo_epi16(least, 0), 0);
    /* bit 2k of ownHits: candidate k + 1; crossHits bits 0, 4, 6: 0, 9, 10 */
    uint32_t ownHits = (uint32_t)_mm_movemask_epi8(_mm_cmpeq_epi16(a, least)) & 0x5555;
    uint32_t crossHits = (uint32_t)_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_xor_si128(cross, bias), least));
    uint32_t best;
    if (crossHits & 1)
        best = 0;
    else if (ownHits)
        best = 1 + (uint32_t)__builtin_ctz(ownHits) / 2;
    else
        best = (crossHits & 0x10) ? 9 : 10;
    l->sums = _mm_setzero_si128();
    l->crossSums = _mm_setzero_si128();
    if (best == 0)
        return;
    ChangeWeight(l->record, best);
    LoadWeights(l, l->record);
}

/* The first adaptation of a run adds the record's sums, which clears them. */
static __attribute__((noinline)) void AdaptLanes(LaneChannel *l)
{
    if (l->sumsInLanes) {
        AdaptFromLanes(l);
    } else {
        FlushSums(l);
        AdaptWeights(l->record);
        LoadWeights(l, l->record);
        l->sumsInLanes = 1;
    }
    l->untilAdapt = ADAPT_PERIOD_MASK + 1;
}

static inline __m128i Magnitudes(__m128i v)
{
    return _mm_max_epi16(v, _mm_sub_epi16(_mm_setzero_si128(), v));
}

/* What a run keeps in registers. */
struct LaneRun {
    BitWindow bits;
    uint8_t *to;
    uint8_t *end; /* where the run stops */
    int32_t cross; /* crossDelta */
    uint32_t symbol;
};

/*
 * PredictChannelByte on the lanes. The weighted cross delta stays scalar:
 * it links every byte to the one before, so its path to the next delta is
 * kept short (the lanes only link the bytes of one channel).
 */
static inline uint8_t LaneByte(LaneChannel *l, LaneRun *r, uint32_t code)
{
    /* each half one lane up: (0, d1, d2, d3, 0, -d1, -d2, -d3), then the new
       delta1 and delta2 = prevDelta - delta1 */
    __m128i shifted = _mm_mullo_epi16(_mm_slli_epi64(l->history, 16), *(const __m128i *)shiftSigns);
    __m128i history = _mm_add_epi16(shifted, shiftLanes[(uint8_t)l->prevDelta]);
    l->history = history;
    int32_t crossDelta = r->cross;
    __m128i cross = deltaLanes[(uint8_t)crossDelta];
    __m128i d = codeLanes[code];

    __m128i products = _mm_madd_epi16(history, l->weights);
    products = _mm_add_epi32(products, _mm_srli_epi64(products, 32));
    int32_t own = _mm_cvtsi128_si32(products);
    int32_t crossTerm = l->weight5 * crossDelta;

    l->sums = _mm_add_epi16(l->sums, Magnitudes(_mm_sub_epi16(d, history)));
    l->crossSums = _mm_add_epi16(l->crossSums, Magnitudes(_mm_sub_epi16(d, cross)));

    /* the new delta is (sum >> 3) - code - lastValue as a byte, with sum
       8 * lastValue + own + crossTerm */
    int32_t delta = (int32_t)(int8_t)(uint8_t)((own - 8 * (int32_t)code + crossTerm) >> 3);
    int32_t value = (((8 * l->lastValue + own + crossTerm) >> 3) & 0xFF) - (int32_t)code;
    r->cross = delta;
    l->prevDelta = delta;
    l->lastValue = value;
    if (--l->untilAdapt == 0)
        AdaptLanes(l);
    return (uint8_t)value;
}

/* One byte of channel l; 0 when the run ends here (at the table switch
   code, or with its last byte). */
static inline __attribute__((always_inline)) int LaneStep(LaneRun *r, LaneChannel *l, const HuffmanTable *table)
{
    uint32_t s = WindowDecode(&r->bits, table);
    if (s == AUDIO_TABLE_SWITCH) {
        r->symbol = s;
        return 0;
    }
    *r->to++ = LaneByte(l, r, s);
    return r->to != r->end;
}

/* The bytes of a run that went to channel i of channels, the first byte
   having gone to channel first. */
static uint32_t BytesOfChannel(uint32_t i, uint32_t first, uint32_t channels, uint32_t bytes)
{
    uint32_t skip = (i + channels - first) % channels;
    return bytes > skip ? (bytes - skip - 1) / channels + 1 : 0;
}

int DecodeAudioLanes(BitWindow *window, uint8_t *to, uint32_t run, uint32_t *channelAt, int32_t *crossAt,
                     uint32_t *symbol, uint32_t *done)
{
    if (!LanesFit(*crossAt) || *channelAt >= decoder.channelCount)
        return 0;
    if (!lanesReady)
        MakeLaneTables();
    LaneChannel lanes[4];
    uint32_t channels = decoder.channelCount;
    for (uint32_t i = 0; i < channels; i++)
        LoadLanes(&lanes[i], &decoder.audioChannels[i]);
    LaneRun r = {*window, to, to + run, *crossAt, 0};
    uint32_t first = *channelAt;

    /* up to channel 0, then whole rounds of the channels */
    const HuffmanTable *t = decoder.audioTables;
    int going = 1;
    for (uint32_t i = first; going && i != 0 && i < channels; i++)
        going = LaneStep(&r, &lanes[i], &t[i]);
    if (going) {
        LaneChannel *l = lanes;
        switch (channels) {
        case 1:
            while (LaneStep(&r, &l[0], &t[0])) {
            }
            break;
        case 2:
            while (LaneStep(&r, &l[0], &t[0]) && LaneStep(&r, &l[1], &t[1])) {
            }
            break;
        case 3:
            while (LaneStep(&r, &l[0], &t[0]) && LaneStep(&r, &l[1], &t[1]) && LaneStep(&r, &l[2], &t[2])) {
            }
            break;
        default:
            while (LaneStep(&r, &l[0], &t[0]) && LaneStep(&r, &l[1], &t[1]) && LaneStep(&r, &l[2], &t[2]) &&
                   LaneStep(&r, &l[3], &t[3])) {
            }
            break;
        }
    }

    uint32_t n = (uint32_t)(r.to - to);
    for (uint32_t i = 0; i < channels; i++)
        StoreLanes(&lanes[i], BytesOfChannel(i, first, channels, n));
    *window = r.bits;
    *channelAt = (first + n) % channels;
    *crossAt = r.cross;
    *symbol = r.symbol;
    *done = n;
    return 1;
}

#else

int DecodeAudioLanes(BitWindow *, uint8_t *, uint32_t, uint32_t *, int32_t *, uint32_t *, uint32_t *)
{
    return 0;
}

#endif
