/*
 * The encoder of the compressed stream (unpack version 20, methods 0x31 to
 * 0x35): what UnpackEntry reads, bit for bit, as docs/FORMAT.md describes it.
 */
#ifndef QEL_PACK_COMPRESSOR_H
#define QEL_PACK_COMPRESSOR_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "pack/byte_stream.h"

namespace qel {

class CompressorState;

/*
 * One compressor codes the entries of one stream in order. With solid set, an
 * entry continues the window, tables, recent distances and audio state that
 * the previous entry left (the decoder is called with the solid flag); the
 * first entry of a stream is never solid.
 *
 * An entry is fed a piece at a time and its packed bytes leave as they are
 * made, so what the compressor holds is bounded whatever the entry's size:
 * the current piece of the stream with its history (up to about 7 MiB), the
 * match finder (about 10 MiB), one segment's matches and parse (up to about
 * 12 MiB at the smallest levels) and the tokens or audio codes of the blocks
 * not yet written (3 MiB, 2 MiB). It parses on the calling thread, piece by
 * piece, exactly as the packer's threads do side by side (pack_pipeline.h):
 * both give the same bytes.
 */
class Compressor {
public:
    /* level 1 fastest .. 5 smallest; solidStream: later entries will
       continue this stream, so tables are made to serve them too;
       pieceSize: other than the level's, for tests */
    explicit Compressor(int level, bool solidStream = false, uint32_t pieceSize = 0);
    ~Compressor();
    Compressor(const Compressor &) = delete;
    Compressor &operator=(const Compressor &) = delete;

    /* Starts an entry of size bytes whose packed bytes go to out. */
    void Begin(bool solid, ByteSink &out, uint64_t size);
    /* The entry's next bytes, size of them in all. */
    void Write(const uint8_t *data, size_t size);
    /* Codes what is left and ends the entry's packed data. */
    void End();

    /* The packed bytes of one entry held in memory. */
    std::vector<uint8_t> Compress(const uint8_t *data, size_t size, bool solid);

private:
    std::unique_ptr<CompressorState> state;
};

} // namespace qel

#endif
