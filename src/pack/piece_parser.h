/*
 * The parse of one piece of the stream: for each segment, whether its bytes
 * are coded as LZ tokens (and which), through the audio predictor, or as
 * literals because they do not pack. A piece is parsed from what it holds
 * and the stream's bytes just before it alone: its match finder starts
 * empty and indexes that history first, and the recent distances, the
 * prices and the estimate of the audio state start afresh. So the pieces of
 * one stream can be parsed side by side and give the same plan however
 * they are scheduled.
 *
 * The recent distances the decoder will have at the piece's start are not
 * known here; the parse begins with none, so that its recent-distance
 * matches only name distances of its own matches, which the decoder's ring
 * holds in the same order.
 */
#ifndef QEL_PACK_PIECE_PARSER_H
#define QEL_PACK_PIECE_PARSER_H

#include <cstdint>
#include <vector>

#include "pack/audio_encoder.h"
#include "pack/level_settings.h"
#include "pack/lz_block.h"
#include "pack/match_finder.h"
#include "pack/repeat_index.h"
#include "pack/stream_plan.h"

namespace qel {

class PieceParser {
public:
    explicit PieceParser(const LevelSettings &settings) : settings(settings) {}

    /* A new piece whose first byte is buf[pieceStart]; buf[historyStart,
       pieceStart) are the stream's bytes before it that matches may reach. */
    void StartPiece(const uint8_t *buf, uint32_t historyStart, uint32_t pieceStart);

    /* Parses the segment [start, stop) of buf into plan, reading bytes up to
       end; partEnd is where the entry or the piece ends, whichever is first.
       Segments come in order (SegmentBounds). */
    void ParseSegment(const uint8_t *buf, uint32_t start, uint32_t stop, uint32_t end, uint32_t partEnd,
                      StreamPlan &plan);

    /* The entry being parsed ends after the last segment. */
    void EndEntry(StreamPlan &plan);

    /* The bytes of buf moved down by shift, a multiple of CHAIN_SIZE. */
    void Rebase(uint32_t shift);

private:
    enum Last { LAST_NONE, LAST_LZ, LAST_AUDIO, LAST_RAW };

    void FitFinder(const uint8_t *buf, uint32_t oldEnd, uint32_t expectedEnd);
    void WarmAudio(const uint8_t *buf, uint32_t historyStart, uint32_t pieceStart);
    void IndexHistory(const uint8_t *buf, uint32_t from, uint32_t to);
    uint32_t AddRaw(const uint8_t *buf, uint32_t start, uint32_t stop, uint32_t limit, StreamPlan &plan);
    void ParseRun(const uint8_t *buf, uint32_t start, uint32_t stop, uint32_t end, StreamPlan &plan);
    void CodeStretch(const uint8_t *buf, uint32_t start, uint32_t stop, uint32_t end, StreamPlan &plan);
    void ParseStretch(const uint8_t *buf, uint32_t start, uint32_t stop, uint32_t end, std::vector<Token> &tokens);
    bool TryAudio(const uint8_t *buf, uint32_t start, uint32_t stop, const std::vector<Token> &tokens);
    bool SampleAudio(const uint8_t *buf, uint32_t start, uint32_t stop);
    bool LooksLikeAudio(const uint8_t *buf, uint32_t start, uint32_t stop);
    double SampledAudioBits(const uint8_t *data, uint32_t size, uint32_t channels);
    void AddAudio(const uint8_t *buf, uint32_t start, uint32_t stop, uint32_t channels, StreamPlan &plan);
    void AddTokens(const uint8_t *buf, uint32_t start, uint32_t stop, const std::vector<Token> &tokens,
                   StreamPlan &plan);
    uint32_t AddRepeats(const uint8_t *buf, uint32_t start, uint32_t stop, uint32_t limit, StreamPlan &plan);
    void AddMatch(uint32_t length, uint32_t distance, const uint8_t *bytes, std::vector<Token> &tokens);
    void UpdatePrices();

    LevelSettings settings;
    uint32_t base = 0; /* in the caller's buffer: the piece's history begins here */
    MatchFinder finder;
    RepeatIndex repeats; /* of every byte, the ones the finder leaves out included */
    RingState ring;
    Prices prices;
    LzFrequencies seen; /* of the tokens since the prices were last made */
    uint32_t seenTokens = 0;
    bool pricesMade = false; /* from tokens of this piece, not guessed */
    /* what the coder will likely have, for the choice between LZ and audio */
    AudioState audio;
    uint32_t encodeChannel = 0;
    Last last = LAST_NONE;
    uint32_t lastChannels = 0;
    uint32_t audioChannels = 0;   /* the channel count TryAudio or SampleAudio chose */
    uint32_t sampledChannels = 0; /* of the last segment SampleAudio took, 0 after LZ */
    bool soundsLikeAudio = false; /* the segment being parsed */
    bool sawRaw = false; /* bytes of the piece or its history were left out of the finder */
    std::vector<uint8_t> scratch;
    MatchTable matchTable;           /* a segment's, kept for the next */
    std::vector<Token> stretchTokens; /* a stretch's parse */
};

/* Whether data does not pack: bytes spread over all 256 values, with hardly
   a repeated string and nothing the audio predictor makes smaller. */
bool PacksNothing(const uint8_t *data, uint32_t size);

} // namespace qel

#endif
