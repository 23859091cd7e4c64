/*
 * Packing on several threads. The entries' data is read in order on the
 * calling thread and cut into pieces of the stream (the one stream of a
 * solid archive, or each entry's own); worker threads parse the pieces side
 * by side, and each stream's coder writes their plans in order, on whichever
 * worker finished the piece it waited for. The pieces' bounds depend on the
 * data alone and each is parsed from its own bytes and history, so the
 * packed bytes are the same for every thread count; one thread parses and
 * codes each piece as it is cut, on the calling thread.
 *
 * The choice of method per entry: stored (0x30) for level 0 and empty data,
 * and, outside a solid archive, when the first bytes do not pack or the
 * packed form is no smaller (the caller then reads the data again); else
 * compressed (0x31 + level - 1). In a solid archive every entry with data
 * passes through the one stream, so that its state and the reader's stay
 * in step.
 *
 * Memory: each thread holds a parse (its match finder and a segment's
 * matches, about 40 MiB at the smallest levels), and the pieces waiting to
 * be parsed or coded, at most two per thread, hold their bytes and plans
 * (about 14 MiB each for text); an entry's packed data waits in memory up to
 * 1 MiB, beyond that in a scratch file.
 */
#ifndef QEL_PACK_PACK_PIPELINE_H
#define QEL_PACK_PACK_PIPELINE_H

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "pack/archive_format.h"
#include "pack/byte_stream.h"

namespace qel {

/* What became of one entry's data. */
struct PackedEntry {
    bool stored = true;  /* method 0x30: the caller reads the data again */
    uint8_t method = MethodStored;
    bool solid = false;  /* file-header flag 0x0010: continues the previous state */
    bool crcKnown = false; /* false for data stored at once: the caller computes it */
    uint32_t crc = 0;    /* complemented CRC-32 of the data, as headers store it */
    uint64_t size = 0;   /* bytes of packed */
    ByteSource *packed = nullptr; /* compressed: the packed bytes, rewound */
};

class PackPipeline {
public:
    /* threads 0 or 1: everything on the calling thread. scratchFolder:
       where a large entry's packed data waits (empty: the system's place).
       pieceSize: other than the level's, for tests. */
    PackPipeline(int level, bool solid, unsigned threads, std::string scratchFolder = std::string(),
                 uint32_t pieceSize = 0);
    ~PackPipeline();
    PackPipeline(const PackPipeline &) = delete;
    PackPipeline &operator=(const PackPipeline &) = delete;

    /* Called on the calling thread while it waits for the threads, for it to
       write what is done; returns whether it did something. */
    void WhileWaiting(std::function<bool()> work) { whileWaiting = std::move(work); }

    /* Reads the data of the next entry (size bytes, as its source promises),
       or of it only what shows it is stored; returns the entry's number,
       counted from 0. Throws what the source throws, and what a thread met. */
    uint64_t Add(ByteSource &data, uint64_t size);

    /* After the last Add: the last piece goes to the threads. */
    void Flush();

    /* Whether entry n is packed (never blocks). */
    bool Done(uint64_t n);

    /* Entry n once it is packed, waiting for it; valid until Release(n).
       Entries are waited for in order. */
    const PackedEntry &Wait(uint64_t n);

    /* Frees what entry n holds (its packed bytes). */
    void Release(uint64_t n);

    /* Bytes of the entries' data coded so far; safe from any thread. */
    uint64_t BytesCoded() const;

private:
    class State;
    std::unique_ptr<State> state;
    std::function<bool()> whileWaiting;
};

/* Complemented CRC-32 of a whole source, read once (and rewound). */
uint32_t SourceCrc(ByteSource &data);

/* The thread count -T takes by default: the processors this process may use. */
unsigned DefaultThreads();

} // namespace qel

#endif
