/*
 * The coder of the compressed stream: it writes the stretches a parse
 * planned, in the stream's order, as blocks with their table headers,
 * mirroring everything the decoder carries from block to block and, in a
 * solid stream, from entry to entry (the tables and the previous header's
 * lengths, the mode and channels, the audio predictor). The tokens of LZ
 * stretches wait until enough of them are in to choose block boundaries.
 */
#ifndef QEL_PACK_STREAM_CODER_H
#define QEL_PACK_STREAM_CODER_H

#include <cstdint>
#include <vector>

#include "pack/audio_encoder.h"
#include "pack/bit_writer.h"
#include "pack/byte_stream.h"
#include "pack/lz_block.h"
#include "pack/stream_plan.h"
#include "pack/table_header.h"

namespace qel {

class StreamCoder {
public:
    /* solidStream: later entries will continue this stream, so tables are
       made to serve them too. */
    explicit StreamCoder(bool solidStream) : solidStream(solidStream) {}

    /* An entry begins; its packed bytes go to out. solid: it continues the
       state the entry before left (never for a stream's first entry). */
    void Begin(bool solid, ByteSink &out);

    /* Codes one stretch of the entry (not an end); data is the buffer its
       positions are in, tokens the plan's tokens. */
    void Code(const Stretch &stretch, const uint8_t *data, const Token *tokens);

    /* Codes what waits and ends the entry's packed data. */
    void End();

private:
    enum Mode { MODE_NONE, MODE_LZ, MODE_AUDIO };

    void ResetStream();
    void SwitchTables();
    void CoverEverySymbol(const LzFrequencies &f, uint8_t *lengths);
    void FlushLz();
    void QueueAudio(const uint8_t *data, uint32_t size, uint32_t channels);
    void FlushAudio();
    void WriteAudio(const uint8_t *codes, size_t count, uint32_t channels, uint32_t first);
    void WriteRaw(const uint8_t *data, uint32_t size);
    void WriteTrailer();

    bool solidStream;
    bool started = false;
    AudioState audio;
    uint32_t currentChannel = 0; /* the decoder's, where the written bits end */
    uint32_t encodeChannel = 0;  /* of the next byte coded, queued audio included */
    Mode mode = MODE_NONE;
    uint32_t channelCount = 1;
    uint8_t lengths[MAX_CODE_LENGTHS]; /* of the decoder's current tables */
    HeaderBase base;

    /* per entry */
    ByteSink *out = nullptr;
    BitWriter w;
    bool headerOpens = false; /* the next header needs no table switch before it */
    BigVector<Token> pending;
    std::vector<uint8_t> audioCodes; /* queued audio of one channel count, not yet in blocks */
    uint32_t audioRunChannels = 0, audioRunFirst = 0;
    std::vector<uint8_t> codesScratch;
};

} // namespace qel

#endif
