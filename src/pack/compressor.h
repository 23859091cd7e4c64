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

namespace qel {

class CompressorState;

/*
 * One compressor codes the entries of one stream in order. With solid set, an
 * entry continues the window, tables, recent distances and audio state that
 * the previous entry left (the decoder is called with the solid flag); the
 * first entry of a stream is never solid.
 */
class Compressor {
public:
    /* level 1 fastest .. 5 smallest; solidStream: later entries will
       continue this stream, so tables are made to serve them too */
    explicit Compressor(int level, bool solidStream = false);
    ~Compressor();
    Compressor(const Compressor &) = delete;
    Compressor &operator=(const Compressor &) = delete;

    /* The packed bytes of one entry. */
    std::vector<uint8_t> Compress(const uint8_t *data, size_t size, bool solid);

private:
    std::unique_ptr<CompressorState> state;
};

} // namespace qel

#endif
